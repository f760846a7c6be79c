// The page around the editor: the 80 x 25 terminal it draws in, the game folder it reads
// and saves into, and the buttons for what the command line's options do. The editor
// itself is vantor.js / vantor.wasm, the same program as on every system; this file is
// its host (Module.vantorHost): keys in, screen bytes out, and the folder.
"use strict";

(() => {
  const $ = (id) => document.getElementById(id);
  const encoder = new TextEncoder();
  const decoder = new TextDecoder();
  const rosterPattern = /\.chr$/i;
  const gameFilePattern = /\.(chr|itm)$/i;

  // The page as one file (dist/vantor.html) carries what it would fetch from its server.
  const inlined = window.vantorInlined || null;
  const inlinedBytes = (name) => Uint8Array.from(atob(inlined[name]), (c) => c.charCodeAt(0));
  const fetchBytes = (name) => (inlined ? Promise.resolve(inlinedBytes(name))
    : fetch(name).then((r) => {
      if (!r.ok) throw new Error(`${name}: ${r.status} ${r.statusText}`);
      return r.arrayBuffer();
    }).then((b) => new Uint8Array(b)));
  if (inlined) {
    const readme = document.querySelector('#bar a[href="README.txt"]');
    readme.href = URL.createObjectURL(new Blob([inlinedBytes("README.txt")], { type: "text/plain;charset=utf-8" }));
  }

  // ---- the terminal -------------------------------------------------------------------

  // The PC's sixteen colours, in the order terminals number them.
  const pcColours = {
    black: "#000000", red: "#aa0000", green: "#00aa00", yellow: "#aa5500",
    blue: "#0000aa", magenta: "#aa00aa", cyan: "#00aaaa", white: "#aaaaaa",
    brightBlack: "#555555", brightRed: "#ff5555", brightGreen: "#55ff55",
    brightYellow: "#ffff55", brightBlue: "#5555ff", brightMagenta: "#ff55ff",
    brightCyan: "#55ffff", brightWhite: "#ffffff",
    background: "#000000", foreground: "#aaaaaa", cursor: "#aaaaaa", cursorAccent: "#000000",
  };
  // The biggest whole font size at which 80 x 25 cells fit the space under the bar as it
  // was at the zoom the page opened with: a first guess from the font's advance, then
  // scaled by the screen as xterm.js rendered it (a frame later) until it fits. Zooming
  // changes the window's size in CSS pixels and the pixel ratio together, so the space is
  // taken at the opening zoom (the CSS size times the zoom), and the font in CSS pixels
  // then grows with a zoom in and shrinks with a zoom out as any page's text does; what no
  // longer fits scrolls. Again whenever the window or the zoom changes. The terminal is
  // made at the first guess, so that it is not laid out twice before its first frame.
  const fontFamily = '"DejaVu Sans Mono", "Cascadia Mono", Consolas, Menlo, monospace';
  const openingRatio = window.devicePixelRatio || 1;
  const zoom = () => (window.devicePixelRatio || 1) / openingRatio;
  const nextFrame = () => new Promise((resolve) => requestAnimationFrame(() => resolve()));
  let cellWidth = 0; // of the font at 1 px: measured once, a zoom scales it with the rest
  function firstGuess() {
    if (!cellWidth) {
      const probe = document.createElement("span");
      probe.style.cssText = `position:absolute;visibility:hidden;white-space:pre;font:100px ${fontFamily}`;
      probe.textContent = "M".repeat(80);
      document.body.appendChild(probe);
      cellWidth = probe.getBoundingClientRect().width / 80 / 100;
      probe.remove();
    }
    const z = zoom(), box = $("screen");
    const area = { width: box.clientWidth * z, height: box.clientHeight * z };
    return { area, size: Math.floor(Math.min(area.width / (80 * cellWidth), area.height / (25 * 1.15))) };
  }
  const term = new Terminal({
    cols: 80, rows: 25, fontFamily, fontSize: Math.max(6, firstGuess().size), lineHeight: 1, letterSpacing: 0,
    fontWeightBold: "normal", theme: pcColours, cursorStyle: "underline", cursorBlink: true,
    scrollback: 0, allowProposedApi: false, drawBoldTextInBrightColors: false,
  });
  term.open($("screen"));

  let fitting = false, fitAgain = false;
  async function fitFont() {
    if (fitting) { fitAgain = true; return; }
    fitting = true;
    let { area, size } = firstGuess();
    const shown = term.element.querySelector(".xterm-screen");
    for (let tries = 0; tries < 6; tries++) {
      term.options.fontSize = Math.max(6, size);
      await nextFrame();
      await nextFrame();
      const r = shown.getBoundingClientRect();
      if (size <= 6 || (r.width <= area.width && r.height <= area.height)) break;
      size = Math.min(size - 1, Math.floor(size * Math.min(area.width / r.width, area.height / r.height)));
    }
    fitting = false;
    if (fitAgain) { fitAgain = false; fitFont(); }
  }
  // Its first call comes with the observer's first report, after the first layout.
  new ResizeObserver(() => fitFont()).observe($("screen"));
  window.addEventListener("resize", () => fitFont());

  // The right button is the editor's (Esc, as in a terminal), and Shift-F10 the title
  // screen: neither opens the browser's menu over the screen.
  term.element.addEventListener("contextmenu", (event) => event.preventDefault());

  // Keys the editor uses that the browser would otherwise act on itself (help, find,
  // reload, the menu bar, undo in the page), kept while the screen has the focus.
  const keptKeys = new Set(["F1", "F2", "F3", "F4", "F5", "F6", "F7", "F8", "F9", "F10", "F11", "F12"]);
  term.attachCustomKeyEventHandler((event) => {
    if (event.type === "keydown" && (keptKeys.has(event.key) || (event.altKey && !event.ctrlKey) ||
        (event.ctrlKey && /^[zy]$/i.test(event.key)))) {
      event.preventDefault();
    }
    return true;
  });

  // ---- the host the program calls -----------------------------------------------------

  const timing = { firstFrame: null, keyToFrame: [], lastKeyAt: null };
  const pieces = [];
  let waiting = null; // the program's wait for input: {resolve, timer}

  function wakeWaiter() {
    if (!waiting || pieces.length === 0) return;
    const w = waiting;
    waiting = null;
    clearTimeout(w.timer);
    w.resolve(pieces.shift());
  }

  term.onData((data) => {
    if (!editorRunning) return;
    timing.lastKeyAt = performance.now();
    pieces.push(encoder.encode(data));
    wakeWaiter();
  });

  function reasonOf(e) {
    switch (e && e.name) {
      case "NotFoundError": return "No such file or directory";
      case "TypeMismatchError": return "Is a directory";
      case "NotAllowedError": case "SecurityError": return "Permission denied";
      case "QuotaExceededError": return "No space left on device";
      case "NoModificationAllowedError": case "InvalidStateError": return "Device or resource busy";
      default: return String((e && e.message) || e || "I/O error");
    }
  }

  function download(name, bytes, type) {
    const url = URL.createObjectURL(new Blob([bytes], { type: type || "application/octet-stream" }));
    const a = document.createElement("a");
    a.href = url;
    a.download = name;
    document.body.appendChild(a);
    a.click();
    a.remove();
    setTimeout(() => URL.revokeObjectURL(url), 10000);
    if (window.vantorPage) window.vantorPage.downloads.push({ name, bytes: Array.from(bytes) });
  }

  // A folder the browser lets the page read and write: one the player picked, or the
  // Origin Private File System. createWritable writes a swap file and puts it in the
  // file's place on close, so a failed save leaves the old file whole.
  class HandleFolder {
    constructor(handle) { this.handle = handle; this.name = handle.name || "folder"; }
    async list() {
      const names = [];
      for await (const [name, entry] of this.handle.entries())
        if (entry.kind === "file" && gameFilePattern.test(name)) names.push(name);
      return names;
    }
    async read(name) {
      try {
        const file = await (await this.handle.getFileHandle(name)).getFile();
        return { bytes: new Uint8Array(await file.arrayBuffer()) };
      } catch (e) { return { error: reasonOf(e) }; }
    }
    async exists(name) {
      try { await this.handle.getFileHandle(name); return true; } catch (e) {
        if (e.name === "NotFoundError") return false;
        throw e;
      }
    }
    // how: 0 replaces a file that is there, 1 writes either way, 2 makes a new file.
    async write(name, bytes, how) {
      let writable = null;
      try {
        const there = await this.exists(name);
        if (how === 0 && !there) return "No such file or directory";
        if (how === 2 && there) return "File exists";
        const file = await this.handle.getFileHandle(name, { create: true });
        writable = await file.createWritable();
        await writable.write(bytes);
        await writable.close();
        return "";
      } catch (e) {
        if (writable) try { await writable.abort(); } catch (_) { /* gone already */ }
        return reasonOf(e);
      }
    }
    async identity(name) {
      try {
        const file = await (await this.handle.getFileHandle(name)).getFile();
        return { present: true, size: file.size, lastModified: file.lastModified };
      } catch (e) {
        return e.name === "NotFoundError" ? { present: false } : null;
      }
    }
  }

  // Files held by the page: the examples, or files opened where the browser gives no
  // folder. A save keeps the new bytes here and hands them to the player as a download
  // under the file's name.
  class MemoryFolder {
    constructor(name, files) { this.name = name; this.files = files; } // Map name -> {bytes, lastModified}
    async list() { return [...this.files.keys()]; }
    async read(name) {
      const f = this.files.get(name);
      return f ? { bytes: f.bytes } : { error: "No such file or directory" };
    }
    async write(name, bytes, how) {
      const there = this.files.has(name);
      if (how === 0 && !there) return "No such file or directory";
      if (how === 2 && there) return "File exists";
      this.files.set(name, { bytes, lastModified: Date.now() });
      if (!name.endsWith("~")) {
        download(name, bytes);
        savedAsDownload(name);
      }
      return "";
    }
    async identity(name) {
      const f = this.files.get(name);
      return f ? { present: true, size: f.bytes.length, lastModified: f.lastModified } : { present: false };
    }
  }

  // A save that went out as a download: said in full the first time, and the keyboard
  // given back to the screen, which a browser's downloads panel may have taken.
  let downloadExplained = false;
  function savedAsDownload(name) {
    if (!downloadExplained) {
      downloadExplained = true;
      status(`Saved as a download: put the downloaded ${name} in place of the one in your game folder ` +
        `(rename it if the browser called it ${name.replace(/(\.[^.]*)?$/, "(1)$1")}): the game reads only that one.`);
    } else {
      status(`Saved: ${name} downloaded again.`);
    }
    const back = () => { if (editorRunning) term.focus(); };
    window.addEventListener("focus", back, { once: true });
    setTimeout(back, 400);
    setTimeout(back, 1500);
  }

  const host = {
    folder: null,
    write(bytes) {
      const keyAt = timing.lastKeyAt;
      timing.lastKeyAt = null;
      timing.lastBytes = bytes; // for the bench's bare page, which writes the same
      term.write(bytes, () => {
        const now = performance.now();
        if (timing.firstFrame === null) { timing.firstFrame = now; timing.firstBytes = bytes; }
        else if (keyAt !== null) timing.keyToFrame.push(now - keyAt);
        if (focusAfterFrame) { focusAfterFrame = false; term.focus(); }
      });
    },
    // A flash of the screen's edge rather than a sound a page may not play unasked.
    beep() {
      const screen = $("screen");
      screen.classList.remove("bell");
      void screen.offsetWidth; // so that a second beep flashes again
      screen.classList.add("bell");
    },
    input(timeoutMs) {
      if (pieces.length > 0) return Promise.resolve(pieces.shift());
      if (timeoutMs === 0) return Promise.resolve(null);
      return new Promise((resolve) => {
        waiting = { resolve, timer: null };
        if (timeoutMs > 0) waiting.timer = setTimeout(() => { waiting = null; resolve(null); }, timeoutMs);
      });
    },
  };

  // ---- running the program ------------------------------------------------------------

  let editorRunning = false;
  let termWritten = false; // by an editor before
  // The keyboard goes to the screen with the editor's first frame: a focus lays the page
  // out, which would hold that frame back.
  let focusAfterFrame = false;
  let editor = null; // the running instance
  let rosterName = null;

  function status(text) {
    $("status").textContent = text;
    $("status").title = text; // the whole of a text the line cuts short
  }

  function setRunning(running) {
    editorRunning = running;
    document.body.classList.toggle("running", running);
    $("export-json").disabled = !running;
    $("import-json").disabled = !running;
    $("import-json-label").classList.toggle("disabled", !running);
  }

  // The program is compiled once, while the page loads, and each run of the command line
  // instantiates it afresh. A host that serves .wasm under another type gets it compiled
  // from its bytes instead.
  const compiled = inlined ? WebAssembly.compile(inlinedBytes("vantor.wasm"))
    : (window.vantorCompiled || WebAssembly.compileStreaming(fetch("vantor.wasm")))
      .catch(() => fetch("vantor.wasm").then((r) => r.arrayBuffer()).then((b) => WebAssembly.compile(b)));
  function instantiateWasm(imports, done) {
    compiled.then((module) => WebAssembly.instantiate(module, imports).then((instance) => done(instance, module)))
      .catch((e) => status(`The editor cannot start: ${e.message}`));
    return {};
  }

  // One run of the command line in an instance of its own. stdin: bytes for "-";
  // returns its exit status, standard output and standard error as bytes.
  async function runCommand(args, stdin) {
    const out = [], err = [];
    let input = stdin ? Array.from(stdin) : [];
    return new Promise((resolve) => {
      const options = {
        arguments: args, vantorHost: host, noExitRuntime: false, instantiateWasm,
        preRun: [() => options.FS.init(() => (input.length ? input.shift() : null),
          (c) => { if (c !== null) out.push(c & 255); }, (c) => { if (c !== null) err.push(c & 255); })],
        onExit: (code) => resolve({ code, out: new Uint8Array(out), err: decoder.decode(new Uint8Array(err)) }),
      };
      createVantor(options).catch((e) => resolve({ code: 1, out: new Uint8Array(), err: String(e) }));
    });
  }

  async function startEditor(folder, name) {
    host.folder = folder;
    rosterName = name;
    pieces.length = 0;
    setRunning(true);
    if (termWritten) term.reset(); // a fresh terminal has nothing to clear
    termWritten = true;
    focusAfterFrame = true;
    const args = [...($("backup").checked ? ["-b"] : []),
      ...($("contrast").checked ? ["--colours=contrast"] : []), name];
    status(`${folder.name}: ${name}`);
    const errors = [];
    const options = {
      arguments: args, vantorHost: host, instantiateWasm,
      print: (line) => errors.push(line), printErr: (line) => errors.push(line),
      onExit: (code) => {
        setRunning(false);
        editor = null;
        status(code === 0 ? "The editor has ended. Open a folder or the examples to start again."
                          : errors.join(" ") || `The editor ended with status ${code}.`);
      },
    };
    editor = await createVantor(options);
  }

  async function chooseRoster(names) {
    if (names.length <= 1) return names[0] || "ROSTER.CHR";
    const list = $("roster-names");
    list.textContent = "";
    for (const n of names.sort()) {
      const b = document.createElement("button");
      b.value = n;
      b.textContent = n;
      list.appendChild(b);
    }
    const dialog = $("choose-roster");
    return new Promise((resolve) => {
      dialog.onclose = () => resolve(dialog.returnValue || null);
      dialog.showModal();
    });
  }

  // Asked before any picker or permission prompt: one editor runs at a time.
  function mayOpen() {
    if (!editorRunning) return true;
    status("Quit the editor first (Alt-Q), then open another folder.");
    term.focus();
    return false;
  }

  async function openFolder(folder) {
    if (!mayOpen()) return;
    const rosters = (await folder.list()).filter((n) => rosterPattern.test(n));
    if (rosters.length === 0) {
      status(folder instanceof HandleFolder
        ? `${folder.name} holds no roster: pick the folder that holds ROSTER.CHR (with DOSBox, the one it mounts as C:).`
        : "No roster among those files: open ROSTER.CHR (and the game's *.ITM files) from the game folder.");
      return;
    }
    const name = await chooseRoster(rosters);
    if (!name) return;
    const id = folder instanceof HandleFolder ? await folderId(folder.handle) : null;
    if (id) await writeKept(folder, id, name);
    await startEditor(folder, name);
    runningFolderId = id;
  }

  // ---- remembering the folder (the handle keeps in IndexedDB; permission is asked anew)

  // An IndexedDB request's result, or its error thrown.
  const asked = (r) => new Promise((resolve, reject) => {
    r.onsuccess = () => resolve(r.result);
    r.onerror = () => reject(r.error);
  });
  function database() {
    return new Promise((resolve, reject) => {
      const r = indexedDB.open("vantor", 1);
      r.onupgradeneeded = () => r.result.createObjectStore("folders");
      r.onsuccess = () => resolve(r.result);
      r.onerror = () => reject(r.error);
    });
  }
  async function remember(handle) {
    try {
      const db = await database();
      db.transaction("folders", "readwrite").objectStore("folders").put(handle, "game");
    } catch (_) { /* a private window may refuse: the folder is then asked for each time */ }
  }
  async function remembered() {
    try {
      const db = await database();
      return (await asked(db.transaction("folders").objectStore("folders").get("game"))) || null;
    } catch (_) { return null; }
  }

  // ---- unsaved changes when the tab goes ------------------------------------------------
  // A closing tab cannot wait for a write into the folder, so the roster as edited is kept
  // in the page's local storage, which takes it at once. The next opening of the same
  // folder writes it beside the roster as NAME.save (NAME.save.1, ... when that is taken),
  // never over the roster, as the terminal edition does when its terminal closes; the
  // editor's start then names the file. Folders are told apart by their handles, which
  // IndexedDB keeps, so that another folder of the same name is never written into.

  const keptKey = "vantor.unsaved";
  const mostSaveFiles = 100;
  let runningFolderId = null; // of the folder the editor runs on, when it is one

  async function folderId(handle) {
    try {
      const db = await database();
      const store = (mode) => db.transaction("folders", mode).objectStore("folders");
      const ids = (await asked(store("readonly").getAllKeys())).filter((k) => String(k).startsWith("folder-"));
      for (const id of ids) {
        const known = await asked(store("readonly").get(id));
        if (known && (await known.isSameEntry(handle))) return id;
      }
      const id = `folder-${Date.now()}-${ids.length}`;
      await asked(store("readwrite").put(handle, id));
      return id;
    } catch (_) { return null; } // a private window may refuse: nothing is kept then
  }
  function keptChanges() {
    try { return JSON.parse(localStorage.getItem(keptKey) || "[]"); } catch (_) { return []; }
  }
  function keepChanges(list) {
    try {
      if (list.length) localStorage.setItem(keptKey, JSON.stringify(list));
      else localStorage.removeItem(keptKey);
      return true;
    } catch (_) { return false; } // storage full or refused
  }
  const isRunning = (k) => k.folder === runningFolderId && k.roster === rosterName;

  // As the tab goes (or the page is left): the bytes a save would write now.
  window.addEventListener("pagehide", () => {
    if (!editor || !runningFolderId || !editor._vantor_unsaved || !editor._vantor_unsaved()) return;
    const length = editor._malloc(4);
    const p = editor._vantor_unsaved_bytes(length);
    const n = editor.HEAP32[length >> 2];
    editor._free(length);
    if (!p) return;
    const bytes = editor.HEAPU8.slice(p, p + n);
    editor._free(p);
    let text = "";
    for (const b of bytes) text += String.fromCharCode(b);
    keepChanges([...keptChanges().filter((k) => !isRunning(k)),
      { folder: runningFolderId, roster: rosterName, bytes: btoa(text), at: Date.now() }]);
  });
  // A page the browser kept and shows again still runs its editor: what was kept is stale.
  window.addEventListener("pageshow", (event) => {
    if (event.persisted) keepChanges(keptChanges().filter((k) => !isRunning(k)));
  });

  // Before the editor starts on `name` in the folder: what an earlier tab kept of it goes
  // into the folder. What cannot be written stays kept for the next time.
  async function writeKept(folder, id, name) {
    const kept = keptChanges();
    const left = [];
    for (const k of kept) {
      if (k.folder !== id || k.roster !== name) { left.push(k); continue; }
      const bytes = Uint8Array.from(atob(k.bytes), (c) => c.charCodeAt(0));
      let written = false;
      for (let n = 0; n < mostSaveFiles && !written; n++) {
        const error = await folder.write(n ? `${name}.save.${n}` : `${name}.save`, bytes, 2);
        if (!error) written = true;
        else if (error !== "File exists") break;
      }
      if (!written) left.push(k);
    }
    if (left.length !== kept.length) keepChanges(left);
  }

  async function openHandle(handle) {
    if (!mayOpen()) return;
    const mode = { mode: "readwrite" };
    let allowed = true;
    try {
      allowed = !handle.queryPermission || (await handle.queryPermission(mode)) === "granted" ||
        (await handle.requestPermission(mode)) === "granted";
    } catch (_) { allowed = false; }
    if (!allowed) {
      status(`The browser was not allowed to edit ${handle.name}, so the editor cannot open it. ` +
        "Open it again and answer the browser's question with Edit files (or Allow).");
      return;
    }
    await openFolder(new HandleFolder(handle));
  }

  // The folder the next visit offers to reopen: the last one picked or dropped.
  function offerReopen(handle) {
    const b = $("reopen-folder");
    b.textContent = `Reopen ${handle.name}`;
    b.hidden = false;
    b.onclick = () => openHandle(handle);
  }
  async function openPicked(handle) {
    await remember(handle);
    offerReopen(handle);
    await openHandle(handle);
  }

  // ---- the buttons --------------------------------------------------------------------

  if (window.showDirectoryPicker) {
    $("open-folder").hidden = false;
    $("open-folder").onclick = async () => {
      if (!mayOpen()) return;
      let handle;
      try { handle = await window.showDirectoryPicker({ id: "vantor-game", mode: "readwrite" }); }
      catch (e) {
        if (e.name !== "AbortError") status(`That folder cannot be opened: ${e.message}`);
        return; // or the player cancelled
      }
      await openPicked(handle);
    };
    remembered().then((handle) => { if (handle && $("reopen-folder").hidden) offerReopen(handle); });
  } else {
    document.body.classList.add("files");
    $("open-files-label").hidden = false;
    // The file chooser opens from the label itself, so the check comes as it is clicked.
    $("open-files-label").addEventListener("click", (event) => { if (!mayOpen()) event.preventDefault(); });
    $("open-files").onchange = async (event) => {
      const files = [...event.target.files];
      event.target.value = "";
      await openFiles(files, "opened files");
    };
  }

  async function openFiles(list, name) {
    if (!mayOpen()) return;
    const files = new Map();
    for (const f of list)
      if (gameFilePattern.test(f.name))
        files.set(f.name, { bytes: new Uint8Array(await f.arrayBuffer()), lastModified: f.lastModified });
    await openFolder(new MemoryFolder(name, files));
  }

  // ---- drops: a folder opens as a picked one does, files as Open files opens them. The
  // page takes every drop, so that the browser never opens or downloads what was dropped.

  const screenArea = $("screen");
  for (const type of ["dragenter", "dragover"])
    window.addEventListener(type, (event) => {
      event.preventDefault();
      if (event.dataTransfer) event.dataTransfer.dropEffect = "copy";
      screenArea.classList.add("drop-target");
    });
  window.addEventListener("dragleave", (event) => {
    if (!event.relatedTarget) screenArea.classList.remove("drop-target");
  });
  window.addEventListener("drop", (event) => {
    event.preventDefault();
    screenArea.classList.remove("drop-target");
    const data = event.dataTransfer;
    if (!data) return;
    // The handles must be asked for while the drop event lasts.
    const items = [...(data.items || [])].filter((i) => i.kind === "file");
    const handles = items.map((i) => (i.getAsFileSystemHandle ? i.getAsFileSystemHandle() : null));
    const files = [...(data.files || [])];
    dropped(handles, files);
  });
  async function dropped(handlePromises, files) {
    if (!mayOpen()) return;
    const handles = (await Promise.all(handlePromises.map((p) => p && p.catch(() => null)))).filter(Boolean);
    const folder = handles.find((h) => h.kind === "directory");
    if (folder) { await openPicked(folder); return; }
    if (files.length) await openFiles(files, "dropped files");
  }

  async function examplesFolder() {
    const names = ["ROSTER.CHR", "WEAPONS.ITM", "ARMOUR.ITM"];
    // A link with #examples had them fetched as the page began (index.html), once.
    const early = window.vantorExamples;
    window.vantorExamples = null;
    const bodies = await ((early && early.catch(() => null)) || Promise.all(names.map((n) => fetchBytes(`examples/${n}`))));
    const files = new Map(names.map((n, i) => [n, { bytes: new Uint8Array(bodies[i]), lastModified: Date.now() }]));
    return new MemoryFolder("examples", files);
  }
  $("examples").onclick = async () => openFolder(await examplesFolder());

  $("export-json").onclick = async () => {
    const r = await runCommand(["--export", rosterName]);
    if (r.code !== 0) { status(r.err.trim()); return; }
    download(rosterName.replace(/\.chr$/i, "") + ".json", r.out, "application/json");
    status(`Exported ${rosterName} as it is on disk.`);
    term.focus();
  };
  // Into the running editor, as one change: Ctrl-Z takes it back, F2 saves it.
  $("import-json").onchange = async (event) => {
    const file = event.target.files[0];
    event.target.value = "";
    if (!file || !editor) return;
    const bytes = new Uint8Array(await file.arrayBuffer());
    const p = editor._malloc(bytes.length || 1);
    editor.HEAPU8.set(bytes, p);
    const answer = editor._vantor_import(p, bytes.length);
    editor._free(p);
    let end = answer;
    while (editor.HEAPU8[end]) end++;
    const said = decoder.decode(editor.HEAPU8.slice(answer, end)).trim();
    editor._free(answer);
    if (said === "busy") status("Import JSON works on the main screen: leave the sheet or the list with Esc, then import again.");
    else if (said) status(`${file.name} is not imported: ${said.split("\n").join("; ")}`);
    else status(`Imported ${file.name}: F2 saves it, Ctrl-Z takes it back.`);
    term.focus();
  };

  // The program's exit reaches the page as emscripten's ExitStatus thrown out of the wait
  // it returned from; onExit has told the page already.
  const isExit = (e) => e && e.name === "ExitStatus";
  window.addEventListener("unhandledrejection", (e) => { if (isExit(e.reason)) e.preventDefault(); });
  window.addEventListener("error", (e) => { if (isExit(e.error)) e.preventDefault(); });

  window.addEventListener("beforeunload", (event) => {
    if (editor && editor._vantor_unsaved && editor._vantor_unsaved()) {
      event.preventDefault();
      event.returnValue = "";
    }
  });

  // For the browser tests and the bench: the page's own state, and the folders they open.
  window.vantorPage = {
    term, timing, downloads: [],
    running: () => editorRunning,
    openHandle: (handle) => openFolder(new HandleFolder(handle)),
    openExamples: async () => openFolder(await examplesFolder()),
    remember,
    runCommand, HandleFolder,
    screenText: () => {
      const b = term.buffer.active, lines = [];
      for (let y = 0; y < term.rows; y++) lines.push(b.getLine(y).translateToString(false));
      return lines;
    },
  };
  // Offline after the first visit (vantor-sw.js), once the page has what it needs. A
  // page opened from a file has no worker.
  if ("serviceWorker" in navigator && /^https?:$/.test(location.protocol))
    // Asked for a new build at each visit: the browser alone may wait a day.
    window.addEventListener("load", () => navigator.serviceWorker.register("vantor-sw.js")
      .then((registration) => registration.update()).catch(() => {}));

  // A link to the page with #examples opens them at once.
  if (location.hash === "#examples") window.vantorPage.openExamples();
  else if (window.showDirectoryPicker) status("Open your game folder, drop it here, or try the examples.");
  else status("This browser opens files, not folders: Open files (ROSTER.CHR and the *.ITM files), or try the examples.");

  // ---- the key bar: where the only pointer is a finger, the keys the editor needs that a
  // touch keyboard lacks, sent as the keyboard sends them. It goes at the first of those
  // keys that comes from a real keyboard.
  const keySequences = { Escape: "\x1b", Enter: "\r", F1: "\x1bOP", F2: "\x1bOQ", F3: "\x1bOR",
    PageUp: "\x1b[5~", PageDown: "\x1b[6~", Insert: "\x1b[2~", Delete: "\x1b[3~", y: "y", n: "n" };
  const touchOnly = matchMedia("(pointer: coarse)").matches && !matchMedia("(any-pointer: fine)").matches;
  const keyBar = $("keys");
  keyBar.hidden = !touchOnly;
  for (const b of keyBar.querySelectorAll("button")) {
    // The screen keeps the focus, so that a touch keyboard stays where it is.
    b.addEventListener("pointerdown", (event) => event.preventDefault());
    b.addEventListener("click", () => {
      if (editorRunning) term.input(keySequences[b.dataset.key], true);
      term.focus();
    });
  }
  window.addEventListener("keydown", (event) => {
    if (!keyBar.hidden && event.isTrusted && /^(F\d+|Escape|Page(Up|Down)|Insert|Delete|Arrow\w+)$/.test(event.key))
      keyBar.hidden = true;
  }, { capture: true });
})();
