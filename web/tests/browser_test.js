// The browser edition in Debian's headless Chromium: the page served from 127.0.0.1, the
// Origin Private File System as the game folder, keys pressed into xterm.js as a player
// presses them, and the screen read back from xterm.js's buffer. What the page shows and
// saves is compared with the native binary given the same files and the same keys, run in
// tmux at 80 x 25.
//   node browser_test.js --dist dist/web --vantor build/vantor --samples build/make-samples
//                        --one-file dist/vantor.html [--junit results.xml] [--only NAME]
//                        [--shots DIR]
// Ends with the line "N passed, N failed".
"use strict";

const assert = require("assert");
const { execFileSync } = require("child_process");
const fs = require("fs");
const os = require("os");
const path = require("path");
const h = require("./harness");

const args = h.parseArgs(process.argv.slice(2));
const dist = path.resolve(args.dist || "dist/web");
const vantor = path.resolve(args.vantor || "build/vantor");
const makeSamples = path.resolve(args.samples || "build/make-samples");
const oneFile = path.resolve(args["one-file"] || "dist/vantor.html");
// What a person would look at: the first visit, a drop, the zooms, the key bar.
const shots = path.resolve(args.shots || path.join(path.dirname(dist), "..", "build-web", "screenshots"));
fs.mkdirSync(shots, { recursive: true });

const CHANGED = " ROSTER.CHR changed on disk since it was read. Overwrite? (Y/N)";
const CHANGED_BYTE = 0x10; // any byte of the first record: the game's change, whatever it means

// ---- the native binary in tmux ------------------------------------------------------

let socketCount = 0;
class Native {
  constructor(options = {}) {
    this.dir = fs.mkdtempSync(path.join(os.tmpdir(), "vantor-web-native-"));
    execFileSync(makeSamples, [this.dir]);
    this.socket = `vantor-web-${process.pid}-${socketCount++}`;
    this.options = options;
  }
  tmux(...a) {
    return execFileSync("tmux", ["-u", "-L", this.socket, "-f", "/dev/null", ...a],
      { env: { ...process.env, LANG: "C.UTF-8", LC_ALL: "C.UTF-8", TMUX: "" }, encoding: "utf8", stdio: "pipe" });
  }
  start(extra = []) {
    // The page draws the PC's colours as the sixteen of its own palette, so the native
    // binary is asked for the sixteen as well: the two then agree index for index.
    const command = ["env", "TERM=tmux-256color", "LANG=C.UTF-8", "LC_ALL=C.UTF-8",
      "VANTOR_COLOURS=terminal", vantor, ...extra]
      .map((w) => `'${w}'`).join(" ");
    this.tmux("new-session", "-d", "-x", "80", "-y", "25", "-s", "main", "-c", this.dir, command);
    this.tmux("set-option", "-t", "main", "status", "off");
    return this;
  }
  async send(...keys) {
    for (const k of keys) {
      this.tmux("send-keys", "-t", "main", k);
      await h.sleep(120);
    }
  }
  screen() {
    const lines = this.tmux("capture-pane", "-p", "-t", "main").split("\n");
    return [...lines, ...Array(25).fill("")].slice(0, 25).map((l) => l.padEnd(80));
  }
  // Each cell's looks as [foreground, background, reverse, underline]: palette indices, -1
  // for the terminal's own; from tmux's capture with its SGR sequences.
  colours() {
    const text = this.tmux("capture-pane", "-p", "-e", "-t", "main");
    const rows = [];
    let fg = -1, bg = -1, rev = false, ul = false;
    for (const line of (text.split("\n").concat(Array(25).fill(""))).slice(0, 25)) {
      const row = [];
      for (let i = 0; i < line.length; i++) {
        if (line[i] === "\x1b" && line[i + 1] === "[") {
          const end = line.indexOf("m", i);
          const ps = line.slice(i + 2, end).split(";").map((v) => Number(v || 0));
          for (let k = 0; k < ps.length; k++) {
            const v = ps[k];
            if (v === 0) { fg = -1; bg = -1; rev = false; ul = false; }
            else if (v === 7) rev = true;
            else if (v === 4) ul = true;
            else if (v === 24) ul = false;
            else if (v === 27) rev = false;
            else if (v >= 30 && v <= 37) fg = v - 30;
            else if (v >= 90 && v <= 97) fg = v - 90 + 8;
            else if (v >= 40 && v <= 47) bg = v - 40;
            else if (v >= 100 && v <= 107) bg = v - 100 + 8;
            else if (v === 39) fg = -1;
            else if (v === 49) bg = -1;
            else if ((v === 38 || v === 48) && ps[k + 1] === 5) { if (v === 38) fg = ps[k + 2]; else bg = ps[k + 2]; k += 2; }
          }
          i = end;
          continue;
        }
        if (line[i] === "\x1b") { i += 1; continue; } // a character set switch
        const code = line.codePointAt(i);
        if (code > 0xffff) i++;
        row.push([fg, bg, rev, ul]);
      }
      while (row.length < 80) row.push([fg, bg, rev, ul]);
      rows.push(row);
    }
    return rows;
  }
  async waitForText(text) {
    await h.waitFor(() => this.screen().join("\n").includes(text), `native "${text}"`);
  }
  read(name) { return fs.readFileSync(path.join(this.dir, name)); }
  run(argv, input) {
    return execFileSync(vantor, argv, { cwd: this.dir, input, stdio: "pipe", env: { ...process.env, LANG: "C.UTF-8" } });
  }
  stop() {
    try { this.tmux("kill-server"); } catch (_) { /* ended already */ }
    fs.rmSync(this.dir, { recursive: true, force: true });
  }
}

// ---- keys: one name, pressed in the page and sent by tmux ----------------------------

const pageKeys = { PageDown: "PageDown", PageUp: "PageUp", F2: "F2", F1: "F1", Escape: "Escape",
  Enter: "Enter", Down: "ArrowDown", Up: "ArrowUp" };
async function press(page, key) {
  const modified = /^([MC])-(.)$/.exec(key);
  if (modified) {
    const modifier = modified[1] === "M" ? "Alt" : "Control";
    await page.keyboard.down(modifier);
    await page.keyboard.press(modified[2]);
    await page.keyboard.up(modifier);
  } else {
    await page.keyboard.press(pageKeys[key] || key);
  }
}

// Presses each key and waits until the screen has settled.
async function type(page, ...keys) {
  for (const k of keys) {
    await press(page, k);
    await settle(page);
  }
}

async function settle(page) {
  let last = null, same = 0;
  await h.waitFor(async () => {
    const now = (await h.screenText(page)).join("\n");
    same = now === last ? same + 1 : 0;
    last = now;
    return same >= 3;
  }, "the screen to settle");
}

// ---- the page ---------------------------------------------------------------------

let browser, site;

async function samplesFor(native) {
  const files = {};
  for (const n of ["ROSTER.CHR", "WEAPONS.ITM", "ARMOUR.ITM"]) files[n] = Array.from(native.read(n));
  return files;
}

