// Tobrella's service worker: after one visit the game starts with the network off. The
// program and the loading screen's files are cached when the worker installs; the big pack of
// the other files is cached as it is fetched (by the page itself on the first visit, page.js),
// and every request is answered from the cache first.
const VERSION = '__TOBRELLA_VERSION__';
const CACHE = 'tobrella-' + VERSION;
const PROGRAM = ['./', 'index.html', 'page.js', 'tobrella.js', 'tobrella.wasm', 'files.json', 'manifest.webmanifest',
  'assets/Web_Icon_192.png', 'assets/Web_Icon_512.png', 'files-start.bin'];

self.addEventListener('install', (event) => {
  event.waitUntil(caches.open(CACHE).then((cache) => cache.addAll(PROGRAM)).then(() => self.skipWaiting()));
});

self.addEventListener('activate', (event) => {
  event.waitUntil(caches.keys()
    .then((names) => Promise.all(names.filter((n) => n.startsWith('tobrella-') && n !== CACHE).map((n) => caches.delete(n))))
    .then(() => self.clients.claim()));
});

self.addEventListener('fetch', (event) => {
  const request = event.request;
  if (request.method !== 'GET' || new URL(request.url).origin !== self.location.origin) return;
  event.respondWith(caches.open(CACHE).then((cache) =>
    cache.match(request, { ignoreSearch: true }).then((hit) => hit || fetch(request).then((response) => {
      if (response.ok && response.type === 'basic') cache.put(request, response.clone());
      return response;
    }))));
});
