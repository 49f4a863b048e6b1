// The page's first script, run as soon as it has arrived and the document
// is read (deferred: the document is drawn without waiting for it). The buttons are
// disabled in the page and enabled here, and a press that comes before the
// page's module has run is kept for it (freijo.js answers the kept presses
// in their order): the page is usable before its modules and its number
// core have arrived.
//
// The page is drawn from its document alone: its styles are in it, and its
// text is drawn in the browser's own faces until the page's have arrived
// (font-display: swap), and from then on as before. Once
// the document and its picture are loaded and drawn, this script applies
// the faces' stylesheet (linked for print until then: fetched, but nothing
// waits for it), asks for the page's modules and the number core, and runs
// the page's module. Until then nothing else competes with what the page
// shows for a slow network. The modules are asked for here, not by
// preloads in the head, because their answers, arriving while the document
// is read, made Chromium break off reading it after the head and reach the
// button later. The attributes are those of the fetches they stand for, or
// the browser fetches twice. The number core is fetched here and its
// answer compiled by the page's module (window.freijoCoreFetch): WebKit
// does not hand a fetch's preload to the fetch that follows, and
// downloaded it twice. A failure is the module's to tell.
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
  const ahead = JSON.parse(script.dataset.ahead);
  const afterDrawn = () => {
    document.getElementById('Faces').media = 'all';
    for (const [rel, href, as, type] of ahead) {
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
    import('./freijo.js');
  };
  // The pictures decoded, then two frames: the first draws them, and a
  // timer set in the second's callback runs once that one is drawn, when
  // the first has long been shown. A hidden page draws no frame.
  const whenDrawn = async () => {
    await Promise.all([...document.images].map((image) => image.decode().catch(() => {})));
    if (document.hidden) setTimeout(afterDrawn);
    else requestAnimationFrame(() => requestAnimationFrame(() => setTimeout(afterDrawn)));
  };
  if (document.readyState === 'complete') whenDrawn();
  else addEventListener('load', whenDrawn, { once: true });
}