// A fresh page with the OPFS folder holding `files` (name -> byte array), opened as the
// game folder: the OPFS itself, or the folder at `dirs` in it (names, one inside the
// other). Everything else in the OPFS and what earlier tabs kept of unsaved changes go
// first, unless `fresh` is false.
async function openPage(files, { backup = false, contrast = false, dirs = [], fresh = true } = {}) {
  const page = await browser.newPage();
  const errors = [];
  page.on("pageerror", (e) => errors.push(e.message));
  page.errors = errors;
  await page.goto(site.url);
  await page.evaluate(async (files, backup, contrast, dirs, fresh) => {
    let folder = await navigator.storage.getDirectory();
    if (fresh) {
      for await (const name of folder.keys()) await folder.removeEntry(name, { recursive: true });
      localStorage.clear();
    }
    for (const d of dirs) folder = await folder.getDirectoryHandle(d, { create: true });
    document.getElementById("backup").checked = backup;
    document.getElementById("contrast").checked = contrast;
    for (const [name, bytes] of Object.entries(files)) {
      const w = await (await folder.getFileHandle(name, { create: true })).createWritable();
      await w.write(new Uint8Array(bytes));
      await w.close();
    }
    window.vantorPage.openHandle(folder);
  }, files, backup, contrast, dirs, fresh);
  await h.waitForText(page, "Bard's Tale Construction Set");
  await settle(page);
  return page;
}

// A file of the OPFS, by its path ("ROSTER.CHR", "a/game/ROSTER.CHR").
async function opfsRead(page, name) {
  return Buffer.from(await page.evaluate(async (name) => {
    const parts = name.split("/");
    let dir = await navigator.storage.getDirectory();
    for (const d of parts.slice(0, -1)) dir = await dir.getDirectoryHandle(d);
    const f = await (await dir.getFileHandle(parts[parts.length - 1])).getFile();
    return Array.from(new Uint8Array(await f.arrayBuffer()));
  }, name));
}

// The names in the OPFS, or in its folder at `dirs`.
async function opfsNames(page, dirs = []) {
  return page.evaluate(async (dirs) => {
    let dir = await navigator.storage.getDirectory();
    for (const d of dirs) dir = await dir.getDirectoryHandle(d);
    const names = [];
    for await (const n of dir.keys()) names.push(n);
    return names.sort();
  }, dirs);
}

// The page's screen and the native binary's the same, row by row, once both have caught up
// with the last key (each is waited for up to five seconds).
async function sameScreen(page, native, what) {
  let pageRows = [], nativeRows = [];
  const same = async () => {
    pageRows = await h.screenText(page);
    nativeRows = native.screen();
    return pageRows.every((row, y) => row === nativeRows[y]);
  };
  if (await h.waitFor(same, what).catch(() => false)) return;
  for (let y = 0; y < 25; y++)
    assert.strictEqual(pageRows[y], nativeRows[y], `${what}: row ${y + 1} differs`);
}

// The same bytes from both, once both have been written.
async function sameBytes(pageBytes, nativeBytes, what) {
  const same = async () => {
    try { return (await pageBytes()).equals(nativeBytes()); } catch (_) { return false; }
  };
  assert.ok(await h.waitFor(same, what).catch(() => false), what);
}

// Each cell's colours in the page, as Native.colours gives them.
async function pageColours(page) {
  return page.evaluate(() => {
    const b = window.vantorPage.term.buffer.active, rows = [];
    for (let y = 0; y < 25; y++) {
      const line = b.getLine(y), row = [];
      for (let x = 0; x < 80; x++) {
        const c = line.getCell(x);
        row.push([c.isFgDefault() ? -1 : c.getFgColor(), c.isBgDefault() ? -1 : c.getBgColor(),
          !!c.isInverse(), !!c.isUnderline()]);
      }
      rows.push(row);
    }
    return rows;
  });
}

// What a person sees of a cell's looks: all of them, but a blank's foreground, which shows
// only under an underline or in reverse video.
function seen(char, looks) {
  const [fg, bg, reverse, underline] = looks;
  return [char === " " && !reverse && !underline ? "unseen" : fg, bg, reverse, underline];
}

// Cells' looks the same as a person sees them (`text`: the screen both show), but for the
// cells `skip(x, y)` (1-based) leaves out.
function sameColours(text, pageRows, nativeRows, what, skip = () => false) {
  for (let y = 1; y <= 25; y++)
    for (let x = 1; x <= 80; x++)
      if (!skip(x, y))
        assert.deepStrictEqual(seen(text[y - 1][x - 1], pageRows[y - 1][x - 1]),
          seen(text[y - 1][x - 1], nativeRows[y - 1][x - 1]),
          `${what}: the colours of column ${x}, row ${y} differ`);
}

// The background of cell (x, y), 1-based, as xterm.js holds it: a palette index.
async function background(page, x, y) {
  return page.evaluate((x, y) => {
    const cell = window.vantorPage.term.buffer.active.getLine(y - 1).getCell(x - 1);
    return cell.isBgPalette() ? cell.getBgColor() : -1;
  }, x, y);
}

// The same keys in the page and in the native binary, the screens compared after each
// group; the native binary's roster afterwards.
async function sameJourney(steps, { backup = false } = {}) {
  const native = new Native().start(backup ? ["-b"] : []);
  try {
    await native.waitForText("Bard's Tale Construction Set");
    const page = await openPage(await samplesFor(native), { backup });
    await sameScreen(page, native, "the first frame");
    // The title's colours cycle while it shows: the cells around it are compared.
    const inTitle = (x, y) => y >= 7 && y <= 17 && x >= 22 && x <= 60;
    sameColours(await h.screenText(page), await pageColours(page), native.colours(), "the first frame", inTitle);
    for (const keys of steps) {
      await type(page, ...keys);
      await native.send(...keys);
      await sameScreen(page, native, `after ${keys.join(" ")}`);
      sameColours(await h.screenText(page), await pageColours(page), native.colours(), `after ${keys.join(" ")}`);
    }
    return { page, native };
  } catch (e) {
    native.stop();
    throw e;
  }
}

// ---- the tests --------------------------------------------------------------------

const tests = [];
const test = (name, fn) => tests.push({ name, fn });

test("the main screen's first frame is the native binary's, in the PC's colours", async () => {
  const { page, native } = await sameJourney([]);
  native.stop();
  // The frame's blue, the menu bar's grey: palette indices 4 and 7 as the page sets them.
  assert.strictEqual(await background(page, 5, 5), 4);
  assert.strictEqual(await background(page, 40, 1), 7);
  await page.close();
});

// A cell's colours as 24-bit values, or null where xterm.js holds it as a palette index.
async function rgbColours(page, x, y) {
  return page.evaluate((x, y) => {
    const c = window.vantorPage.term.buffer.active.getLine(y - 1).getCell(x - 1);
    return c.isFgRGB() && c.isBgRGB() ? [c.getFgColor(), c.getBgColor()] : null;
  }, x, y);
}

