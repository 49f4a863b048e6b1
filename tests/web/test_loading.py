"""What a visit fetches: what the page asks for ahead, each once; the
faces' parts, each when it is needed; the bytes of a first visit."""
import re

from site_browser import SiteServer, first_visit


# What the module needs is asked for by the page itself once the page is
# drawn, and each is fetched once: a preload whose attributes differ from
# the fetch it stands for is fetched a second time, and the number core,
# fetched by the page rather than preloaded, is not fetched again by the
# module. So is each first part of the two faces the window draws in.
def test_fetched_ahead_once(page):
    # The modules, asked for by early.js.
    faces = ('DejaVuSans-Bold.woff2', 'LiberationSerif-Bold.woff2')
    ahead = {'freijo-core.js': 'modulepreload', 'shell.js': 'modulepreload'}
    fetches = page.browser.wait(lambda d: d.execute_script(
        'if (document.readyState !== "complete" || document.fonts.status !== "loaded")'
        '  return null;'
        'const fetches = {};'
        'for (const e of performance.getEntriesByType("resource")) {'
        '  const name = e.name.split("/").pop(); fetches[name] = (fetches[name] ?? 0) + 1; }'
        'return fetches;'), 'the page loaded')
    links = page.driver.execute_script(
        'return [...document.head.querySelectorAll("link[rel$=preload]")]'
        '.map(l => [l.href.split("/").pop(), l.rel])')
    assert dict(links) == ahead
    fetched = list(ahead) + ['freijo-core.wasm']
    assert {name: fetches.get(name, 0) for name in fetched} == {name: 1 for name in fetched}
    # The faces: fetched once, or taken from the browser's memory (Firefox
    # lists no fetch for a face an earlier page loaded).
    for name in faces:
        assert fetches.get(name, 0) <= 1, fetches
    # The faces, the modules and the core are asked for only once the page
    # and its picture have loaded: nothing competes with what the page
    # shows first.
    loaded, starts = page.driver.execute_script(
        'return [performance.getEntriesByType("navigation")[0].loadEventStart,'
        ' performance.getEntriesByType("resource")'
        '  .map((e) => [e.name.split("/").pop(), e.startTime])];')
    asked = [(name, start) for name, start in starts
             if name in faces or name in fetched or name == 'freijo.js']
    assert len(asked) >= len(fetched) + 1, starts
    for name, start in asked:
        assert start >= loaded, name


# The start fetches the first part of each face it draws, as WOFF2, and no
# further part; a character typed beyond a first part brings the part that
# holds it, and the error box brings its own face.
def test_face_parts(page, open_browser):
    # The faces the page has loaded, by file: document.fonts holds one face
    # for each @font-face rule of faces.css, in its order. In a browser
    # of its own: one that has drawn a face for an earlier page marks it
    # loaded at once (Chromium) or takes it from its memory without a fetch
    # (Firefox), whether this page needs it or not.
    files = re.findall(r'url\("fonts/([^"]+)"\)',
                       (page.site / 'faces.css').read_text(encoding='utf-8'))
    browser = open_browser(page.language)
    driver = browser.driver
    driver.get(page.server.url)
    browser.wait_ready()

    def faces(*needed):
        def loaded(d):
            statuses = d.execute_script(
                'return document.fonts.status === "loaded" &&'
                ' [...document.fonts].map((f) => f.status)')
            if not statuses:
                return None
            assert len(statuses) == len(files), statuses
            names = sorted(f for f, status in zip(files, statuses) if status == 'loaded')
            return names if all(n in names for n in needed) else None
        return browser.wait(loaded, 'the faces %s' % ', '.join(needed))

    first = faces('LiberationSerif-Bold.woff2', 'DejaVuSans-Bold.woff2')
    assert [n for n in first if not re.fullmatch(r'[\w-]+\.woff2', n)] == [], first
    driver.execute_script('document.getElementById("Edit1").value = "1\u00f1"')
    assert [n for n in faces('LiberationSerif-Bold.latin.woff2') if '.' in n[:-6]] == \
        ['LiberationSerif-Bold.latin.woff2']
    assert driver.execute_script(
        'return document.fonts.check("700 13px \\"Freijo Serif\\"", "1\u00f1")')
    driver.execute_script('document.getElementById("Edit1").value = "0";'
                          'document.getElementById("Button1").click()')
    browser.wait(lambda d: d.execute_script(
        'return document.getElementById("ErrorBox").open'), 'the error box')
    assert 'DejaVuSans.woff2' in faces('DejaVuSans.woff2')


# A first visit moves at most 100 kB for the page, as the server sends them
# (headers included, no compression): the page drawn in its faces with its
# picture, its scripts, the number core and the service worker's script.
# The worker's copy for visits without a network comes after, and asks
# again only with the server's leave (a file the page has just fetched comes
# back as 304, not sent again). Every face fetched is WOFF2, and only the
# first parts are.
FIRST_VISIT_BUDGET = 100_000


def test_first_visit_bytes(open_browser, site):
    with SiteServer(site) as server:
        browser = open_browser('pt-BR')
        driver = browser.driver
        driver.get(server.url)
        browser.wait_ready()
        browser.wait(lambda d: d.execute_script(
            'return document.fonts.status === "loaded" &&'
            ' document.querySelector("#Image1 img").complete &&'
            ' navigator.serviceWorker.controller !== null'),
            'the page drawn and kept by its service worker')
        page, copy = first_visit(server.sent())
    listing = 'page: %s; copy: %s' % tuple(
        ', '.join('%s %d' % answer for answer in answers) for answers in (page, copy))
    assert sum(n for _, n in page) <= FIRST_VISIT_BUDGET, listing
    assert '/sw.js' in [path for path, _ in page], listing
    # What the page fetched is not sent twice: asked again with cache:
    # 'no-cache', it comes back as a 304. (WebKit's service worker has an
    # HTTP cache of its own, and asks for everything afresh.)
    if browser.engine != 'webkit':
        fetched = {path for path, _ in page}
        again = [(path, n) for path, n in copy if path in fetched and n > 1000]
        assert again == [], listing
    # Each face the page asked for (by its rule) came
    # once.
    paths = [path for path, _ in page]
    assert [path for path in set(paths) if paths.count(path) > 1] == [], listing
    faces = sorted({path for path, _ in page + copy if path.endswith('.woff2')})
    assert [path for path, _ in page + copy if path.startswith('/fonts/') and
            not path.endswith('.woff2')] == [], listing
    assert faces, listing
    for path in faces:
        assert (site / path.lstrip('/')).read_bytes()[:4] == b'wOF2', path
        assert not re.search(r'\.(latin|more)\.woff2$', path), path
