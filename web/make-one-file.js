// The whole page as one HTML file a player downloads and opens from disk: the styles and
// scripts inlined, and the files the page fetches from its server (the wasm, the examples,
// the README and the licence) carried as base64 in window.vantorInlined, which the page
// reads in place of fetching them. No service worker or manifest: a file needs neither.
//   node make-one-file.js DIST OUT.html
"use strict";

const fs = require("fs");
const path = require("path");

const [dist, out] = process.argv.slice(2);
const read = (name) => fs.readFileSync(path.join(dist, name));
// Inside a <script> or <style>, only "</" could end the element early.
const inline = (text) => text.replace(/<\/(script|style)/gi, "<\\/$1");

const carried = ["vantor.wasm", "examples/ROSTER.CHR", "examples/WEAPONS.ITM", "examples/ARMOUR.ITM",
  "README.txt", "LICENSE.txt"];
const inlined = Object.fromEntries(carried.map((n) => [n, read(n).toString("base64")]));

let html = read("index.html").toString("utf8");
const replaceOnce = (pattern, by) => {
  if (!pattern.test(html)) throw new Error(`make-one-file: ${pattern} is not in index.html`);
  html = html.replace(pattern, () => by);
};
replaceOnce(/(<link rel="preload"[^>]*>\n)+/, "");
replaceOnce(/<link rel="manifest"[^>]*>\n/, "");
replaceOnce(/<script id="early-compile">[^]*?<\/script>\n/, "");
for (const css of ["xterm.css", "vantor.css"])
  replaceOnce(new RegExp(`<link rel="stylesheet" href="${css}">`), `<style>\n${inline(read(css).toString("utf8"))}</style>`);
replaceOnce(/<script src="xterm.js"><\/script>/,
  `<script>window.vantorInlined = ${JSON.stringify(inlined)};</script>\n` +
  `<script>\n${inline(read("xterm.js").toString("utf8"))}</script>`);
for (const js of ["vantor.js", "vantor-page.js"])
  replaceOnce(new RegExp(`<script src="${js}"></script>`), `<script>\n${inline(read(js).toString("utf8"))}</script>`);
fs.mkdirSync(path.dirname(out), { recursive: true });
fs.writeFileSync(out, html);
