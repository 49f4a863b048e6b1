#!/usr/bin/env python3
"""How soon the web edition is ready to use, against a bare page holding one
label, one field and one button, in the same headless Chromium and the same
run; and how large the site is.

    bench/web_start.py SITE [RUNS]

The page is ready when its fields hold their texts and the button is
enabled: the moment the page marks ("freijo-interactive", from the start of
the navigation), right after the button is parsed. The page's module and its
number core may still be on their way then; a press before they arrive is
answered when they have, and the moment the core has arrived
("freijo-core-arrived") is printed beside. The bare page is ready when its
document is loaded (DOMContentLoaded has ended). Both are served by the same
local server and visited in turn, RUNS times each (default 15):
  first visit  every cache and the service worker cleared before each visit;
  again        a repeat visit, the site kept by its service worker.
On a phone's profile (Lighthouse's mobile one: "slow 4G", 150 ms round
trip, 1.6 Mbit/s down, 750 kbit/s up; the CPU 4x slower; a 412 x 823 screen
at 1.75 device pixels a CSS pixel, with touch), first visits RUNS / 3 times
each (at least 3), timed until the page is drawn: the button enabled, every
face it asked for and its picture loaded, and its first paint made (the
bare page: loaded and painted), in two rows:
  mobile           the site served over HTTP/2 and TLS through a modelled
                   link (tests/web/phone_link.py): a new connection's
                   set-up (the name's look-up, TCP's and TLS's handshakes),
                   a round trip for each request, TCP's slow start and the
                   bandwidth shared between the answers under way. This is
                   the row the goal is for. Under it, what the last visit
                   of the page fetched when, and documents of 10, 50 and
                   100 kB over the same link beside the round trips
                   Lighthouse's simulation counts for them and the time
                   their bytes take at the full rate, a look at the model;
  mobile, DevTools the same pages with Chromium's own throttling, which
                   holds each request 150 ms and caps the rates but knows
                   no connection and no slow start.
Prints the medians and their ratio (the goal is at most 1.5; on the phone's
profile, over the modelled link, 1.6), the same for the first contentful
paint of each page and for the moment it is usable (ready and painted, the
later of the two: a button is pressed once it is seen), the bytes of a first
visit as the server sent them (headers included, no compression: the page's
own, the goal at most 100 kB, against the bare page's, and the service
worker's copy for visits without a network, which follows), and the site's
size without the fonts, the WebAssembly module's, and both as gzip would
send them. Figures only: nothing here passes or fails. Needs the package
set web-bench of tools/packages.sh.
"""
import gzip
import statistics
import sys
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent.parent / 'tests' / 'web'))

from h2_site_server import H2SiteServer  # noqa: E402
from phone_link import PhoneLink  # noqa: E402
from site_browser import Browser, SiteServer, first_visit  # noqa: E402

BARE = ('<!DOCTYPE html><html lang="pt-BR"><head><meta charset="utf-8">'
        '<meta name="viewport" content="width=device-width, initial-scale=1">'
        '<title>bare</title></head><body><label for="f">Distância entre apoios em cm</label>'
        '<input id="f" type="text" value="63,00"><button type="button">Calcular a Carga</button>'
        '</body></html>')

READY = {
    'page': ('return performance.getEntriesByName("freijo-interactive")[0]?.startTime ?? null'),
    'bare': ('const n = performance.getEntriesByType("navigation")[0];'
             'return n && n.domContentLoadedEventEnd > 0 ? n.domContentLoadedEventEnd : null'),
}


CORE = 'return performance.getEntriesByName("freijo-core-arrived")[0]?.startTime ?? null'

# The first paint with content: when the page can be seen, for a reading
# beside the readiness (a button that works is pressed once it is seen).
PAINT = ('return performance.getEntriesByName("first-contentful-paint")[0]?.startTime'
         ' ?? null')


