// The page's service worker: after the first visit the page and its files come from the
// cache, so that the editor opens without the server and without a network. `make web`
// writes the build line below from the hash of the site's files: a new build is a new
// worker, which the browser fetches on the next visit, installs with the new files, and
// puts in the old one's place.
"use strict";

const build = "unbuilt";
const cacheName = `vantor-${build}`;
const files = ["./", "index.html", "vantor.css", "vantor-page.js", "vantor.js", "vantor.wasm",
  "xterm.js", "xterm.css", "vantor.webmanifest", "vantor-icon.svg", "vantor-icon-192.png",
  "vantor-icon-512.png", "README.txt", "LICENSE.txt",
  "examples/ROSTER.CHR", "examples/WEAPONS.ITM", "examples/ARMOUR.ITM"];

self.addEventListener("install", (event) => {
  event.waitUntil(caches.open(cacheName)
    .then((cache) => cache.addAll(files.map((f) => new Request(f, { cache: "reload" }))))
    .then(() => self.skipWaiting()));
});

self.addEventListener("activate", (event) => {
  event.waitUntil(caches.keys()
    .then((names) => Promise.all(names.filter((n) => n.startsWith("vantor-") && n !== cacheName)
      .map((n) => caches.delete(n))))
    .then(() => self.clients.claim()));
});

// The files of this build from its cache; anything else (or a file the cache lost) from
// the network.
self.addEventListener("fetch", (event) => {
  const request = event.request;
  if (request.method !== "GET" || new URL(request.url).origin !== self.location.origin) return;
  event.respondWith(caches.open(cacheName)
    .then((cache) => cache.match(request, { ignoreSearch: true }))
    .then((hit) => hit || fetch(request)));
});
