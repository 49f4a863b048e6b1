"""The page kept for visits without a network: the reload with the server
gone, and what makes it installable."""
import re
import urllib.request

import pytest
from selenium.webdriver.common.by import By

from site_browser import SiteServer


# After the first visit the page works with the server gone: opened again,
# it is served by its service worker and still computes, in its faces, the
# box's included. A face's further part the page drew with online was kept
# too (by the page: WebKit's worker does not see font fetches), without
# being downloaded again, and the parts it never needed were not downloaded
# at all.
def test_reload_with_server_gone(open_browser, site, layout):
    with SiteServer(site) as server:
        browser = open_browser('pt-BR')
        driver = browser.driver
        driver.get(server.url)
        browser.wait_ready()
        browser.wait(lambda d: d.execute_script(
            'return navigator.serviceWorker.controller !== null'),
            'the service worker to control the page')
        driver.execute_script('document.getElementById("Edit2").value = "\u00f1"')
        browser.wait(lambda d: d.execute_async_script(
            'const done = arguments[arguments.length - 1];'
            'caches.match("fonts/LiberationSerif-Bold.latin.woff2")'
            '.then((r) => done(r !== undefined), () => done(false));'),
            "the serif face's further part kept")
        # Kept from the page's HTTP cache, not downloaded again. (The
        # MiniBrowser WebKitWebDriver runs reads no HTTP cache for a page's
        # fetch: there the page's copy is a second download.)
        further = [path for path, _ in server.sent()
                   if re.search(r'\.(latin|more)\.woff2$', path)]
        assert further == ['/fonts/LiberationSerif-Bold.latin.woff2'] * \
            (2 if browser.engine == 'webkit' else 1)
        server.stop()
        with pytest.raises(OSError):
            urllib.request.urlopen(server.url, timeout=2)
        driver.get(server.url)
        browser.wait_ready()
        driver.find_element(By.ID, 'Button1').click()
        browser.wait(lambda d: d.find_element(By.ID, 'Edit5').get_property('value') ==
                     '70,77 kgf', 'the result offline')
        assert driver.title == layout['properties']['Caption']
        # The fonts and the picture come from the kept copy too.
        assert driver.execute_script(
            'return document.querySelector("#Image1 img").naturalWidth > 0')
        browser.wait(lambda d: d.execute_script(
            'return document.fonts.status === "loaded" &&'
            ' document.fonts.check("700 15px \\"Freijo Serif\\"")'), 'the fonts offline')
        driver.execute_script('document.getElementById("Edit1").value = "x";'
                              'document.getElementById("Edit2").value = "\u00f1";'
                              'document.getElementById("Button1").click()')
        statuses = browser.wait(lambda d: d.execute_script(
            'return document.getElementById("ErrorBox").open &&'
            ' document.fonts.status === "loaded" &&'
            ' [...document.fonts].map((f) => [f.family, f.status])'), 'the box offline')
        assert 'error' not in [status for _, status in statuses], statuses
        assert sum(status == 'loaded' for _, status in statuses) == 4, statuses


# Installable: the manifest names the window's caption and carries the icon,
# and Chromium finds nothing that keeps the page from being installed (the
# others have no such report).
def test_manifest(page, layout):
    manifest = page.driver.execute_async_script(
        'const done = arguments[arguments.length - 1];'
        'fetch(document.querySelector("link[rel=manifest]").href)'
        '.then((r) => r.json()).then(done, (e) => done(String(e)));')
    assert manifest['name'] == layout['properties']['Caption']
    assert '256x256' in [icon['sizes'] for icon in manifest['icons']]


def test_installable(page):
    # The installability report comes from Chromium's DevTools protocol,
    # which the other engines lack.
    if not page.has_devtools():
        pytest.skip("needs Chromium's DevTools protocol")
    assert page.driver.execute_cdp_cmd('Page.getInstallabilityErrors', {}) == \
        {'installabilityErrors': []}