test("High contrast: the same screen in the high-contrast scheme's colours, its text at least 4.5:1", async () => {
  const native = new Native().start([]);
  try {
    await native.waitForText("Bard's Tale Construction Set");
    const page = await openPage(await samplesFor(native), { contrast: true });
    await type(page, "Escape");
    await native.send("Escape");
    await sameScreen(page, native, "the main screen");
    const luminance = (rgb) => {
      const lin = (v) => (v /= 255) <= 0.03928 ? v / 12.92 : ((v + 0.055) / 1.055) ** 2.4;
      return 0.2126 * lin(rgb >> 16 & 255) + 0.7152 * lin(rgb >> 8 & 255) + 0.0722 * lin(rgb & 255);
    };
    const ratio = ([fg, bg]) => {
      const [a, b] = [luminance(fg), luminance(bg)].sort((p, q) => q - p);
      return (a + 0.05) / (b + 0.05);
    };
    // The menu bar's hot letter V and a plain letter of it, and the status line's text.
    const text = await h.screenText(page);
    const menu = text[0], hot = menu.indexOf("V") + 1;
    for (const [x, y, what] of [[hot, 1, "the menu's hot letter"], [hot + 1, 1, "the menu's text"],
      [3, 25, "the status line"]]) {
      const colours = await rgbColours(page, x, y);
      assert.ok(colours, `${what} is not drawn in 24-bit colour`);
      assert.ok(ratio(colours) >= 4.5, `${what}: ${ratio(colours).toFixed(2)}:1`);
    }
    // The bar keeps its meaning: the dialogs' grey made lighter, the hot letter red on it.
    const [hotFg, barBg] = await rgbColours(page, hot, 1);
    assert.strictEqual(barBg, 0xEEEEEE);
    assert.ok((hotFg >> 16 & 255) > 2 * (hotFg >> 8 & 255), "the hot letter is not red");
    // Unticked, the page's own palette as before.
    const plain = await openPage(await samplesFor(native));
    assert.strictEqual(await rgbColours(plain, hot, 1), null);
    assert.strictEqual(await background(plain, 40, 1), 7);
    await plain.close();
    await page.close();
  } finally {
    native.stop();
  }
});

test("the sheet, a new maximum and F2: the same screens and the same saved bytes", async () => {
  const { page, native } = await sameJourney([["v"], ["PageDown"], ["h"], ["7", "7", "Enter"],
    ["Escape"], ["F2"]]);
  try {
    await sameBytes(() => opfsRead(page, "ROSTER.CHR"), () => native.read("ROSTER.CHR"),
      "the saved roster is the native save");
    assert.deepStrictEqual(await opfsNames(page), ["ARMOUR.ITM", "ROSTER.CHR", "WEAPONS.ITM"],
      "a save left something else in the folder");
    assert.deepStrictEqual(page.errors, []);
  } finally {
    native.stop();
    await page.close();
  }
});

test("undo and redo: Ctrl-Z and Ctrl-Y as on the native binary", async () => {
  const { page, native } = await sameJourney([["v", "PageDown", "h", "7", "7", "Enter"], ["C-z"],
    ["C-y"], ["C-z"], ["Escape"]]);
  native.stop();
  const rows = await h.screenText(page);
  assert.strictEqual(rows[2][66], " ", "the unsaved marker stayed after undo");
  await page.close();
});

// A press and release of `button` at a cell of the page's terminal, as a player's mouse
// gives them.
async function clickCell(page, x, y, button = "left") {
  const r = await page.evaluate(() => {
    const b = document.querySelector("#screen .xterm-screen").getBoundingClientRect();
    return { left: b.left, top: b.top, width: b.width, height: b.height };
  });
  await page.mouse.click(r.left + (x - 0.5) * r.width / 80, r.top + (y - 0.5) * r.height / 25,
    { button });
  await settle(page);
}

test("the mouse: View/Edit, the Race line, a race clicked twice, the right button and F2 on the status line save what the keys save", async () => {
  const native = new Native().start();
  try {
    await native.waitForText("Bard's Tale Construction Set");
    const files = await samplesFor(native);
    const original = files["ROSTER.CHR"];
    const page = await openPage(files);
    await type(page, "Escape");
    await clickCell(page, 9, 1);
    await h.waitForText(page, "Name: Aldric");
    await clickCell(page, 8, 4);
    await h.waitForText(page, "RACES");
    await clickCell(page, 35, 9);
    await clickCell(page, 35, 9);
    await clickCell(page, 40, 20, "right");
    await clickCell(page, 5, 25);
    await native.send("Escape", "v", "r", "Down", "Down", "Enter", "Escape", "F2");
    await sameScreen(page, native, "after the clicks and the keys");
    await sameBytes(() => opfsRead(page, "ROSTER.CHR"), () => native.read("ROSTER.CHR"),
      "the clicks saved what the keys saved");
    assert.notDeepStrictEqual(Array.from(await opfsRead(page, "ROSTER.CHR")), original,
      "nothing changed");
    assert.deepStrictEqual(page.errors, []);
    await page.close();
  } finally {
    native.stop();
  }
});

test("the game rewrites the roster: the changed-on-disk question, N keeps theirs, Y overwrites, -b keeps a backup", async () => {
  const native = new Native();
  const original = native.read("ROSTER.CHR");
  const theirs = Buffer.from(original);
  theirs[CHANGED_BYTE] ^= 0x5a;
  const page = await openPage(await samplesFor(native), { backup: true });
  try {
    await type(page, "v", "PageDown", "h", "7", "7", "Enter", "Escape");
    await h.sleep(30); // a later modification time, in the folder's whole milliseconds
    await page.evaluate(async (bytes) => {
      const root = await navigator.storage.getDirectory();
      const w = await (await root.getFileHandle("ROSTER.CHR")).createWritable();
      await w.write(new Uint8Array(bytes));
      await w.close();
    }, Array.from(theirs));
    await type(page, "F2");
    await h.waitForText(page, CHANGED);
    await type(page, "n");
    assert.ok((await opfsRead(page, "ROSTER.CHR")).equals(theirs), "N did not keep the game's file");
    await type(page, "F2");
    await h.waitForText(page, CHANGED);
    await type(page, "y");
    native.start(["-b"]);
    await native.waitForText("Bard's Tale Construction Set");
    await native.send("v", "PageDown", "h", "7", "7", "Enter", "Escape", "F2");
    await sameBytes(() => opfsRead(page, "ROSTER.CHR"), () => native.read("ROSTER.CHR"),
      "Y saved the editor's roster, as the native binary did");
    assert.ok((await opfsRead(page, "ROSTER.CHR~")).equals(theirs),
      "the backup is not the file as it was on disk before the save");
    await sameScreen(page, native, "after the save");
  } finally {
    native.stop();
    await page.close();
  }
});

test("Esc then a letter, pressed at once, are two keys: not Alt and the letter", async () => {
  const native = new Native();
  const page = await openPage(await samplesFor(native));
  try {
    await type(page, "v");
    await h.waitForText(page, "Name: Aldric");
    // Read as Alt-X, the pair would end the editor; Esc leaves the sheet and x does nothing.
    await page.keyboard.press("Escape");
    await page.keyboard.press("x");
    await settle(page);
    await h.sleep(200);
    assert.ok(await page.evaluate(() => window.vantorPage.running()), "the editor ended");
    native.start();
    await native.waitForText("Bard's Tale Construction Set");
    await native.send("v", "Escape", "x");
    await sameScreen(page, native, "after Esc x");
  } finally {
    native.stop();
    await page.close();
  }
});

