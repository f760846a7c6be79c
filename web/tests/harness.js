// What the browser tests and the page bench share: a static server for dist/web bound to
// 127.0.0.1, Debian's Chromium driven by puppeteer-core, and the page's screen read back
// from xterm.js's buffer.
"use strict";

const fs = require("fs");
const http = require("http");
const path = require("path");
const puppeteer = require("puppeteer-core");

const chromiumPath = process.env.CHROMIUM || "/usr/lib/chromium/chromium";
const types = { ".html": "text/html", ".js": "text/javascript", ".css": "text/css",
  ".wasm": "application/wasm", ".json": "application/json", ".svg": "image/svg+xml",
  ".png": "image/png", ".webmanifest": "application/manifest+json", ".txt": "text/plain" };

function parseArgs(argv) {
  const args = {};
  for (let i = 0; i < argv.length; i++)
    if (argv[i].startsWith("--")) args[argv[i].slice(2)] = argv[i + 1] && !argv[i + 1].startsWith("--") ? argv[++i] : true;
  return args;
}

// Serves `root` on a free port of 127.0.0.1; counts the bytes each response sent.
function serve(root) {
  const sent = [];
  const server = http.createServer((req, res) => {
    const name = decodeURIComponent(new URL(req.url, "http://x").pathname);
    const file = path.join(root, name.endsWith("/") ? name + "index.html" : name);
    if (!file.startsWith(path.resolve(root)) || !fs.existsSync(file) || fs.statSync(file).isDirectory()) {
      res.writeHead(404);
      res.end();
      return;
    }
    const body = fs.readFileSync(file);
    sent.push({ name, bytes: body.length });
    res.writeHead(200, { "Content-Type": types[path.extname(file)] || "application/octet-stream",
      "Cache-Control": "no-store" });
    res.end(body);
  });
  return new Promise((resolve) => server.listen(0, "127.0.0.1", () =>
    resolve({ server, sent, url: `http://127.0.0.1:${server.address().port}/` })));
}

// An Xvfb display of its own (-displayfd: no number another may have taken), for a headed
// Chromium; stop() ends it.
function xvfb() {
  const { spawn } = require("child_process");
  return new Promise((resolve, reject) => {
    const server = spawn("Xvfb", ["-displayfd", "3", "-screen", "0", "1280x900x24", "-nolisten", "tcp"],
      { stdio: ["ignore", "ignore", "ignore", "pipe"] });
    let said = "";
    server.on("error", reject);
    server.stdio[3].on("data", (d) => {
      said += d;
      if (said.includes("\n")) resolve({ display: ":" + said.trim(), stop: () => server.kill() });
    });
    server.on("exit", (code) => reject(new Error(`Xvfb ended (${code}) before it named its display`)));
  });
}

async function launch(extra = {}) {
  if (!fs.existsSync(chromiumPath))
    throw new Error(`no Chromium at ${chromiumPath} (scripts/install-deps.sh web installs it)`);
  // A container's small /dev/shm would make the renderer crash.
  const args = ["--no-first-run", "--no-default-browser-check", "--disable-gpu", "--disable-dev-shm-usage",
    "--font-render-hinting=none", "--window-size=1100,760"];
  if (process.getuid && process.getuid() === 0) args.push("--no-sandbox");
  const env = extra.display ? { ...process.env, DISPLAY: extra.display } : process.env;
  return puppeteer.launch({ executablePath: chromiumPath, headless: extra.display ? false : true,
    args, env, defaultViewport: { width: 1100, height: 720 }, ...extra.options });
}

const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

// Waits until test() holds, polling; throws with `what` after timeoutMs. A test that
// throws counts as "not yet" until then (a file the page is still writing cannot be read
// meanwhile), and its last error is named at the end.
async function waitFor(test, what, timeoutMs = 5000) {
  const end = Date.now() + timeoutMs;
  let lastError = null;
  for (;;) {
    try {
      const got = await test();
      if (got) return got;
      lastError = null;
    } catch (e) {
      lastError = e;
    }
    if (Date.now() > end)
      throw new Error(`timed out waiting for ${what}` + (lastError ? ` (last: ${lastError.message})` : ""));
    await sleep(20);
  }
}

async function screenText(page) { return page.evaluate(() => window.vantorPage.screenText()); }

async function waitForText(page, text, timeoutMs = 5000) {
  return waitFor(async () => (await screenText(page)).join("\n").includes(text), `"${text}" on the screen`, timeoutMs)
    .catch(async (e) => { throw new Error(`${e.message}; the screen:\n${(await screenText(page)).join("\n")}`); });
}

module.exports = { parseArgs, serve, xvfb, launch, sleep, waitFor, screenText, waitForText };
