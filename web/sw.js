// Keeps the whole site for visits without a network. The build writes the
// site's version (a digest of its files) and the list of its files into
// this script, so a new build is a new script: the browser installs it,
// which fetches the new files, and the old copy is dropped once it takes
// over.
const VERSION = '@VERSION@';
const FILES = [@FILES@];
const CACHE = `freijo-${VERSION}`;

self.addEventListener('install', (event) => {
  event.waitUntil((async () => {
    const cache = await caches.open(CACHE);
    // Past any HTTP cache, so the copy kept is this version's.
    await cache.addAll(FILES.map((file) => new Request(file, { cache: 'reload' })));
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

// The kept copy first; the network only for what the site does not hold.
self.addEventListener('fetch', (event) => {
  if (event.request.method !== 'GET') return;
  event.respondWith((async () => {
    const cache = await caches.open(CACHE);
    const kept = await cache.match(event.request, { ignoreSearch: true });
    return kept ?? fetch(event.request);
  })());
});
