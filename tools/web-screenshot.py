#!/usr/bin/env python3
"""Takes the web edition's picture for the README: the page in headless
Chromium with Brazilian settings at 100 %, the start result computed and the
first field focused with its text selected, as the desktop's picture shows
its window.

    /usr/bin/python3 tools/web-screenshot.py SITE OUT.png

SITE is a folder tools/build-web.sh wrote.
"""
import sys
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent.parent / 'tests' / 'web'))

from selenium.webdriver.common.by import By  # noqa: E402

from site_browser import Browser, SiteServer  # noqa: E402


def main():
    if len(sys.argv) != 3:
        print(__doc__, file=sys.stderr)
        return 2
    site, out = sys.argv[1], sys.argv[2]
    with SiteServer(site) as server, Browser('pt-BR', engine='chromium') as browser:
        driver = browser.driver
        driver.get(server.url)
        browser.wait_ready()
        browser.wait(lambda d: d.execute_script(
            'return document.fonts.status === "loaded" &&'
            ' document.querySelector("#Image1 img").complete'), 'the fonts and the picture')
        driver.find_element(By.ID, 'Button1').click()
        browser.wait(lambda d: d.find_element(By.ID, 'Edit5').get_property('value') != '',
                     'the result')
        driver.execute_script('const e = document.getElementById("Edit1"); e.focus(); e.select();')
        driver.find_element(By.ID, 'Form1').screenshot(out)
    print('wrote %s' % out)
    return 0


if __name__ == '__main__':
    sys.exit(main())