test("without folder access: Open files, and F2 downloads the roster under its name, the native save's bytes", async () => {
  const native = new Native().start();
  const page = await browser.newPage();
  try {
    // A browser without the folder picker (Firefox, Safari).
    await page.evaluateOnNewDocument(() => Object.defineProperty(window, "showDirectoryPicker", { value: undefined }));
    await page.goto(site.url);
    assert.ok(await page.$eval("#open-folder", (e) => e.hidden), "the folder button shows without folder access");
    assert.match(await page.$eval("#status", (e) => e.textContent), /^This browser opens files, not folders: Open files/);
    assert.match(await page.$eval("#welcome", (e) => e.innerText), /a save \(F2\) hands you the new ROSTER\.CHR as a download/);
    assert.doesNotMatch(await page.$eval("#welcome", (e) => e.innerText), /Open game folder/);
    await native.waitForText("Bard's Tale Construction Set");
    const [chooser] = await Promise.all([page.waitForFileChooser(), page.click("#open-files-label span")]);
    await chooser.accept(["ROSTER.CHR", "WEAPONS.ITM", "ARMOUR.ITM"].map((n) => path.join(native.dir, n)));
    await h.waitForText(page, "ROSTER.CHR");
    await settle(page);
    const keys = ["v", "h", "5", "5", "Enter", "Escape", "F2"];
    await type(page, ...keys);
    await native.send(...keys);
    await h.waitFor(() => page.evaluate(() => window.vantorPage.downloads.length > 0), "the download");
    const downloads = await page.evaluate(() => window.vantorPage.downloads);
    assert.deepStrictEqual(downloads.map((d) => d.name), ["ROSTER.CHR"]);
    await sameBytes(async () => Buffer.from(downloads[0].bytes), () => native.read("ROSTER.CHR"),
      "the download is the native save");
    await sameScreen(page, native, "after the save");
    // The first save says where the download goes, once.
    const said = () => page.$eval("#status", (e) => e.textContent);
    assert.match(await said(), /put the downloaded ROSTER\.CHR in place of the one in your game folder/);
    // A downloads panel takes the keyboard; the page gives it back when the window has the
    // focus again.
    await page.focus("#examples");
    await page.evaluate(() => window.dispatchEvent(new Event("focus")));
    await h.waitFor(() => page.evaluate(() => document.activeElement === window.vantorPage.term.textarea),
      "the keyboard back on the screen");
    await type(page, "F2");
    await h.waitFor(() => page.evaluate(() => window.vantorPage.downloads.length === 2), "the second download");
    assert.match(await said(), /^Saved: ROSTER\.CHR downloaded again\.$/);
  } finally {
    native.stop();
    await page.close();
  }
});

test("a folder with two rosters asks which; the one picked is edited", async () => {
  const native = new Native();
  const files = await samplesFor(native);
  native.stop();
  files["PARTY.CHR"] = files["ROSTER.CHR"];
  const page = await browser.newPage();
  try {
    await page.goto(site.url);
    await page.evaluate(async (files) => {
      const root = await navigator.storage.getDirectory();
      for await (const name of root.keys()) await root.removeEntry(name);
      for (const [name, bytes] of Object.entries(files)) {
        const w = await (await root.getFileHandle(name, { create: true })).createWritable();
        await w.write(new Uint8Array(bytes));
        await w.close();
      }
      window.vantorPage.openHandle(root);
    }, files);
    await page.waitForSelector("#choose-roster[open]");
    const offered = await page.$$eval("#roster-names button", (bs) => bs.map((b) => b.textContent));
    assert.deepStrictEqual(offered, ["PARTY.CHR", "ROSTER.CHR"]);
    await page.click("#roster-names button[value='PARTY.CHR']");
    await h.waitForText(page, "PARTY.CHR");
    const nameRow = (await h.screenText(page))[2];
    assert.ok(nameRow.includes("PARTY.CHR") && !nameRow.includes("ROSTER.CHR"), nameRow);
  } finally {
    await page.close();
  }
});

test("the folder is remembered: the next visit reopens it with one click", async () => {
  const native = new Native();
  const page = await openPage(await samplesFor(native));
  native.stop();
  try {
    await page.evaluate(async () => window.vantorPage.remember(await navigator.storage.getDirectory()));
    await page.goto(site.url); // the next visit
    await page.waitForSelector("#reopen-folder:not([hidden])");
    assert.match(await page.$eval("#reopen-folder", (e) => e.textContent), /^Reopen/);
    await page.click("#reopen-folder");
    await h.waitForText(page, "ROSTER.CHR");
  } finally {
    await page.close();
  }
});

test("--export, --list and --import run in the page give the native binary's bytes", async () => {
  const native = new Native();
  const page = await openPage(await samplesFor(native));
  try {
    const run = (argv, input) => page.evaluate(async (argv, input) => {
      const r = await window.vantorPage.runCommand(argv, input && new Uint8Array(input));
      return { code: r.code, out: Array.from(r.out), err: r.err };
    }, argv, input && Array.from(input));
    const exported = await run(["--export", "ROSTER.CHR"]);
    assert.strictEqual(exported.code, 0, exported.err);
    assert.ok(Buffer.from(exported.out).equals(native.run(["--export", "ROSTER.CHR"])), "--export differs");
    const listed = await run(["--list", "ROSTER.CHR"]);
    assert.ok(Buffer.from(listed.out).equals(native.run(["--list", "ROSTER.CHR"])), "--list differs");

    // The export with the first character's name changed, imported by both.
    const document = Buffer.from(exported.out).toString("utf8").replace("Aldric", "Aldwin");
    assert.notStrictEqual(document, Buffer.from(exported.out).toString("utf8"));
    const imported = await run(["--import", "-", "ROSTER.CHR"], Buffer.from(document));
    assert.strictEqual(imported.code, 0, imported.err);
    native.run(["--import", "-", "ROSTER.CHR"], Buffer.from(document));
    assert.ok((await opfsRead(page, "ROSTER.CHR")).equals(native.read("ROSTER.CHR")), "--import differs");

    // A document that is wrong: the native binary's status and message, the roster as it was.
    const before = await opfsRead(page, "ROSTER.CHR");
    const bad = await run(["--import", "-", "ROSTER.CHR"], Buffer.from("{\"roster\": 5}"));
    let nativeStatus = 0, nativeErr = "";
    try { native.run(["--import", "-", "ROSTER.CHR"], Buffer.from("{\"roster\": 5}")); } catch (e) {
      nativeStatus = e.status;
      nativeErr = e.stderr.toString();
    }
    assert.strictEqual(bad.code, nativeStatus);
    assert.strictEqual(bad.err, nativeErr);
    assert.ok((await opfsRead(page, "ROSTER.CHR")).equals(before), "a refused import changed the roster");
  } finally {
    native.stop();
    await page.close();
  }
});

