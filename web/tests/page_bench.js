// Figures of the browser edition's page in Debian's Chromium, headless and headed under
// Xvfb, each beside its yardstick measured in the same run: a bare page that loads only
// xterm.js and writes the same bytes (the page's first frame; for a key, the bytes the
// editor answered a key with). Against the goals: the first frame within 1.25 times the
// bare page's, a key's frame within 1.2 times, and the page's bytes (gzip -9, as a static
// host that compresses sends them) within 280 KB.
//   node page_bench.js --dist dist/web [--loads 7] [--keys 60] [--headless-only]
"use strict";

const zlib = require("zlib");
const fs = require("fs");
const os = require("os");
const path = require("path");
const h = require("./harness");

const args = h.parseArgs(process.argv.slice(2));
const dist = path.resolve(args.dist || "dist/web");
const loads = Number(args.loads || 7);
const keyCount = Number(args.keys || 60);
const goals = { kilobytes: 280, firstFrame: 1.25, key: 1.2 };

const median = (xs) => {
  const s = [...xs].sort((a, b) => a - b);
  return s.length % 2 ? s[(s.length - 1) / 2] : (s[s.length / 2 - 1] + s[s.length / 2]) / 2;
};

// The bare page: xterm.js with the page's options, the frame written as the page writes
// it, a key answered with the same bytes the editor answered it with.
function barePage(frame, answer) {
  return `<!DOCTYPE html><html><head><meta charset="utf-8"><link rel="stylesheet" href="xterm.css"></head>
<body style="margin:0;background:#000"><div id="screen"></div><script src="xterm.js"></script><script>
const frame = new Uint8Array(${JSON.stringify(Array.from(frame))});
const answer = new Uint8Array(${JSON.stringify(Array.from(answer))});
const term = new Terminal({ cols: 80, rows: 25, fontSize: 16, scrollback: 0 });
term.open(document.getElementById("screen"));
const timing = { firstFrame: null, keyToFrame: [] };
term.write(frame, () => { timing.firstFrame = performance.now(); });
term.onData(() => { const at = performance.now(); term.write(answer, () => timing.keyToFrame.push(performance.now() - at)); });
window.vantorPage = { timing };
</script></body></html>`;
}

async function measure(browser, url, { keys, waitText }) {
  const firstFrames = [];
  let keyTimes = [], sent = [], first = null, last = null;
  for (let i = 0; i < loads; i++) {
    const context = await browser.createBrowserContext(); // nothing cached from the last load
    const page = await context.newPage();
    await page.goto(url.href);
    await h.waitFor(() => page.evaluate(() => window.vantorPage && window.vantorPage.timing.firstFrame !== null),
      "the first frame", 20000);
    // What the page fetched for its first frame, before the service worker's own copies.
    const fetched = url.sent.map((s) => (s.name === "/index.html" ? "/" : s.name));
    firstFrames.push(await page.evaluate(() => window.vantorPage.timing.firstFrame));
    if (i === 0) {
      sent = fetched;
      first = await page.evaluate(() => window.vantorPage.timing.firstBytes && Array.from(window.vantorPage.timing.firstBytes));
    }
    if (i === loads - 1 && keys) {
      if (waitText) {
        await h.waitForText(page, waitText);
        // The keyboard to the screen: a click on the blank work area, which does nothing.
        const r = await page.evaluate(() => {
          const b = document.querySelector("#screen .xterm-screen").getBoundingClientRect();
          return { x: b.left + b.width * 5.5 / 80, y: b.top + b.height * 20.5 / 25 };
        });
        await page.mouse.click(r.x, r.y);
        await page.keyboard.press("v");
        await h.waitForText(page, "Name: Aldric");
      } else {
        await page.click("#screen");
      }
      await page.evaluate(() => { window.vantorPage.timing.keyToFrame.length = 0; });
      for (let k = 0; k < keyCount; k++) {
        await page.keyboard.press(k % 2 ? "PageUp" : "PageDown");
        await h.sleep(40);
      }
      await h.sleep(300);
      keyTimes = await page.evaluate(() => window.vantorPage.timing.keyToFrame);
      last = await page.evaluate(() => window.vantorPage.timing.lastBytes && Array.from(window.vantorPage.timing.lastBytes));
    }
    await context.close();
  }
  // A key's time is the mean: the browser's clock steps by 0.1 ms, finer than a median of
  // such steps can tell.
  const mean = keyTimes.reduce((t, x) => t + x, 0) / keyTimes.length;
  return { firstFrame: median(firstFrames), firstFrames, key: keyTimes.length ? mean : NaN, keys: keyTimes.length, sent, first, last };
}

