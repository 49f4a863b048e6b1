"""The window drawn from the layout: each control where the layout puts
it, at its stored size, and the light look kept under a dark theme."""


# The controls stand where the layout puts them, at their stored sizes;
# labels take their captions' sizes, which with the served faces are the
# stored ones to within a pixel or two. WebKitGTK lays text out with each
# glyph's advance fitted to whole pixels (hinted, whatever the page's
# text-rendering or the fontconfig settings), where the other engines use
# the design advances the page spaces the letters by: its labels may be off
# by up to half a pixel a character.
def test_layout(page, controls):
    page.driver.execute_script('return document.fonts.ready')
    page.browser.wait(lambda d: d.execute_script(
        'return document.fonts.status === "loaded"'), 'the fonts')
    origin = page.driver.execute_script(
        'const r = document.getElementById("Form1").getBoundingClientRect();'
        'return [r.left, r.top]')
    wrong = []
    for name, c in controls.items():
        p = c['properties']
        left, top, width, height = page.driver.execute_script(
            'const r = document.getElementById(arguments[0]).getBoundingClientRect();'
            'return [r.left, r.top, r.width, r.height]', name)
        tolerance = 3 if c['class'] == 'TLabel' else 0.01
        across = tolerance
        if c['class'] == 'TLabel' and page.engine == 'webkit':
            across = max(tolerance, 0.5 * len(p['Caption']))
        for what, got, stored, delta in (('left', left - origin[0], p['Left'], 0.01),
                                         ('top', top - origin[1], p['Top'], 0.01),
                                         ('width', width, p['Width'], across),
                                         ('height', height, p['Height'], tolerance)):
            if abs(got - stored) > delta:
                wrong.append('%s: %s %g, stored %g (±%g)' % (name, what, got, stored, delta))
        if c['class'] == 'TLabel':
            text = page.control(name).get_property('textContent')
            if text != p['Caption']:
                wrong.append('%s: caption %r, stored %r' % (name, text, p['Caption']))
    assert wrong == []


# A dark theme changes nothing: the page keeps its light colours. Chromium's
# is emulated on this browser; the others are started dark.
def test_dark_theme(page, open_browser):
    def colours(driver):
        return driver.execute_script(
            'return ["Form1", "Edit1", "Label1", "Button1"].map((n) => {'
            ' const s = getComputedStyle(document.getElementById(n));'
            ' return [s.color, s.backgroundColor, s.backgroundImage]; })')
    light = colours(page.driver)
    assert light[0][1] == 'rgb(239, 239, 239)'
    assert light[1][:2] == ['rgb(0, 0, 0)', 'rgb(255, 255, 255)']
    dark_media = 'return matchMedia("(prefers-color-scheme: dark)").matches'
    if not page.has_devtools():
        browser = open_browser(page.language, dark=True)
        browser.driver.get(page.server.url)
        browser.wait_ready()
        assert browser.driver.execute_script(dark_media)
        assert colours(browser.driver) == light
        return
    page.driver.execute_cdp_cmd('Emulation.setEmulatedMedia', {
        'features': [{'name': 'prefers-color-scheme', 'value': 'dark'}]})
    try:
        assert page.driver.execute_script(dark_media)
        assert colours(page.driver) == light
    finally:
        page.driver.execute_cdp_cmd('Emulation.setEmulatedMedia', {'features': []})