test("Export JSON downloads the roster's JSON; Import JSON loads into the running editor as one change, undone by Ctrl-Z, saved by F2", async () => {
  const native = new Native();
  const page = await openPage(await samplesFor(native));
  try {
    await page.click("#export-json");
    await h.waitFor(() => page.evaluate(() => window.vantorPage.downloads.length === 1), "the export's download");
    const download = (await page.evaluate(() => window.vantorPage.downloads))[0];
    assert.strictEqual(download.name, "ROSTER.json");
    const json = native.run(["--export", "ROSTER.CHR"]);
    assert.ok(Buffer.from(download.bytes).equals(json));
    const original = native.read("ROSTER.CHR");

    const file = path.join(native.dir, "changed.json");
    fs.writeFileSync(file, json.toString("utf8").replace("Aldric", "Aldwin"));
    const importFile = async (name) => {
      await page.$eval("#status", (e) => { e.textContent = ""; });
      const [chooser] = await Promise.all([page.waitForFileChooser(), page.click("#import-json-label span")]);
      await chooser.accept([name]);
      await h.waitFor(async () => (await page.$eval("#status", (e) => e.textContent)) !== "", "the import's message");
    };
    // On the sheet the import waits for the main screen, and nothing changes.
    await type(page, "v");
    await importFile(file);
    assert.match(await page.$eval("#status", (e) => e.textContent), /works on the main screen/);
    await type(page, "Escape");
    await importFile(file);
    assert.match(await page.$eval("#status", (e) => e.textContent), /Imported changed\.json/);
    assert.ok((await opfsRead(page, "ROSTER.CHR")).equals(original), "the import wrote the disk");
    await h.waitFor(async () => (await h.screenText(page))[2].includes("*"), "the unsaved marker");
    await type(page, "v");
    await h.waitForText(page, "Name: Aldwin");
    await type(page, "Escape", "C-z", "v");
    await h.waitForText(page, "Name: Aldric");
    await type(page, "Escape", "C-y", "F2");
    native.run(["--import", "changed.json", "ROSTER.CHR"]);
    await sameBytes(() => opfsRead(page, "ROSTER.CHR"), () => native.read("ROSTER.CHR"),
      "F2 saved the import as vantor --import writes it");

    // A document the editor refuses: its problems said, the roster as it was.
    fs.writeFileSync(file, "{\"roster\": 5}");
    await importFile(file);
    assert.match(await page.$eval("#status", (e) => e.textContent), /changed\.json is not imported: .+/);
    assert.ok(!(await h.screenText(page))[2].includes("*"), "a refused import changed the roster");
    assert.deepStrictEqual(page.errors, []);
  } finally {
    native.stop();
    await page.close();
  }
});

test("closing the tab asks only while there are unsaved changes", async () => {
  const native = new Native();
  const page = await openPage(await samplesFor(native));
  native.stop();
  let asked = 0;
  page.on("dialog", async (d) => {
    if (d.type() === "beforeunload") asked++;
    await d.dismiss(); // stay
  });
  // A page the player never touched may close without a question, so one click first.
  await page.click("#screen");
  await page.close({ runBeforeUnload: true });
  await h.sleep(300);
  assert.strictEqual(asked, 0, "asked with nothing unsaved");

  const page2 = await openPage(await samplesFor(new Native()));
  page2.on("dialog", async (d) => {
    if (d.type() === "beforeunload") asked++;
    await d.accept();
  });
  await type(page2, "v", "h", "5", "Enter", "Escape");
  await page2.click("#screen");
  await page2.close({ runBeforeUnload: true });
  await h.waitFor(() => asked === 1, "the question before closing", 3000);
});

test("changes unsaved as the tab closes reach that folder, not another of its name, as ROSTER.CHR.save", async () => {
  const native = new Native().start();
  try {
    await native.waitForText("Bard's Tale Construction Set");
    const samples = await samplesFor(native);
    const page = await openPage(samples, { dirs: ["a", "game"] });
    await type(page, "v", "h", "5", "Enter", "Escape");
    page.on("dialog", (d) => d.accept());
    await page.click("#screen");
    await page.close({ runBeforeUnload: true });
    await h.waitFor(() => page.isClosed(), "the tab's close", 5000);
    // The same change, saved by the native binary: the bytes the page must have kept.
    await native.send("v", "h", "5", "Enter", "Escape", "F2");
    const original = Buffer.from(samples["ROSTER.CHR"]);
    await h.waitFor(() => !native.read("ROSTER.CHR").equals(original), "the native save");
    const edited = native.read("ROSTER.CHR");

    // Another folder called "game" is not the one the changes were made in.
    const other = await openPage(samples, { dirs: ["b", "game"], fresh: false });
    assert.deepStrictEqual(await opfsNames(other, ["b", "game"]), ["ARMOUR.ITM", "ROSTER.CHR", "WEAPONS.ITM"]);
    assert.ok(!(await h.screenText(other)).join("\n").includes(".save"), "a notice in the other folder");
    await other.close();

    const again = await openPage(samples, { dirs: ["a", "game"], fresh: false });
    await h.waitForText(again, "ROSTER.CHR.save exists: the unsaved changes of an earlier run");
    assert.ok((await opfsRead(again, "a/game/ROSTER.CHR.save")).equals(edited), "the kept bytes are not the save's");
    assert.ok((await opfsRead(again, "a/game/ROSTER.CHR")).equals(original), "the roster itself was written");
    assert.strictEqual(await again.evaluate(() => localStorage.getItem("vantor.unsaved")), null,
      "still kept once written");
    assert.deepStrictEqual(again.errors, []);
    await again.close();
  } finally {
    native.stop();
  }
});

test("Try the examples opens the bundled samples; a save downloads them; Alt-X ends the editor", async () => {
  const page = await browser.newPage();
  const errors = [];
  page.on("pageerror", (e) => errors.push(e.message));
  try {
    await page.goto(site.url);
    // The bar's README link leads to the README, which the author-info box points to.
    const readme = await page.evaluate(async () => {
      const r = await fetch(document.querySelector("#bar a").href);
      return { status: r.status, text: await r.text() };
    });
    assert.strictEqual(readme.status, 200);
    // Written for a player: the game folder and the keys, no build.
    assert.match(readme.text, /^vantor in your browser\n/);
    assert.match(readme.text, /DOSBox mounts as C:/);
    assert.doesNotMatch(readme.text, /\bmake\b|sudo|apt-get/);
    await page.click("#examples");
    await h.waitForText(page, "ROSTER.CHR");
    await settle(page);
    await type(page, "v");
    await h.waitForText(page, "Name: Aldric");
    // Import JSON on the examples: into the editor, nothing downloaded until F2.
    await type(page, "Escape");
    const exported = await page.evaluate(async () => Array.from((await window.vantorPage.runCommand(["--export", "ROSTER.CHR"])).out));
    const json = path.join(fs.mkdtempSync(path.join(os.tmpdir(), "vantor-web-json-")), "renamed.json");
    fs.writeFileSync(json, Buffer.from(exported).toString("utf8").replace("Aldric", "Aldwin"));
    const [chooser] = await Promise.all([page.waitForFileChooser(), page.click("#import-json-label span")]);
    await chooser.accept([json]);
    await h.waitFor(async () => /^Imported renamed\.json/.test(await page.$eval("#status", (e) => e.textContent)), "the import");
    assert.deepStrictEqual(await page.evaluate(() => window.vantorPage.downloads), [], "the import downloaded a roster");
    await type(page, "v");
    await h.waitForText(page, "Name: Aldwin");
    fs.rmSync(path.dirname(json), { recursive: true, force: true });
    await type(page, "Escape", "F2");
    await h.waitFor(() => page.evaluate(() => window.vantorPage.downloads.length > 0), "the download");
    const downloads = await page.evaluate(() => window.vantorPage.downloads);
    assert.deepStrictEqual(downloads.map((d) => d.name), ["ROSTER.CHR"]);
    assert.ok(Buffer.from(downloads[0].bytes).includes(Buffer.from("ALDWIN")) || Buffer.from(downloads[0].bytes).includes(Buffer.from("Aldwin")),
      "the download is not the imported roster");
    // Alt-X: saved, so the editor ends without a question, and the page says so.
    await press(page, "M-x");
    await h.waitFor(() => page.evaluate(() => !window.vantorPage.running()), "the editor's end");
    assert.match(await page.$eval("#status", (e) => e.textContent), /The editor has ended/);
    // And once more: a new run of the editor on the examples as they were.
    await page.click("#examples");
    await h.waitFor(() => page.evaluate(() => window.vantorPage.running()), "the editor's second run");
    await type(page, "v");
    await h.waitForText(page, "Max HP: 96");
    assert.deepStrictEqual(errors, []);
  } finally {
    await page.close();
  }
});