function bytesOf(root, names) {
  const files = [...new Set(names)].map((name) => {
    const body = fs.readFileSync(path.join(root, name === "/" ? "index.html" : name));
    return { name, raw: body.length, gzip: zlib.gzipSync(body, { level: 9 }).length };
  });
  return { files, raw: files.reduce((t, f) => t + f.raw, 0), gzip: files.reduce((t, f) => t + f.gzip, 0) };
}

(async () => {
  const site = await h.serve(dist);
  const bareRoot = fs.mkdtempSync(path.join(os.tmpdir(), "vantor-bare-"));
  for (const f of ["xterm.js", "xterm.css"]) fs.copyFileSync(path.join(dist, f), path.join(bareRoot, f));
  const bare = await h.serve(bareRoot);
  const runs = [["headless", null]];
  let display = null;
  if (!args["headless-only"]) {
    display = await h.xvfb();
    runs.push(["headed, Xvfb", display.display]);
  }
  const rows = [];
  let size = null, bareSize = null;
  for (const [how, screen] of runs) {
    const browser = await h.launch({ display: screen });
    try {
      site.sent.length = 0;
      const page = await measure(browser, Object.assign(new URL("#examples", site.url), { sent: site.sent }),
        { keys: true, waitText: "ROSTER.CHR" });
      if (!size) size = bytesOf(dist, page.sent);
      fs.writeFileSync(path.join(bareRoot, "index.html"), barePage(page.first, page.last));
      bare.sent.length = 0;
      const yard = await measure(browser, Object.assign(new URL(bare.url), { sent: bare.sent }), { keys: true });
      if (!bareSize) bareSize = bytesOf(bareRoot, yard.sent);
      rows.push({ how, page, yard });
    } finally {
      await browser.close();
    }
  }
  if (display) display.stop();
  site.server.close();
  bare.server.close();
  fs.rmSync(bareRoot, { recursive: true, force: true });

  const kb = (n) => (n / 1024).toFixed(1);
  console.log("browser edition against a bare xterm.js page writing the same bytes (Chromium, 127.0.0.1)");
  console.log(`first frame: ${rows[0].page.first.length} bytes; first frames the median of ${loads} cold loads, keys the mean of ${keyCount} (PgDn, PgUp)`);
  for (const f of size.files) console.log(`  ${f.name.padEnd(22)} ${kb(f.raw).padStart(7)} KB  gzip ${kb(f.gzip).padStart(6)} KB`);
  const table = [["measure", "vantor", "bare xterm.js", "ratio", "goal", ""]];
  const verdict = (ok) => (ok ? "met" : "NOT MET");
  table.push(["page, gzip -9 (KB)", kb(size.gzip), kb(bareSize.gzip), (size.gzip / bareSize.gzip).toFixed(2),
    `<= ${goals.kilobytes} KB`, verdict(size.gzip / 1024 <= goals.kilobytes)]);
  for (const { how, page, yard } of rows) {
    const ff = page.firstFrame / yard.firstFrame, key = page.key / yard.key;
    table.push([`first frame, ${how} (ms)`, page.firstFrame.toFixed(0), yard.firstFrame.toFixed(0), ff.toFixed(2),
      `<= ${goals.firstFrame} x`, verdict(ff <= goals.firstFrame)]);
    table.push([`key -> frame, ${how} (ms)`, page.key.toFixed(2), yard.key.toFixed(2), key.toFixed(2),
      `<= ${goals.key} x`, verdict(key <= goals.key)]);
  }
  const widths = table[0].map((_, c) => Math.max(...table.map((r) => r[c].length)));
  for (const r of table) console.log("  " + r.map((v, c) => (c === 0 ? v.padEnd(widths[c]) : v.padStart(widths[c]))).join("  "));
  for (const { how, page, yard } of rows)
    console.log(`  first frames, ${how}: vantor ${page.firstFrames.map((x) => x.toFixed(0)).join(" ")}; bare ${yard.firstFrames.map((x) => x.toFixed(0)).join(" ")} ms`);
})().catch((e) => { console.error(e); process.exit(1); });
