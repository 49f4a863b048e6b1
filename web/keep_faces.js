// The faces' parts the page has drawn with, handed to the service worker to
// keep for visits without a network. Only the first part of each face is
// kept when the worker is installed; a further part (fetched once a text
// needs one of its characters) is kept once the page has used it, so a
// phone downloads no part it never needs.
//
// The page does this, not the worker's fetch handler: WebKit's worker does
// not see the page's font fetches. Each part is asked of the page's own
// HTTP cache first (cache: 'force-cache', which the worker leaves to the
// browser: WebKit's worker has an HTTP cache of its own), so a part the
// page has just downloaded is not downloaded again where the browser keeps
// an HTTP cache.
const FONTS = new URL('fonts/', import.meta.url).href;

export function keepFaceParts() {
  const asked = new Set();
  const keep = async (url) => {
    if (asked.has(url)) return;
    asked.add(url);
    // Once the worker is active its copy holds the first parts.
    const { active } = await navigator.serviceWorker.ready;
    if (await caches.match(url)) return;
    const response = await fetch(url, { cache: 'force-cache' });
    if (!response.ok) return;
    active?.postMessage({ keep: url, body: await response.blob() });
  };
  // Every face the page has fetched so far, and each one after, as its
  // download ends.
  new PerformanceObserver((list) => {
    for (const entry of list.getEntries()) {
      if (entry.name.startsWith(FONTS) && entry.name.endsWith('.woff2')) {
        keep(entry.name).catch(() => {});
      }
    }
  }).observe({ type: 'resource', buffered: true });
}
