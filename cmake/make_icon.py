"""Makes a Windows icon from a pixel drawing in text: make_icon.py DRAWING OUT.ico

Each line of the drawing that is not a comment is one row of pixels, one letter each, in
the PC's sixteen colours (the legend below); "." is clear. Every size is the drawing with
each pixel made a square of whole pixels, so the glyph stays sharp: 16, 32 and 48 as
bitmaps, 256 as PNG, as Windows takes them. The same drawing gives the same bytes."""

import struct
import sys
import zlib

COLOURS = {
    "K": (0x00, 0x00, 0x00), "B": (0x00, 0x00, 0xAA), "C": (0x00, 0xAA, 0xAA),
    "G": (0xAA, 0xAA, 0xAA), "W": (0xFF, 0xFF, 0xFF), "Y": (0xFF, 0xFF, 0x55),
    "R": (0xAA, 0x00, 0x00), "M": (0xAA, 0x00, 0xAA), "N": (0xAA, 0x55, 0x00),
    "E": (0x55, 0x55, 0x55), "L": (0x55, 0x55, 0xFF),
}
SIZES = (16, 32, 48, 256)


def read_drawing(path):
    with open(path, encoding="ascii") as f:
        rows = [line.rstrip("\n") for line in f if line.strip() and not line.startswith("#")]
    width = len(rows[0])
    if any(len(row) != width for row in rows) or len(rows) != width:
        sys.exit("make_icon.py: %s: the drawing must be square, every row as long" % path)
    for row in rows:
        for letter in row:
            if letter != "." and letter not in COLOURS:
                sys.exit("make_icon.py: %s: no colour for '%s'" % (path, letter))
    return rows


def pixels(rows, size):
    """Rows of (r, g, b, a), top first."""
    scale = size // len(rows)
    out = []
    for row in rows:
        line = []
        for letter in row:
            colour = (0, 0, 0, 0) if letter == "." else COLOURS[letter] + (255,)
            line.extend([colour] * scale)
        out.extend([line] * scale)
    return out


def bitmap(image):
    """A 32-bit DIB as an icon holds it: height doubled for the mask, rows bottom up."""
    size = len(image)
    header = struct.pack("<IiiHHIIiiII", 40, size, size * 2, 1, 32, 0, 0, 0, 0, 0, 0)
    colour = b"".join(bytes((b, g, r, a)) for line in reversed(image) for r, g, b, a in line)
    mask_row = ((size + 31) // 32) * 4
    mask = bytearray()
    for line in reversed(image):
        bits = bytearray(mask_row)
        for x, (_, _, _, a) in enumerate(line):
            if a == 0:
                bits[x // 8] |= 0x80 >> (x % 8)
        mask += bits
    return header + colour + bytes(mask)


def png(image):
    def chunk(kind, data):
        return (struct.pack(">I", len(data)) + kind + data +
                struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF))
    size = len(image)
    raw = b"".join(b"\0" + b"".join(bytes(p) for p in line) for line in image)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", size, size, 8, 6, 0, 0, 0))
            + chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


def main():
    if len(sys.argv) != 3:
        sys.exit("usage: make_icon.py DRAWING OUT.ico")
    rows = read_drawing(sys.argv[1])
    images = []
    for size in SIZES:
        if size % len(rows):
            sys.exit("make_icon.py: %d is no whole multiple of the drawing" % size)
        image = pixels(rows, size)
        images.append((size, png(image) if size >= 256 else bitmap(image)))
    out = struct.pack("<HHH", 0, 1, len(images))
    offset = len(out) + 16 * len(images)
    for size, data in images:
        out += struct.pack("<BBBBHHII", size % 256, size % 256, 0, 0, 1, 32, len(data), offset)
        offset += len(data)
    out += b"".join(data for _, data in images)
    with open(sys.argv[2], "wb") as f:
        f.write(out)


if __name__ == "__main__":
    main()
