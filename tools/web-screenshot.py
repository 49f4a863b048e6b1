#!/usr/bin/env python3
"""Takes the web edition's picture for the README: the page in headless
Chromium with Brazilian settings at 100 %, the start result computed and the
first field focused with its text selected, as the desktop's picture shows
its window.

    /usr/bin/python3 tools/web-screenshot.py [--phone] SITE OUT.png

SITE is a folder tools/build-web.sh wrote. --phone takes the first screen
of a phone held upright instead (390 by 844 CSS pixels at two device pixels
each, touch input): the page's one-column layout, the start result
computed.
"""
import sys
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent.parent / 'tests' / 'web'))

from selenium.webdriver.common.by import By  # noqa: E402

from site_browser import Browser, SiteServer  # noqa: E402


def main():
    args = sys.argv[1:]
    phone = args[:1] == ['--phone']
    if phone:
        args = args[1:]
    if len(args) != 2:
        print(__doc__, file=sys.stderr)
        return 2
    site, out = args
    with SiteServer(site) as server, Browser('pt-BR', engine='chromium') as browser:
        driver = browser.driver
        if phone:
            driver.execute_cdp_cmd('Emulation.setDeviceMetricsOverride', {
                'width': 390, 'height': 844, 'deviceScaleFactor': 2, 'mobile': True})
            driver.execute_cdp_cmd('Emulation.setTouchEmulationEnabled', {
                'enabled': True, 'maxTouchPoints': 5})
        driver.get(server.url)
        browser.wait_ready()
        browser.wait(lambda d: d.execute_script(
            'return document.fonts.status === "loaded" &&'
            ' document.querySelector("#Image1 img").complete'), 'the fonts and the picture')
        driver.find_element(By.ID, 'Button1').click()
        browser.wait(lambda d: d.find_element(By.ID, 'Edit5').get_property('value') != '',
                     'the result')
        if phone:
            driver.execute_script('document.activeElement.blur(); scrollTo(0, 0);')
            driver.save_screenshot(out)
        else:
            driver.execute_script(
                'const e = document.getElementById("Edit1"); e.focus(); e.select();')
            driver.find_element(By.ID, 'Form1').screenshot(out)
    print('wrote %s' % out)
    return 0


if __name__ == '__main__':
    sys.exit(main())
