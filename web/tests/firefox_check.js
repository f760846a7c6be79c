// The page in Debian's Firefox ESR, headed under Xvfb: a browser without folder access,
// as players on Firefox have it. The examples are opened, a character changed and saved
// with F2: the save is a download with the first save's explanation, and the keyboard
// is back on the screen after it. A screenshot of the page after the save is left in
// --shots.
//   node firefox_check.js --dist dist/web [--shots DIR]
"use strict";

const assert = require("assert");
const fs = require("fs");
const path = require("path");
const puppeteer = require("puppeteer-core");
const h = require("./harness");

const args = h.parseArgs(process.argv.slice(2));
const dist = path.resolve(args.dist || "dist/web");
const shots = path.resolve(args.shots || "build-web/screenshots");
const firefox = process.env.FIREFOX || "/usr/lib/firefox-esr/firefox-esr";

(async () => {
  if (!fs.existsSync(firefox)) throw new Error(`no Firefox at ${firefox} (scripts/install-deps.sh web-firefox)`);
  fs.mkdirSync(shots, { recursive: true });
  const site = await h.serve(dist);
  const display = await h.xvfb();
  const browser = await puppeteer.launch({ browser: "firefox", executablePath: firefox, headless: false,
    env: { ...process.env, DISPLAY: display.display }, defaultViewport: { width: 1100, height: 720 },
    extraPrefsFirefox: { "browser.download.useDownloadDir": true, "browser.download.dir": "/tmp",
      "browser.download.always_ask_before_handling_new_types": false } });
  try {
    const page = await browser.newPage();
    await page.goto(site.url);
    assert.ok(await page.$eval("#open-folder", (e) => e.hidden), "Firefox shows the folder button");
    assert.match(await page.$eval("#status", (e) => e.textContent), /^This browser opens files, not folders/);
    await page.click("#examples");
    await h.waitForText(page, "ROSTER.CHR", 20000);
    for (const key of ["v", "h", "5", "Enter", "Escape", "F2"]) {
      await page.keyboard.press(key);
      await h.sleep(300);
    }
    await h.waitFor(() => page.evaluate(() => window.vantorPage.downloads.length === 1), "the download", 10000);
    assert.match(await page.$eval("#status", (e) => e.textContent), /put the downloaded ROSTER\.CHR in place/);
    await h.sleep(2000); // the downloads panel, and the page taking the keyboard back
    await page.screenshot({ path: path.join(shots, "firefox-after-save.png") });
    const focused = await page.evaluate(() => document.activeElement === window.vantorPage.term.textarea);
    console.log(`Firefox ${await browser.version()}: saved as a download; keyboard on the screen afterwards: ${focused}`);
    console.log(`status: ${await page.$eval("#status", (e) => e.textContent)}`);
  } finally {
    await browser.close();
    display.stop();
    site.server.close();
  }
})().catch((e) => { console.error(e); process.exit(1); });
