// Figures of the browser edition's page in Debian's headless Chromium, against its goals:
// the bytes a cold load with the examples transfers (gzip -9, as a static host that
// compresses sends them),
// the time from navigation to the first frame parsed by xterm.js, and a key's time from
// xterm.js's onData to its frame parsed.
//   node page_bench.js --dist dist/web [--loads 7] [--keys 60]
"use strict";

const zlib = require("zlib");
const fs = require("fs");
const path = require("path");
const h = require("./harness");

const args = h.parseArgs(process.argv.slice(2));
const dist = path.resolve(args.dist || "dist/web");
const loads = Number(args.loads || 7);
const keyCount = Number(args.keys || 60);
const goals = { kilobytes: 350, firstFrameMs: 250, keyMs: 1 };

const median = (xs) => {
  const s = [...xs].sort((a, b) => a - b);
  return s.length % 2 ? s[(s.length - 1) / 2] : (s[s.length / 2 - 1] + s[s.length / 2]) / 2;
};

(async () => {
  const site = await h.serve(dist);
  const browser = await h.launch();
  const firstFrames = [];
  let gzipped = 0, raw = 0, files = [];
  for (let i = 0; i < loads; i++) {
    const context = await browser.createBrowserContext(); // nothing cached from the last load
    const page = await context.newPage();
    site.sent.length = 0;
    await page.goto(site.url + "#examples");
    await h.waitFor(() => page.evaluate(() => window.vantorPage && window.vantorPage.timing.firstFrame !== null),
      "the first frame", 10000);
    firstFrames.push(await page.evaluate(() => window.vantorPage.timing.firstFrame));
    if (i === 0) {
      files = site.sent.map((s) => {
        const body = fs.readFileSync(path.join(dist, s.name === "/" ? "index.html" : s.name));
        return { name: s.name, raw: body.length, gzip: zlib.gzipSync(body, { level: 9 }).length };
      });
      raw = files.reduce((t, f) => t + f.raw, 0);
      gzipped = files.reduce((t, f) => t + f.gzip, 0);
    }
    if (i === loads - 1) {
      await h.waitForText(page, "ROSTER.CHR");
      await page.keyboard.press("v");
      await h.waitForText(page, "Name: Aldric");
      await page.evaluate(() => { window.vantorPage.timing.keyToFrame.length = 0; });
      for (let k = 0; k < keyCount; k++) {
        await page.keyboard.press(k % 2 ? "PageUp" : "PageDown");
        await h.sleep(40);
      }
      await h.sleep(200);
      var keys = await page.evaluate(() => window.vantorPage.timing.keyToFrame);
    }
    await context.close();
  }
  await browser.close();
  site.server.close();

  const kb = (n) => (n / 1024).toFixed(1);
  console.log("browser edition (headless Chromium, 127.0.0.1)");
  for (const f of files) console.log(`  ${f.name.padEnd(22)} ${kb(f.raw).padStart(7)} KB  gzip ${kb(f.gzip).padStart(6)} KB`);
  const line = (what, value, goal, unit, ok) =>
    console.log(`  ${what.padEnd(34)} ${value.padStart(8)} ${unit}  (goal <= ${goal} ${unit}: ${ok ? "met" : "NOT MET"})`);
  line("page transferred, gzip -9", kb(gzipped), goals.kilobytes, "KB", gzipped / 1024 <= goals.kilobytes);
  console.log(`  ${"page uncompressed".padEnd(34)} ${kb(raw).padStart(8)} KB`);
  const ff = median(firstFrames);
  line(`first frame, median of ${loads} cold loads`, ff.toFixed(0), goals.firstFrameMs, "ms", ff <= goals.firstFrameMs);
  console.log(`  ${"first frame, each load".padEnd(34)} ${firstFrames.map((x) => x.toFixed(0)).join(" ")} ms`);
  const km = median(keys);
  line(`key -> frame parsed, median of ${keys.length}`, km.toFixed(2), goals.keyMs, "ms", km <= goals.keyMs);
  console.log(`  ${"key -> frame parsed, slowest".padEnd(34)} ${Math.max(...keys).toFixed(2).padStart(8)} ms`);
})().catch((e) => { console.error(e); process.exit(1); });