# Drawn: ready, painted, and every face and picture the page asked for
# arrived (their fetches ended); null until then.
DRAWN = ('const ready = arguments[0] === "page"'
         ' ? performance.getEntriesByName("freijo-interactive")[0]?.startTime'
         ' : performance.getEntriesByType("navigation")[0]?.domContentLoadedEventEnd;'
         'const paint = performance.getEntriesByName("first-contentful-paint")[0]?.startTime;'
         'if (!ready || !paint || document.fonts.status !== "loaded" ||'
         ' [...document.images].some((i) => !i.complete)) return null;'
         'const ends = performance.getEntriesByType("resource")'
         ' .filter((e) => /\\.(woff2?|ttf|png|jpg)$/.test(e.name)).map((e) => e.responseEnd);'
         'return Math.max(ready, paint, ...ends);')

# DevTools' own throttling: each request held 150 ms, the bytes capped at
# the profile's rates; no connection set-up, no slow start.
DEVTOOLS_NETWORK = {'offline': False, 'latency': 150, 'downloadThroughput': 1.6e6 / 8,
                    'uploadThroughput': 750e3 / 8}
# The phone's screen in Lighthouse's mobile profile (a Moto G Power), with
# touch: the page's touch layout.
PHONE_SCREEN = {'width': 412, 'height': 823, 'deviceScaleFactor': 1.75, 'mobile': True}
NO_NETWORK_THROTTLING = {'offline': False, 'latency': 0, 'downloadThroughput': -1,
                         'uploadThroughput': -1}

# What a visit fetched, when: [name, start, first byte, last byte] in ms.
TIMELINE = ('const n = performance.getEntriesByType("navigation")[0];'
            'return [[n.name, n.startTime, n.responseStart, n.responseEnd]].concat('
            'performance.getEntriesByType("resource").map((e) =>'
            ' [e.name, e.startTime, e.responseStart, e.responseEnd]));')

# Documents of these sizes, for a look at the link model against the
# count of round trips it implies.
CHECK_SIZES = (10_000, 50_000, 100_000)


def clear(browser, url):
    origin = url.split('/', 3)
    browser.driver.execute_cdp_cmd('Storage.clearDataForOrigin', {
        'origin': origin[0] + '//' + origin[2], 'storageTypes': 'all'})
    browser.driver.execute_cdp_cmd('Network.clearBrowserCache', {})


def drawn(browser, url, kind, link=None):
    """Milliseconds from the navigation until a first visit is drawn."""
    browser.driver.get('about:blank')
    clear(browser, url)
    if link is not None:
        link.reset()
    browser.driver.get(url)
    return browser.wait(lambda d: d.execute_script(DRAWN, kind), 'the %s drawn' % kind)


def mobile(browser, label, page, bare, runs, link=None):
    """The drawn row under the phone's profile: over the modelled link
    (`link`, the server's), or with DevTools' per-request throttling."""
    driver = browser.driver
    driver.execute_cdp_cmd('Network.emulateNetworkConditions',
                           NO_NETWORK_THROTTLING if link else DEVTOOLS_NETWORK)
    driver.execute_cdp_cmd('Emulation.setCPUThrottlingRate', {'rate': 4})
    driver.execute_cdp_cmd('Emulation.setDeviceMetricsOverride', PHONE_SCREEN)
    driver.execute_cdp_cmd('Emulation.setTouchEmulationEnabled', {'enabled': True})
    try:
        times = {'page': [], 'bare': []}
        for _ in range(runs):
            for kind, url in (('bare', bare), ('page', page)):
                times[kind].append(drawn(browser, url, kind, link))
        timeline = driver.execute_script(TIMELINE)
    finally:
        driver.execute_cdp_cmd('Emulation.setCPUThrottlingRate', {'rate': 1})
        driver.execute_cdp_cmd('Emulation.clearDeviceMetricsOverride', {})
        driver.execute_cdp_cmd('Emulation.setTouchEmulationEnabled', {'enabled': False})
        driver.execute_cdp_cmd('Network.emulateNetworkConditions', NO_NETWORK_THROTTLING)
    p, b = statistics.median(times['page']), statistics.median(times['bare'])
    print('%-16s %12.1f %12.1f %7.2f   (drawn; page %.1f to %.1f, bare %.1f to %.1f)'
          % (label, p, b, p / b, min(times['page']), max(times['page']),
             min(times['bare']), max(times['bare'])))
    return timeline


