// The browser edition in Debian's headless Chromium: the page served from 127.0.0.1, the
// Origin Private File System as the game folder, keys pressed into xterm.js as a player
// presses them, and the screen read back from xterm.js's buffer. What the page shows and
// saves is compared with the native binary given the same files and the same keys, run in
// tmux at 80 x 25.
//   node browser_test.js --dist dist/web --vantor build/vantor --samples build/make-samples
//                        [--junit results.xml] [--only NAME]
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
async function openPage(files, { backup = false, dirs = [], fresh = true } = {}) {
  const page = await browser.newPage();
  const errors = [];
  page.on("pageerror", (e) => errors.push(e.message));
  page.errors = errors;
  await page.goto(site.url);
  await page.evaluate(async (files, backup, dirs, fresh) => {
    let folder = await navigator.storage.getDirectory();
    if (fresh) {
      for await (const name of folder.keys()) await folder.removeEntry(name, { recursive: true });
      localStorage.clear();
    }
    for (const d of dirs) folder = await folder.getDirectoryHandle(d, { create: true });
    document.getElementById("backup").checked = backup;
    for (const [name, bytes] of Object.entries(files)) {
      const w = await (await folder.getFileHandle(name, { create: true })).createWritable();
      await w.write(new Uint8Array(bytes));
      await w.close();
    }
    window.vantorPage.openHandle(folder);
  }, files, backup, dirs, fresh);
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

test("the Export JSON button downloads the roster's JSON; Import JSON writes it into the roster", async () => {
  const native = new Native();
  const page = await openPage(await samplesFor(native));
  try {
    await page.click("#export-json");
    await h.waitFor(() => page.evaluate(() => window.vantorPage.downloads.length === 1), "the export's download");
    const download = (await page.evaluate(() => window.vantorPage.downloads))[0];
    assert.strictEqual(download.name, "ROSTER.json");
    const json = native.run(["--export", "ROSTER.CHR"]);
    assert.ok(Buffer.from(download.bytes).equals(json));

    const changed = json.toString("utf8").replace("Aldric", "Aldwin");
    const file = path.join(native.dir, "changed.json");
    fs.writeFileSync(file, changed);
    const [chooser] = await Promise.all([page.waitForFileChooser(), page.click("#import-json-label span")]);
    await chooser.accept([file]);
    native.run(["--import", "changed.json", "ROSTER.CHR"]);
    await h.waitFor(async () => (await opfsRead(page, "ROSTER.CHR")).equals(native.read("ROSTER.CHR")),
      "the imported roster in the folder");
    assert.match(await page.$eval("#status", (e) => e.textContent), /Imported changed\.json/);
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
    assert.match(readme.text, /^# vantor/);
    await page.click("#examples");
    await h.waitForText(page, "ROSTER.CHR");
    await settle(page);
    await type(page, "v");
    await h.waitForText(page, "Name: Aldric");
    await type(page, "Escape", "F2");
    await h.waitFor(() => page.evaluate(() => window.vantorPage.downloads.length > 0), "the download");
    const downloads = await page.evaluate(() => window.vantorPage.downloads);
    assert.deepStrictEqual(downloads.map((d) => d.name), ["ROSTER.CHR"]);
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
  for (const need of [path.join(dist, "index.html"), vantor, makeSamples])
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
