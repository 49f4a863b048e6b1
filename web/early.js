// The page's first script, run as soon as the window's controls are parsed
// (a classic script, so the parser runs it right there). The buttons are
// disabled in the page and enabled here, and a press that comes before the
// page's module has run is kept for it (freijo.js answers the kept presses
// in their order): the page is usable before its modules and its number
// core have arrived.
//
// It then asks for what the module will ask for. Preloads in the head start
// the same fetches a few milliseconds sooner, but their answers, arriving
// while the document is read, made Chromium break off reading it after the
// head and reach the button 15 to 25 ms later. (The module itself is found
// in the head by the browser's look-ahead, which does not hold the reading
// up; so are the faces the window draws, whose preloads are in the head
// because on a slow network they would otherwise wait for the stylesheet.)
// The attributes are those of the fetches they stand for, or the browser
// fetches twice. The number core is fetched here and its answer compiled
// by the page's module (window.freijoCoreFetch): WebKit does not hand a
// fetch's preload to the fetch that follows, and downloaded it twice. A
// failure is the module's to tell.
{
  const script = document.currentScript;
  const early = (window.freijoEarlyPresses ??= { taken: false, presses: [] });
  for (const id of script.dataset.buttons.split(' ')) {
    const button = document.getElementById(id);
    button.addEventListener('click', () => {
      if (!early.taken) early.presses.push(id);
    });
    button.disabled = false;
  }
  performance.mark('freijo-interactive');
  for (const [rel, href, as, type] of JSON.parse(script.dataset.ahead)) {
    const link = document.createElement('link');
    link.rel = rel;
    link.href = href;
    if (as) {
      link.as = as;
      link.type = type;
      link.crossOrigin = 'anonymous';
    }
    document.head.append(link);
  }
  window.freijoCoreFetch = fetch('freijo-core.wasm');
  window.freijoCoreFetch.catch(() => {});
}
