// Keeps the site for visits without a network. The build writes the site's
// version (a digest of its files) and the list of the files the page can
// show into this script, so a new build is a new script: the browser
// installs it, which fetches the new files, and the old copy is dropped
// once it takes over.
const VERSION = '@VERSION@';
const FILES = [@FILES@];
const CACHE = `freijo-${VERSION}`;

self.addEventListener('install', (event) => {
  event.waitUntil((async () => {
    const cache = await caches.open(CACHE);
    // Each file asked of the server, never taken from the HTTP cache
    // unasked, so the copy kept is this version's; a file the page has
    // just fetched is confirmed by the server (304) and not sent again.
    await cache.addAll(FILES.map((file) => new Request(file, { cache: 'no-cache' })));
    await self.skipWaiting();
  })());
});

self.addEventListener('activate', (event) => {
  event.waitUntil((async () => {
    for (const key of await caches.keys()) {
      if (key.startsWith('freijo-') && key !== CACHE) await caches.delete(key);
    }
    await self.clients.claim();
  })());
});

// The kept copy first; the network for what the copy does not hold. A
// licence of the fonts' folder fetched so is kept for the next time. A
// request the page makes of its own HTTP cache first (cache:
// 'force-cache', keep_faces.js) is the browser's to answer: this worker's
// fetch would not read the page's HTTP cache in WebKit.
const FONTS = new URL('fonts/', self.registration.scope).href;
self.addEventListener('fetch', (event) => {
  if (event.request.method !== 'GET' || event.request.cache === 'force-cache') return;
  event.respondWith((async () => {
    const cache = await caches.open(CACHE);
    const kept = await cache.match(event.request, { ignoreSearch: true });
    if (kept) return kept;
    const response = await fetch(event.request);
    if (response.ok && event.request.url.startsWith(FONTS) &&
        !event.request.url.endsWith('.woff2')) {
      event.waitUntil(cache.put(event.request, response.clone()));
    }
    return response;
  })());
});

// A face's part the page has drawn with, read from the page's HTTP cache
// (keep_faces.js), kept in this version's copy.
self.addEventListener('message', (event) => {
  const { keep, body } = event.data ?? {};
  if (typeof keep !== 'string' || !keep.startsWith(FONTS) || !keep.endsWith('.woff2') ||
      !(body instanceof Blob)) return;
  event.waitUntil((async () => {
    const cache = await caches.open(CACHE);
    if (!(await cache.match(keep))) await cache.put(keep, new Response(body));
  })());
});