// ---- the page around the screen ---------------------------------------------------

// The page's terminal as laid out: CSS pixels, the font size, the pixel ratio.
async function screenBox(page) {
  return page.evaluate(() => {
    const r = document.querySelector("#screen .xterm-screen").getBoundingClientRect();
    return { top: r.top, width: r.width, fontSize: window.vantorPage.term.options.fontSize,
      ratio: window.devicePixelRatio };
  });
}

test("the first visit says which folder, that nothing is uploaded, and the ways in; the editor's screen then shows it no more", async () => {
  const page = await browser.newPage();
  try {
    await page.goto(site.url);
    const welcome = await page.$eval("#welcome", (e) => e.innerText);
    for (const told of [/ROSTER\.CHR/, /\*\.ITM/, /DOSBox, the folder it mounts as C:/, /uploads nothing/,
      /A save \(F2\) writes ROSTER\.CHR back into that folder/, /Open game folder/, /drop the game folder here/,
      /Try the examples/, /Chromium, Chrome and Edge open the folder itself; Firefox and Safari open files and save by download/])
      assert.match(welcome, told);
    assert.ok(await page.$eval("#welcome", (e) => e.getBoundingClientRect().height > 200), "the first screen is not shown");
    assert.match(await page.$eval("#status", (e) => e.textContent), /^Open your game folder, drop it here, or try the examples\.$/);
    await page.click("#examples");
    await h.waitForText(page, "ROSTER.CHR");
    assert.ok(await page.$eval("#welcome", (e) => getComputedStyle(e).display === "none"), "the first screen covers the editor");
    const text = (await h.screenText(page)).join("\n");
    assert.ok(!text.includes("DOSBox") && !text.includes("uploads"), "the page's words are in the editor's screen");
    await page.screenshot({ path: path.join(shots, "first-visit.png") });
  } finally {
    await page.close();
  }
});

test("the screen stays put: no browser menu on it, a long message moves nothing, and a zoom in makes it larger", async () => {
  const page = await browser.newPage();
  try {
    await page.goto(site.url + "#examples");
    await h.waitForText(page, "ROSTER.CHR");
    await settle(page);
    await h.sleep(300); // the fitting's frames
    // The right button: the editor's Esc, and no menu of the browser's.
    await page.evaluate(() => {
      window.menus = [];
      window.addEventListener("contextmenu", (e) => window.menus.push(e.defaultPrevented));
    });
    await clickCell(page, 40, 12, "right");
    await page.evaluate(() => document.querySelector("#screen .xterm-screen").dispatchEvent(
      new MouseEvent("contextmenu", { bubbles: true, cancelable: true }))); // as Shift-F10 gives it
    assert.deepStrictEqual(await page.evaluate(() => window.menus), [true, true]);

    const before = await screenBox(page);
    await page.click("#open-folder"); // while the editor runs: a message
    assert.match(await page.$eval("#status", (e) => e.textContent), /^Quit the editor first/);
    await page.evaluate(() => { document.getElementById("status").textContent = "A long message. ".repeat(40); });
    await h.sleep(300);
    assert.ok(Math.abs((await screenBox(page)).top - before.top) < 0.5, "a long message moved the screen");
    // A narrow window wraps neither the bar nor the message line.
    const heights = () => page.evaluate(() => ["bar", "status"].map((id) => document.getElementById(id).getBoundingClientRect().height));
    const wide = await heights();
    await page.setViewport({ width: 400, height: 720 });
    await h.sleep(500);
    (await heights()).forEach((height, i) => assert.ok(Math.abs(height - wide[i]) < 0.5, `${["bar", "status"][i]}: ${height} px against ${wide[i]}`));

    // A zoom to 200 % halves the window in CSS pixels and doubles the pixel ratio; 50 % the
    // other way round. The screen's size in the display's pixels follows the zoom.
    const zoomed = async (factor) => {
      await page.setViewport({ width: Math.round(1100 / factor), height: Math.round(720 / factor), deviceScaleFactor: factor });
      let box;
      await h.waitFor(async () => {
        box = await screenBox(page);
        return box.ratio === factor && box.fontSize === (await screenBox(page)).fontSize;
      }, "the zoom");
      await h.sleep(500);
      return screenBox(page);
    };
    const at100 = await zoomed(1);
    const at200 = await zoomed(2);
    const at50 = await zoomed(0.5);
    const shown = (b) => b.width * b.ratio;
    assert.ok(shown(at200) > 1.7 * shown(at100), `200 %: ${shown(at200)} device pixels against ${shown(at100)}`);
    assert.ok(shown(at50) < 0.6 * shown(at100), `50 %: ${shown(at50)} device pixels against ${shown(at100)}`);
    assert.ok(at100.width <= 1100, "the screen is wider than the window");
  } finally {
    await page.close();
  }
});

test("a real zoom in a headed Chromium under Xvfb: Ctrl-plus to 200 % makes the screen larger, Ctrl-minus to 50 % smaller", async () => {
  const display = await h.xvfb();
  const headed = await h.launch({ display: display.display, options: { defaultViewport: null } });
  const env = { ...process.env, DISPLAY: display.display };
  try {
    const page = (await headed.pages())[0] || (await headed.newPage());
    await page.goto(site.url + "#examples");
    await h.waitForText(page, "ROSTER.CHR");
    await settle(page);
    await h.sleep(500);
    const at100 = await screenBox(page);
    // Chromium's steps: 110, 125, 150, 175, 200 % and 90, 80, 75, 67, 50 %.
    const zoomTo = async (key, ratio) => {
      for (let i = 0; i < 5; i++) execFileSync("xdotool", ["key", key], { env });
      await h.waitFor(async () => (await screenBox(page)).ratio === ratio, `the zoom to ${ratio * 100} %`, 10000);
      await h.sleep(800); // the fitting's frames
      return screenBox(page);
    };
    const shown = (b) => b.width * b.ratio;
    const at200 = await zoomTo("ctrl+plus", 2);
    await page.screenshot({ path: path.join(shots, "zoom-200.png") });
    assert.ok(shown(at200) > 1.5 * shown(at100), `200 %: ${shown(at200)} device pixels against ${shown(at100)}`);
    execFileSync("xdotool", ["key", "ctrl+0"], { env });
    const at50 = await zoomTo("ctrl+minus", 0.5);
    await page.screenshot({ path: path.join(shots, "zoom-50.png") });
    assert.ok(shown(at50) < 0.7 * shown(at100), `50 %: ${shown(at50)} device pixels against ${shown(at100)}`);
    // Still the editor at 50 %: a click on the blank work area, then a key.
    await clickCell(page, 5, 20);
    await type(page, "v");
    await h.waitForText(page, "Name: Aldric");
  } finally {
    await headed.close();
    display.stop();
  }
});

