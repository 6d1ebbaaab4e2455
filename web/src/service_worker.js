// The page's offline copy. The build writes the list of the page's own files
// and a hash of their contents into this worker (sw.js): a new build is a new
// worker, which fetches its files into a cache named by its hash and drops the
// caches of the builds before it. It answers only requests for those files,
// from its cache; it sends nothing anywhere and looks at no other request
// (the image never leaves the page: the page makes no request with it).
/* global __PAGE_FILES__, __PAGE_VERSION__ */
const files = __PAGE_FILES__;
const prefix = 'veldra-forge-page-';
const cacheName = prefix + __PAGE_VERSION__;
// the folder the page is served from: the worker lies beside index.html
const base = new URL('./', self.location.href);

// The page's file a request asks for, or null when it is not one of them.
function pageFile(request) {
  if (request.method !== 'GET') return null;
  const url = new URL(request.url);
  if (url.origin !== base.origin || !url.pathname.startsWith(base.pathname)) return null;
  const name = url.pathname.slice(base.pathname.length) || 'index.html';
  return files.includes(name) ? name : null;
}

self.addEventListener('install', (event) => {
  // fresh from the server, not from the browser's HTTP cache
  event.waitUntil(
    caches
      .open(cacheName)
      .then((cache) => cache.addAll(files.map((name) => new Request(new URL(name, base), { cache: 'reload' }))))
      .then(() => self.skipWaiting()),
  );
});

self.addEventListener('activate', (event) => {
  event.waitUntil(
    caches
      .keys()
      .then((names) => Promise.all(names.filter((n) => n.startsWith(prefix) && n !== cacheName).map((n) => caches.delete(n))))
      .then(() => self.clients.claim()),
  );
});

self.addEventListener('fetch', (event) => {
  const name = pageFile(event.request);
  if (!name) return;
  event.respondWith(
    caches
      .open(cacheName)
      .then((cache) => cache.match(new URL(name, base)))
      .then((cached) => cached ?? fetch(event.request)),
  );
});
