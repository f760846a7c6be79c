// The page's icons as PNG, drawn from the glyph of vantor-icon.svg (a yellow V in a grey
// frame on the PC's blue): the manifest names a 192 and a 512 pixel one, which Chromium
// wants before it offers to install the page.
//   node make-icons.js DIR
"use strict";

const fs = require("fs");
const path = require("path");
const zlib = require("zlib");

const blue = [0, 0, 0xaa], grey = [0xaa, 0xaa, 0xaa], yellow = [0xff, 0xff, 0x55];

function distanceToSegment(px, py, [ax, ay], [bx, by]) {
  const dx = bx - ax, dy = by - ay;
  const t = Math.max(0, Math.min(1, ((px - ax) * dx + (py - ay) * dy) / (dx * dx + dy * dy)));
  return Math.hypot(px - (ax + t * dx), py - (ay + t * dy));
}

// The glyph's colour at a point of its 64 x 64 box.
function colourAt(x, y) {
  if (distanceToSegment(x, y, [16, 14], [32, 50]) <= 4 || distanceToSegment(x, y, [32, 50], [48, 14]) <= 4)
    return yellow;
  const frame = Math.min(Math.abs(x - 4), Math.abs(x - 60), Math.abs(y - 4), Math.abs(y - 60));
  if (frame <= 1.5 && x >= 2.5 && x <= 61.5 && y >= 2.5 && y <= 61.5) return grey;
  return blue;
}

const crcTable = Array.from({ length: 256 }, (_, n) => {
  let c = n;
  for (let k = 0; k < 8; k++) c = c & 1 ? 0xedb88320 ^ (c >>> 1) : c >>> 1;
  return c >>> 0;
});
function crc32(bytes) {
  let c = 0xffffffff;
  for (const b of bytes) c = crcTable[(c ^ b) & 255] ^ (c >>> 8);
  return (c ^ 0xffffffff) >>> 0;
}
function chunk(type, data) {
  const head = Buffer.alloc(8);
  head.writeUInt32BE(data.length, 0);
  head.write(type, 4, "ascii");
  const crc = Buffer.alloc(4);
  crc.writeUInt32BE(crc32(Buffer.concat([head.subarray(4), data])), 0);
  return Buffer.concat([head, data, crc]);
}

function png(size) {
  const rows = Buffer.alloc(size * (1 + size * 3));
  for (let y = 0; y < size; y++) {
    const row = y * (1 + size * 3);
    rows[row] = 0; // no filter
    for (let x = 0; x < size; x++) {
      const c = colourAt((x + 0.5) * 64 / size, (y + 0.5) * 64 / size);
      rows.set(c, row + 1 + x * 3);
    }
  }
  const header = Buffer.alloc(13);
  header.writeUInt32BE(size, 0);
  header.writeUInt32BE(size, 4);
  header.set([8, 2, 0, 0, 0], 8); // 8 bits, RGB
  return Buffer.concat([Buffer.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]), chunk("IHDR", header),
    chunk("IDAT", zlib.deflateSync(rows, { level: 9 })), chunk("IEND", Buffer.alloc(0))]);
}

const dir = process.argv[2];
for (const size of [192, 512]) fs.writeFileSync(path.join(dir, `vantor-icon-${size}.png`), png(size));
