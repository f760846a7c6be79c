// The page's scripts and styles as the site serves them, each into DIR under its own name:
// a script through terser (local names shortened, dead code and white space gone), a style
// sheet without its comments and runs of white space. A licence's comment stays in both.
// The page's own names that other scripts reach (createVantor, window.vantorPage) are
// global or properties, which terser leaves as they are.
//   node minify.js DIR FILE...
"use strict";

const fs = require("fs");
const path = require("path");
const { minify } = require("terser");

const licence = /copyright|licen[cs]e/i;

function minifyCss(text) {
  const kept = [];
  return text
    .replace(/\/\*[^]*?\*\//g, (comment) => (licence.test(comment) ? `\0${kept.push(comment) - 1}\0` : ""))
    .replace(/[ \t\r\n]+/g, " ")
    // Only around these is a space never meaningful (around ":" it is: "a :hover").
    .replace(/ ?([{};,>]) ?/g, "$1")
    .replace(/;}/g, "}")
    .trim()
    .replace(/\0(\d+)\0 ?/g, (_, n) => `${kept[n]}\n`) + "\n";
}

(async () => {
  const [dir, ...files] = process.argv.slice(2);
  for (const file of files) {
    const text = fs.readFileSync(file, "utf8");
    let out;
    if (file.endsWith(".css")) {
      out = minifyCss(text);
    } else {
      const result = await minify(text, {
        ecma: 2020, compress: { passes: 2 }, mangle: true,
        format: { comments: (_, comment) => licence.test(comment.value) },
      });
      out = result.code + "\n";
    }
    fs.writeFileSync(path.join(dir, path.basename(file)), out);
  }
})().catch((e) => { console.error(`minify: ${e.message}`); process.exit(1); });