// A page whose folder picker hands out what window.nextPick gives, counting its calls:
// the player's choice in a picker the test cannot click.
async function pickingPage() {
  const page = await browser.newPage();
  const errors = [];
  page.on("pageerror", (e) => errors.push(e.message));
  page.errors = errors;
  await page.evaluateOnNewDocument(() => {
    window.picks = 0;
    window.showDirectoryPicker = async () => { window.picks++; return window.nextPick(); };
  });
  await page.goto(site.url);
  await page.evaluate(async () => {
    const root = await navigator.storage.getDirectory();
    for await (const name of root.keys()) await root.removeEntry(name, { recursive: true });
    localStorage.clear();
  });
  return page;
}

// Makes the OPFS folder `dir` holding `files` (name -> byte array).
async function opfsFolder(page, dir, files) {
  await page.evaluate(async (dir, files) => {
    const folder = await (await navigator.storage.getDirectory()).getDirectoryHandle(dir, { create: true });
    for (const [name, bytes] of Object.entries(files)) {
      const w = await (await folder.getFileHandle(name, { create: true })).createWritable();
      await w.write(new Uint8Array(bytes));
      await w.close();
    }
  }, dir, files);
}

const statusOf = (page) => page.$eval("#status", (e) => e.textContent);

test("opening: Quit the editor first before any picker or question, a denial and a folder without a roster said in words, the Reopen label current", async () => {
  const native = new Native();
  const samples = await samplesFor(native);
  native.stop();
  const page = await pickingPage();
  try {
    await opfsFolder(page, "game", samples);
    await opfsFolder(page, "empty", { "README.TXT": [65] });
    await page.evaluate(() => { window.nextPick = async () => (await navigator.storage.getDirectory()).getDirectoryHandle("empty"); });
    await page.click("#open-folder");
    await h.waitFor(async () => /holds no roster/.test(await statusOf(page)), "the hint");
    assert.strictEqual(await statusOf(page),
      "empty holds no roster: pick the folder that holds ROSTER.CHR (with DOSBox, the one it mounts as C:).");
    assert.strictEqual(await page.$eval("#reopen-folder", (e) => !e.hidden && e.textContent), "Reopen empty");

    // The browser's question answered with Don't allow.
    await page.evaluate(() => {
      window.nextPick = async () => ({ name: "game", kind: "directory",
        queryPermission: async () => "prompt", requestPermission: async () => "denied" });
    });
    await page.click("#open-folder");
    await h.waitFor(async () => /not allowed/.test(await statusOf(page)), "the denial");
    assert.strictEqual(await statusOf(page), "The browser was not allowed to edit game, so the editor cannot open it. " +
      "Open it again and answer the browser's question with Edit files (or Allow).");
    assert.ok(!(await page.evaluate(() => window.vantorPage.running())), "the editor runs on a denied folder");

    await page.evaluate(() => { window.nextPick = async () => (await navigator.storage.getDirectory()).getDirectoryHandle("game"); });
    await page.click("#open-folder");
    await h.waitForText(page, "ROSTER.CHR");
    assert.strictEqual(await page.$eval("#reopen-folder", (e) => e.textContent), "Reopen game");

    // While it runs: the message, and neither the picker nor the browser's question.
    const picks = await page.evaluate(() => window.picks);
    await page.click("#open-folder");
    assert.match(await statusOf(page), /^Quit the editor first \(Alt-Q\)/);
    await page.click("#reopen-folder");
    assert.match(await statusOf(page), /^Quit the editor first \(Alt-Q\)/);
    assert.strictEqual(await page.evaluate(() => window.picks), picks, "the picker opened under the editor");
    assert.deepStrictEqual(page.errors, []);
  } finally {
    await page.close();
  }
});

test("drops: files dropped open as Open files does, a dropped folder as a picked one; nothing dropped is downloaded", async () => {
  const native = new Native();
  const samples = await samplesFor(native);
  const page = await pickingPage();
  try {
    const downloads = [];
    const cdp = await page.createCDPSession();
    await cdp.send("Browser.setDownloadBehavior", { behavior: "deny", eventsEnabled: true }).catch(() => {});
    cdp.on("Browser.downloadWillBegin", (e) => downloads.push(e.suggestedFilename));
    page.on("request", (r) => { if (r.isNavigationRequest() && r.frame() === page.mainFrame()) downloads.push(r.url()); });
    const url = page.url();
    // A real drop of the game's files, as from a file manager.
    const at = { x: 500, y: 400 };
    const data = { items: [], files: ["ROSTER.CHR", "WEAPONS.ITM", "ARMOUR.ITM"].map((n) => path.join(native.dir, n)),
      dragOperationsMask: 1 };
    for (const type of ["dragEnter", "dragOver", "drop"])
      await cdp.send("Input.dispatchDragEvent", { type, ...at, data });
    await h.waitForText(page, "ROSTER.CHR");
    assert.match(await statusOf(page), /^dropped files: ROSTER\.CHR$/);
    await page.screenshot({ path: path.join(shots, "drop.png") });
    assert.strictEqual(page.url(), url, "the drop navigated");
    assert.deepStrictEqual(downloads, []);
    assert.deepStrictEqual(await page.evaluate(() => window.vantorPage.downloads), []);
    await press(page, "M-x");
    await h.waitFor(() => page.evaluate(() => !window.vantorPage.running()), "the editor's end");

    // A folder: the handle the drop gives, as Chromium's getAsFileSystemHandle does.
    await opfsFolder(page, "dropped", samples);
    await page.evaluate(async () => {
      const folder = await (await navigator.storage.getDirectory()).getDirectoryHandle("dropped");
      const drop = new Event("drop", { bubbles: true, cancelable: true });
      Object.defineProperty(drop, "dataTransfer", { value: { files: [],
        items: [{ kind: "file", getAsFileSystemHandle: async () => folder }] } });
      document.getElementById("screen").dispatchEvent(drop);
    });
    await h.waitForText(page, "ROSTER.CHR");
    assert.match(await statusOf(page), /^dropped: ROSTER\.CHR$/);
    assert.strictEqual(await page.$eval("#reopen-folder", (e) => e.textContent), "Reopen dropped");
    await type(page, "v", "h", "5", "Enter", "Escape", "F2");
    native.start();
    await native.waitForText("Bard's Tale Construction Set");
    await native.send("v", "h", "5", "Enter", "Escape", "F2");
    await sameBytes(() => opfsRead(page, "dropped/ROSTER.CHR"), () => native.read("ROSTER.CHR"),
      "the dropped folder saved what the native binary saves");
    assert.deepStrictEqual(page.errors, []);
  } finally {
    native.stop();
    await page.close();
  }
});