def print_timeline(timeline):
    print('   the last visit of the page over the link (ms: asked, first byte, last byte):')
    origin = timeline[0][0].rsplit('/', 1)[0] + '/'
    for name, start, first, last in sorted(timeline, key=lambda e: e[1]):
        print('     %-34s %7.0f %7.0f %7.0f' % (name.replace(origin, '/'), start, first, last))


def round_trip_count(link, size):
    """When a cold request's answer of `size` bytes is whole, by counting
    round trips as Lighthouse's simulation does: the set-up, one for the
    request, the first window with the first byte, then a window each
    round trip, doubling up to the link's bandwidth-delay product."""
    from phone_link import INITIAL_WINDOW, SEGMENT
    t, window, left = link.set_up_time() + link.rtt, INITIAL_WINDOW, size - INITIAL_WINDOW * SEGMENT
    while left > 0:
        window = min(2 * window, int(link.down * link.rtt) // SEGMENT)
        left -= window * SEGMENT
        t += link.rtt
    return t * 1000


def check_link(browser, server, link):
    """Documents of CHECK_SIZES over the link: when each was whole in the
    browser, beside the round-trip count and the time at the link's full
    rate after the set-up and the request's round trip (the CPU not
    slowed). The link's own time lies between them and the count plus the
    time the last window takes through the link, which the count leaves
    out."""
    figures = []
    for size in CHECK_SIZES:
        url = server.url + 'check-%d.html' % size
        ends = []
        for _ in range(3):
            browser.driver.get('about:blank')
            clear(browser, url)
            link.reset()
            browser.driver.get(url)
            ends.append(browser.wait(lambda d: d.execute_script(
                'const n = performance.getEntriesByType("navigation")[0];'
                'return n && n.responseEnd > 0 ? n.responseEnd : null'), 'the document'))
        full_rate = (link.set_up_time() + link.rtt + size / link.down) * 1000
        figures.append('%d kB %.0f ms (counted %.0f, at the full rate %.0f)' % (
            size // 1000, statistics.median(ends), round_trip_count(link, size), full_rate))
    print('   the link model: a document of ' + ', '.join(figures))


def check_page(size):
    """A document `size` bytes long, most of it a comment."""
    head = '<!DOCTYPE html><html lang="pt-BR"><head><meta charset="utf-8"><title>check</title>'
    tail = '</head><body><p>check</p></body></html>'
    return head + '<!--' + 'x' * (size - len(head) - len(tail) - 7) + '-->' + tail


def first_visit_bytes(browser, server, page, bare):
    """The bytes of a first visit of each page, as the server sent them."""
    figures = {}
    for kind, url in (('page', page), ('bare', bare)):
        browser.driver.get('about:blank')
        clear(browser, url)
        server.sent(reset=True)
        browser.driver.get(url)
        browser.wait(lambda d: d.execute_script(DRAWN, kind), 'the %s drawn' % kind)
        if kind == 'page':
            browser.wait(lambda d: d.execute_script(
                'return navigator.serviceWorker.controller !== null'), 'the service worker')
        figures[kind] = first_visit(server.sent(reset=True))
    own, copy = (sum(n for _, n in answers) for answers in figures['page'])
    bare_bytes = sum(n for _, n in figures['bare'][0])
    print('first visit: the page %d bytes in %d answers (the bare page %d, %.1f x), then the'
          ' service worker\'s copy %d bytes in %d answers; %d in all'
          % (own, len(figures['page'][0]), bare_bytes, own / bare_bytes, copy,
             len(figures['page'][1]), own + copy))
    print('   the page: ' + ', '.join('%s %d' % a for a in figures['page'][0]))


def visit(browser, url, kind, cold):
    driver = browser.driver
    driver.get('about:blank')
    if cold:
        clear(browser, url)
    driver.get(url)
    ready = browser.wait(lambda d: d.execute_script(READY[kind]), 'the %s to be ready' % kind)
    paint = browser.wait(lambda d: d.execute_script(PAINT), 'the %s to be painted' % kind)
    if kind == 'bare':
        return ready, paint, None
    return ready, paint, browser.wait(lambda d: d.execute_script(CORE), 'the core to arrive')


def sizes(site):
    site = Path(site)
    files = [f for f in site.rglob('*') if f.is_file() and 'fonts' not in f.relative_to(site).parts]
    raw = sum(f.stat().st_size for f in files)
    packed = sum(len(gzip.compress(f.read_bytes(), 9)) for f in files)
    wasm = site / 'freijo-core.wasm'
    fonts = sum(f.stat().st_size for f in (site / 'fonts').iterdir())
    return raw, packed, wasm.stat().st_size, len(gzip.compress(wasm.read_bytes(), 9)), fonts


def main():
    if not 2 <= len(sys.argv) <= 3:
        print(__doc__, file=sys.stderr)
        return 2
    site = sys.argv[1]
    runs = int(sys.argv[2]) if len(sys.argv) > 2 else 15
    extra = {'/bare.html': BARE, **{'/check-%d.html' % n: check_page(n) for n in CHECK_SIZES}}
    link = PhoneLink()
    with SiteServer(site, extra) as server, Browser('pt-BR', engine='chromium') as browser:
        browser.driver.execute_cdp_cmd('Network.enable', {})
        page, bare = server.url, server.url + 'bare.html'
        version = browser.driver.capabilities.get('browserVersion', '?')
        print('headless Chromium %s, %d visits of each page per row' % (version, runs))
        print('%-16s %12s %12s %7s' % ('', 'page (ms)', 'bare (ms)', 'ratio'))
        for label, cold in (('first visit', True), ('again', False)):
            times = {'page': [], 'bare': []}
            paints = {'page': [], 'bare': []}
            usable = {'page': [], 'bare': []}
            core = []
            if not cold:
                # The service worker in control before the repeat visits.
                visit(browser, page, 'page', False)
                browser.wait(lambda d: d.execute_script(
                    'return navigator.serviceWorker.controller !== null'), 'the service worker')
            for _ in range(runs):
                for kind, url in (('page', page), ('bare', bare)):
                    ready, paint, arrived = visit(browser, url, kind, cold)
                    times[kind].append(ready)
                    paints[kind].append(paint)
                    usable[kind].append(max(ready, paint))
                    if arrived is not None:
                        core.append(arrived)
            p, b = statistics.median(times['page']), statistics.median(times['bare'])
            c = statistics.median(core)
            print('%-16s %12.1f %12.1f %7.2f   (page %.1f to %.1f, bare %.1f to %.1f;'
                  ' the core arrived at %.1f ms, %.2f x the bare page)'
                  % (label, p, b, p / b, min(times['page']), max(times['page']),
                     min(times['bare']), max(times['bare']), c, c / b))
            fp, fb = statistics.median(paints['page']), statistics.median(paints['bare'])
            print('%-16s %12.1f %12.1f %7.2f   (first contentful paint)'
                  % ('', fp, fb, fp / fb))
            up, ub = statistics.median(usable['page']), statistics.median(usable['bare'])
            print('%-16s %12.1f %12.1f %7.2f   (usable: ready and painted, the later of the two)'
                  % ('', up, ub, up / ub))
        slow = max(3, runs // 3)
        # The modelled link's server: HTTP/2 over TLS, its certificate its own.
        browser.driver.execute_cdp_cmd('Security.setIgnoreCertificateErrors', {'ignore': True})
        with H2SiteServer(site, extra, link) as far:
            timeline = mobile(browser, 'mobile', far.url, far.url + 'bare.html', slow, link)
            mobile(browser, 'mobile, DevTools', page, bare, slow)
            print_timeline(timeline)
            check_link(browser, far, link)
        link.close()
        first_visit_bytes(browser, server, page, bare)
    raw, packed, wasm, wasm_packed, fonts = sizes(site)
    print('site without the fonts: %d bytes (%d gzipped); freijo-core.wasm: %d bytes '
          '(%d gzipped); the fonts: %d bytes' % (raw, packed, wasm, wasm_packed, fonts))
    return 0


if __name__ == '__main__':
    sys.exit(main())