test("the key bar: on a touch screen without a keyboard, its keys reach the editor as the keyboard's do", async () => {
  const page = await browser.newPage();
  try {
    await page.emulate({ userAgent: "Mozilla/5.0 (Linux; Android 14) Mobile",
      viewport: { width: 390, height: 760, deviceScaleFactor: 2, isMobile: true, hasTouch: true } });
    await page.goto(site.url + "#examples");
    await h.waitForText(page, "ROSTER.CHR");
    assert.ok(await page.$eval("#keys", (e) => !e.hidden), "no key bar on a touch screen");
    const tap = async (label) => {
      const [b] = await page.$$(`xpath/.//nav[@id="keys"]/button[text()="${label}"]`);
      await b.tap();
      await settle(page);
    };
    await tap("F3");
    await h.waitForText(page, "Aldric");
    await tap("Enter");
    await h.waitForText(page, "Name: Aldric");
    await tap("PgDn");
    await h.waitFor(async () => !(await h.screenText(page)).join("\n").includes("Name: Aldric"), "the next character");
    await tap("Esc");
    await tap("F1");
    await h.waitForText(page, "Help");
    await page.screenshot({ path: path.join(shots, "phone-key-bar.png") });
    await tap("Esc");
    await tap("F2");
    await h.waitFor(() => page.evaluate(() => window.vantorPage.downloads.length === 1), "F2's save");
    // Letters from a touch keyboard keep the bar; a key only a real keyboard has ends it.
    await page.keyboard.press("x");
    assert.ok(await page.$eval("#keys", (e) => !e.hidden), "a letter took the key bar away");
    await page.keyboard.press("F1");
    assert.ok(await page.$eval("#keys", (e) => e.hidden), "a real keyboard's F1 left the key bar");
  } finally {
    await page.close();
  }
  const desk = await browser.newPage();
  try {
    await desk.goto(site.url);
    assert.ok(await desk.$eval("#keys", (e) => e.hidden), "a key bar beside a mouse");
  } finally {
    await desk.close();
  }
});

test("offline: after the first visit the page opens with the server gone; a new build is taken on the next visit", async () => {
  const root = fs.mkdtempSync(path.join(os.tmpdir(), "vantor-web-site-"));
  fs.cpSync(dist, root, { recursive: true });
  const own = await h.serve(root);
  const context = await browser.createBrowserContext();
  try {
    const page = await context.newPage();
    await page.goto(own.url);
    await page.evaluate(() => navigator.serviceWorker.ready);
    // What Chromium asks of a page before it offers to install it; but for the test's own
    // browser context, which counts as a private window.
    const cdp = await page.createCDPSession();
    const notInstallable = async () => (await cdp.send("Page.getInstallabilityErrors")).installabilityErrors
      .filter((e) => e.errorId !== "in-incognito");
    await h.waitFor(async () => (await notInstallable()).length === 0,
      "an installable page", 10000).catch(async (e) => {
      throw new Error(`${e.message}: ${JSON.stringify(await notInstallable())}`);
    });
    await h.waitFor(() => page.evaluate(() => !!navigator.serviceWorker.controller) .then((c) => c || page.reload().then(() => false)),
      "the worker in charge", 20000);
    // A new build: another worker, another page.
    const sw = path.join(root, "vantor-sw.js");
    fs.writeFileSync(sw, fs.readFileSync(sw, "utf8").replace(/^const build = .*$/m, 'const build = "next";'));
    fs.writeFileSync(path.join(root, "index.html"),
      fs.readFileSync(path.join(root, "index.html"), "utf8").replace("<title>", "<title>next "));
    await h.waitFor(async () => {
      await page.reload();
      return (await page.title()).startsWith("next ");
    }, "the new build's page", 20000);

    await new Promise((resolve) => { own.server.close(resolve); own.server.closeAllConnections(); });
    await page.reload();
    assert.ok((await page.title()).startsWith("next "), "the page without the server is not the new build's");
    await page.click("#examples");
    await h.waitForText(page, "ROSTER.CHR");
    await type(page, "v");
    await h.waitForText(page, "Name: Aldric");
    const manifest = await page.evaluate(async () => {
      const link = document.querySelector('link[rel="manifest"]');
      const m = await (await fetch(link.href)).json();
      const icons = await Promise.all(m.icons.map(async (i) => {
        const r = await fetch(new URL(i.src, link.href));
        return { sizes: i.sizes, type: r.headers.get("content-type"), bytes: (await r.arrayBuffer()).byteLength };
      }));
      return { name: m.name, display: m.display, icons };
    });
    assert.match(manifest.name, /^vantor/);
    assert.strictEqual(manifest.display, "standalone");
    for (const size of ["192x192", "512x512"])
      assert.ok(manifest.icons.some((i) => i.sizes === size && i.type === "image/png" && i.bytes > 100), `no ${size} icon`);
  } finally {
    await context.close();
    fs.rmSync(root, { recursive: true, force: true });
  }
});

test("the one file: vantor.html opened from disk runs the examples, edits and saves the native binary's bytes", async () => {
  const native = new Native().start();
  const page = await browser.newPage();
  const requests = [];
  page.on("request", (r) => requests.push(r.url()));
  const errors = [];
  page.on("pageerror", (e) => errors.push(e.message));
  try {
    await page.goto("file://" + oneFile);
    await page.click("#examples");
    await h.waitForText(page, "ROSTER.CHR");
    await native.waitForText("Bard's Tale Construction Set");
    await settle(page);
    const keys = ["v", "h", "5", "5", "Enter", "Escape", "F2"];
    await type(page, ...keys);
    await native.send(...keys);
    await sameScreen(page, native, "after the save");
    await h.waitFor(() => page.evaluate(() => window.vantorPage.downloads.length > 0), "the download");
    const downloads = await page.evaluate(() => window.vantorPage.downloads);
    await sameBytes(async () => Buffer.from(downloads[0].bytes), () => native.read("ROSTER.CHR"),
      "the one file's save is the native save");
    assert.deepStrictEqual(requests.filter((u) => !/^(file|data|blob):/.test(u)), [], "the file fetched from a server");
    const readme = await page.evaluate(async () => (await fetch(document.querySelector("#bar a").href)).text());
    assert.match(readme, /^vantor in your browser\n/);
    assert.deepStrictEqual(errors, []);
  } finally {
    native.stop();
    await page.close();
  }
});

// ---- running them -----------------------------------------------------------------

function junit(results, file) {
  const esc = (s) => String(s).replace(/[<>&"]/g, (c) => ({ "<": "&lt;", ">": "&gt;", "&": "&amp;", '"': "&quot;" })[c]);
  const cases = results.map((r) => `  <testcase name="${esc(r.name)}" classname="browser" time="${r.seconds}" status="${r.error ? "fail" : "run"}">` +
    (r.error ? `<failure message="${esc(r.error.split("\n")[0])}">${esc(r.error)}</failure>` : "") + "</testcase>");
  const failures = results.filter((r) => r.error).length;
  fs.writeFileSync(file, `<?xml version="1.0" encoding="UTF-8"?>\n<testsuite name="browser" tests="${results.length}" failures="${failures}">\n${cases.join("\n")}\n</testsuite>\n`);
}

(async () => {
  const results = [];
  for (const need of [path.join(dist, "index.html"), oneFile, vantor, makeSamples])
    if (!fs.existsSync(need)) {
      console.error(`browser_test: ${need} is missing (make web build)`);
      process.exit(2);
    }
  site = await h.serve(dist);
  browser = await h.launch();
  for (const t of tests) {
    if (args.only && !t.name.includes(args.only)) continue;
    const start = Date.now();
    let error = null;
    try { await t.fn(); } catch (e) { error = e.stack || String(e); }
    const seconds = ((Date.now() - start) / 1000).toFixed(2);
    results.push({ name: t.name, error, seconds });
    console.log(`${error ? "FAIL" : "ok  "} ${t.name} (${seconds} s)${error ? "\n" + error : ""}`);
  }
  await browser.close();
  site.server.close();
  if (args.junit) junit(results, args.junit);
  const failed = results.filter((r) => r.error).length;
  console.log(`${results.length - failed} passed, ${failed} failed`);
  process.exit(failed ? 1 : 0);
})().catch((e) => {
  console.error(e);
  console.log("0 passed, 1 failed");
  process.exit(1);
});
