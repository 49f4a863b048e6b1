#!/usr/bin/env python3
"""The web edition in a browser engine (WEB_ENGINE, browser_engines.py),
driven through WebDriver, with Brazilian and US language settings: the
window drawn from the layout, the start result, the exact model's cases and
errors through the page, the error box, keys and tab order, the keypad the
fields ask for, accessible names and the status region, an axe-core audit,
the light look under a dark theme, a long paste, the touch layout on phones
upright and sideways, the faces' parts, the page's Content-Security-Policy
with nothing blocked, the bytes of a first visit, a language Intl refuses,
and the offline reload with the server gone.

    browser_test.py SITE AXE_JS [unittest arguments]

SITE is a folder tools/build-web.sh wrote; AXE_JS is axe-core's axe.min.js.
"""
import json
import random
import re
import sys
import threading
import unittest
import urllib.request
from pathlib import Path

from selenium.common.exceptions import TimeoutException
from selenium.webdriver.common.action_chains import ActionChains
from selenium.webdriver.common.actions import interaction
from selenium.webdriver.common.actions.action_builder import ActionBuilder
from selenium.webdriver.common.actions.pointer_input import PointerInput
from selenium.webdriver.common.by import By
from selenium.webdriver.common.keys import Keys

HERE = Path(__file__).resolve().parent
sys.path.insert(0, str(HERE.parent / 'model'))

from check_conversions import random_text  # noqa: E402
from model import breaking_load  # noqa: E402
from site_browser import Browser, SiteServer, first_visit  # noqa: E402

ROOT = HERE.parent.parent
LAYOUT = json.loads((ROOT / 'resources' / 'tform1.layout').read_text(encoding='utf-8'))
CONTROLS = {c['object']: c for c in LAYOUT['controls']}
SITE = None
AXE = None


def with_full_stop(message):
    # The error box's rule, on the UTF-8 bytes as the desktop applies it.
    data = message.encode('utf-8')
    return message + '.' if data and data[-1] > 0x2E else message


def expected_for(fields, separator):
    """('result', text) or ('error', message with its full stop)."""
    outcome = breaking_load(fields, separator)
    kind, _, message = outcome.partition(' ')
    if kind in ('EConvertError', 'EZeroDivide', 'EInvalidOp', 'EOverflow'):
        return 'error', with_full_stop(message)
    return 'result', outcome


class PageCase:
    """The tests for one language setting: one browser and one server for
    the class; each test loads the page afresh."""
    language = None
    separator = None

    @classmethod
    def setUpClass(cls):
        cls.server = SiteServer(SITE).__enter__()
        cls.browser = Browser(cls.language).__enter__()
        cls.driver = cls.browser.driver

    @classmethod
    def tearDownClass(cls):
        cls.browser.__exit__(None, None, None)
        cls.server.__exit__(None, None, None)

    def setUp(self):
        self.driver.get(self.server.url)
        self.browser.wait_ready()

    def need_devtools(self):
        # The installability report comes from Chromium's DevTools
        # protocol, which the other engines lack.
        if not hasattr(self.driver, 'execute_cdp_cmd'):
            self.skipTest("needs Chromium's DevTools protocol")

    def control(self, name):
        return self.driver.find_element(By.ID, name)

    def value(self, name):
        return self.control(name).get_property('value')

    def focused(self):
        return self.driver.execute_script('return document.activeElement.id')

    def box_open(self):
        return self.driver.execute_script('return document.getElementById("ErrorBox").open')

    def wait_box(self, open_):
        self.browser.wait(lambda d: self.box_open() == open_,
                          'the error box to be %s' % ('open' if open_ else 'closed'))

    def set_fields(self, fields):
        self.driver.execute_script(
            'for (const [i, v] of arguments[0].entries())'
            ' document.getElementById("Edit" + (i + 1)).value = v;', fields)

    def press(self, *keys):
        ActionChains(self.driver).send_keys(*keys).perform()

    def calculate(self):
        """Clicks the button; returns ('result', Edit5) or ('error', message),
        the box closed again with its OK button."""
        marker = '\u2063pending'
        self.driver.execute_script('document.getElementById("Edit5").value = arguments[0]',
                                   marker)
        self.control('Button1').click()
        self.browser.wait(lambda d: self.box_open() or self.value('Edit5') != marker,
                          'a result or an error box')
        if not self.box_open():
            return 'result', self.value('Edit5')
        message = self.control('ErrorText').text
        self.assertEqual(self.value('Edit5'), marker, 'an error must leave Edit5 as it was')
        self.control('ErrorBox').find_element(By.TAG_NAME, 'button').click()
        self.wait_box(False)
        return 'error', message

    # The start: the window's caption as the page's title, the first field
    # focused with its text selected, the result empty; the start texts
    # give 70,77 kgf with a comma and are refused with a full stop.
    def test_start(self):
        self.assertEqual(self.driver.title, LAYOUT['properties']['Caption'])
        self.assertEqual(self.driver.execute_script('return navigator.languages[0]'),
                         self.language)
        self.assertEqual(self.focused(), 'Edit1')
        self.assertEqual(self.driver.execute_script(
            'const e = document.activeElement; return [e.selectionStart, e.selectionEnd]'),
            [0, len('63,00')])
        for name in ('Edit1', 'Edit2', 'Edit3', 'Edit4', 'Edit5'):
            self.assertEqual(self.value(name), CONTROLS[name]['properties']['Text'])
        self.assertEqual(self.control('Button1').text, CONTROLS['Button1']['properties']['Caption'])
        self.assertEqual(self.calculate(), expected_for(['63,00', '1,90', '1,90', '975,00'],
                                                        self.separator))

    # What the module needs is asked for by the page itself once the page
    # is drawn, and each is fetched once: a preload whose attributes differ
    # from the fetch it stands for is fetched a second time, and the number
    # core, fetched by the page rather than preloaded, is not fetched again
    # by the module. So is each first part of the two faces the window
    # draws in.
    def test_fetched_ahead_once(self):
        # The modules, asked for by early.js.
        faces = ('DejaVuSans-Bold.woff2', 'LiberationSerif-Bold.woff2')
        ahead = {'freijo-core.js': 'modulepreload', 'shell.js': 'modulepreload'}
        fetches = self.browser.wait(lambda d: d.execute_script(
            'if (document.readyState !== "complete" || document.fonts.status !== "loaded")'
            '  return null;'
            'const fetches = {};'
            'for (const e of performance.getEntriesByType("resource")) {'
            '  const name = e.name.split("/").pop(); fetches[name] = (fetches[name] ?? 0) + 1; }'
            'return fetches;'), 'the page loaded')
        links = self.driver.execute_script(
            'return [...document.head.querySelectorAll("link[rel$=preload]")]'
            '.map(l => [l.href.split("/").pop(), l.rel])')
        self.assertEqual(dict(links), ahead)
        fetched = list(ahead) + ['freijo-core.wasm']
        self.assertEqual({name: fetches.get(name, 0) for name in fetched},
                         {name: 1 for name in fetched})
        # The faces: fetched once, or taken from the browser's memory
        # (Firefox lists no fetch for a face an earlier page loaded).
        for name in faces:
            self.assertLessEqual(fetches.get(name, 0), 1, fetches)
        # The faces, the modules and the core are asked for only once the
        # page and its picture have loaded: nothing competes with what the
        # page shows first.
        loaded, starts = self.driver.execute_script(
            'return [performance.getEntriesByType("navigation")[0].loadEventStart,'
            ' performance.getEntriesByType("resource")'
            '  .map((e) => [e.name.split("/").pop(), e.startTime])];')
        asked = [(name, start) for name, start in starts
                 if name in faces or name in fetched or name == 'freijo.js']
        self.assertGreaterEqual(len(asked), len(fetched) + 1, starts)
        for name, start in asked:
            self.assertGreaterEqual(start, loaded, name)

    # The controls stand where the layout puts them, at their stored sizes;
    # labels take their captions' sizes, which with the served faces are
    # the stored ones to within a pixel or two. WebKitGTK lays text out with
    # each glyph's advance fitted to whole pixels (hinted, whatever the
    # page's text-rendering or the fontconfig settings), where the other
    # engines use the design advances the page spaces the letters by: its
    # labels may be off by up to half a pixel a character.
    def test_layout(self):
        self.driver.execute_script('return document.fonts.ready')
        self.browser.wait(lambda d: d.execute_script(
            'return document.fonts.status === "loaded"'), 'the fonts')
        origin = self.driver.execute_script(
            'const r = document.getElementById("Form1").getBoundingClientRect();'
            'return [r.left, r.top]')
        for name, c in CONTROLS.items():
            p = c['properties']
            with self.subTest(control=name):
                left, top, width, height = self.driver.execute_script(
                    'const r = document.getElementById(arguments[0]).getBoundingClientRect();'
                    'return [r.left, r.top, r.width, r.height]', name)
                self.assertAlmostEqual(left - origin[0], p['Left'], delta=0.01)
                self.assertAlmostEqual(top - origin[1], p['Top'], delta=0.01)
                tolerance = 3 if c['class'] == 'TLabel' else 0.01
                across = tolerance
                if c['class'] == 'TLabel' and self.browser.engine == 'webkit':
                    across = max(tolerance, 0.5 * len(p['Caption']))
                self.assertAlmostEqual(width, p['Width'], delta=across)
                self.assertAlmostEqual(height, p['Height'], delta=tolerance)
                if c['class'] == 'TLabel':
                    self.assertEqual(self.control(name).get_property('textContent'),
                                     p['Caption'])

    # The exact model's cases through the page: start texts, reference
    # strengths, zeros, signs, refusals, the edges of binary64 and random
    # texts, typed with this language's separator or the other one.
    def test_model_cases(self):
        rnd = random.Random(20261216)
        pool = ['63,00', '1,90', '975,00', '1120', '0', '-0', '-63', 'abc', '1E400',
                '1E300', '1E10', '1E-320', '1E-400', '2E-308', '', ' 1,5 ', 'ãé']
        cases = [['63,00', '1,90', '1,90', '1120'], ['63,00', '1,90', '1,90', '1400'],
                 ['0', '1,90', '1,90', '975,00'], ['0', '0', '1,90', '975,00'],
                 ['63,00', '0', '1,90', '975,00'], ['-63', '1,90', '1,90', '975,00'],
                 ['abc', 'xyz', '1,90', '975,00'], ['1E400', '1,90', '1,90', '975,00'],
                 ['63', '1E10', '1E10', '1E300'], ['1E-320', '1,90', '1,90', '975,00']]
        cases += [[rnd.choice(pool + [random_text(rnd)]) for _ in range(4)] for _ in range(30)]
        for fields in cases:
            if self.separator != ',':
                fields = [f.replace(',', self.separator) if rnd.random() < 0.8 else f
                          for f in fields]
            with self.subTest(fields=fields):
                self.set_fields(fields)
                self.assertEqual(self.calculate(), expected_for(fields, self.separator))

    # An error: the modal box with the message and its full stop, the OK
    # button focused; the window does not react while it is up, Edit5 keeps
    # the last result, and closing it gives the focus back.
    def test_error_box(self):
        self.set_fields(['4', '1', '1', '6'])
        self.assertEqual(self.calculate(), ('result', '1%s00 kgf' % self.separator))
        self.set_fields(['0', '1', '1', '6'])
        self.control('Button1').click()
        self.wait_box(True)
        self.assertEqual(self.control('ErrorText').text, 'Floating point division by zero.')
        self.assertEqual(self.control('ErrorCaption').text, 'freijo')
        self.assertTrue(self.driver.execute_script(
            'return document.getElementById("ErrorBox").matches(":modal")'))
        self.assertEqual(self.driver.execute_script('return document.activeElement.textContent'),
                         'OK')
        self.assertEqual(self.driver.switch_to.active_element.accessible_name, 'OK')
        # Modal: what lies under the box is inert.
        self.assertTrue(self.driver.execute_script(
            'const b = document.getElementById("Button1").getBoundingClientRect();'
            'const hit = document.elementFromPoint(b.left + 5, b.top + 5);'
            'return hit === null || hit.id !== "Button1"'))
        self.assertEqual(self.value('Edit5'), '1%s00 kgf' % self.separator)
        self.press(Keys.ENTER)
        self.wait_box(False)
        self.assertEqual(self.focused(), 'Button1')
        self.assertEqual(self.value('Edit5'), '1%s00 kgf' % self.separator)
        # A refusal that ends in a quotation mark gets no full stop of its
        # own beyond the message's.
        self.set_fields(['x', '1', '1', '6'])
        self.assertEqual(self.calculate(),
                         ('error', "'x' is not a valid floating point value."))

    # Tab follows the layout's TabOrder and wraps; Shift+Tab goes back;
    # Enter in a field runs nothing; Enter and Space on the focused button
    # run the command; the arrows move on from the button; a field reached
    # by Tab has its text selected.
    def test_keys_and_tab_order(self):
        order = [name for name, _ in sorted(
            ((n, c['properties']['TabOrder']) for n, c in CONTROLS.items()
             if 'TabOrder' in c['properties']), key=lambda item: item[1])]
        self.assertEqual(self.focused(), order[0])
        for name in order[1:] + order[:1]:
            self.press(Keys.TAB)
            self.assertEqual(self.focused(), name)
        ActionChains(self.driver).key_down(Keys.SHIFT).send_keys(Keys.TAB).key_up(
            Keys.SHIFT).perform()
        self.assertEqual(self.focused(), order[-1])
        self.press(Keys.TAB)
        self.press(Keys.TAB)
        self.assertEqual(self.focused(), 'Edit2')
        # A caption takes no click: the focus stays.
        self.control('Label11').click()
        self.assertEqual(self.focused(), 'Edit2')
        self.assertEqual(self.driver.execute_script(
            'const e = document.activeElement; return [e.selectionStart, e.selectionEnd]'),
            [0, len(self.value('Edit2'))])

        self.set_fields(['4', '1', '1', '6'])
        self.driver.execute_script('document.getElementById("Edit5").value = "typed"')
        self.press(Keys.ENTER)
        self.assertEqual(self.value('Edit5'), 'typed')
        self.assertFalse(self.box_open())
        self.press(Keys.TAB, Keys.TAB, Keys.TAB, Keys.TAB)
        self.assertEqual(self.focused(), 'Button1')
        self.press(Keys.ENTER)
        self.browser.wait(lambda d: self.value('Edit5') == '1%s00 kgf' % self.separator,
                          'Enter on the button to compute')
        self.set_fields(['4', '2', '1', '6'])
        self.assertEqual(self.focused(), 'Button1')
        self.press(Keys.SPACE)
        self.browser.wait(lambda d: self.value('Edit5') == '2%s00 kgf' % self.separator,
                          'Space on the button to compute')
        self.press(Keys.ESCAPE)
        self.assertEqual(self.value('Edit5'), '2%s00 kgf' % self.separator)

        self.press(Keys.ARROW_LEFT)
        self.assertEqual(self.focused(), 'Edit5')
        self.assertEqual(self.driver.execute_script(
            'const e = document.activeElement; return [e.selectionStart, e.selectionEnd]'),
            [0, len(self.value('Edit5'))])
        self.press(Keys.TAB, Keys.ARROW_DOWN)
        self.assertEqual(self.focused(), 'Edit1')

    # The four entry fields ask a phone for its decimal keypad (which has the
    # reader's separator), label its Enter key "done" (Enter in a field runs
    # nothing, as tested above) and take no correction, capitals or spelling
    # marks; the result field asks for no keypad.
    def test_entry_fields_keypad(self):
        wanted = {'inputmode': 'decimal', 'enterkeyhint': 'done', 'autocorrect': 'off',
                  'autocapitalize': 'none', 'spellcheck': 'false', 'autocomplete': 'off'}
        read = ('const e = document.getElementById(arguments[0]);'
                'return [Object.fromEntries(arguments[1].map((a) => [a, e.getAttribute(a)])),'
                ' e.inputMode, "enterKeyHint" in e ? e.enterKeyHint : null, e.spellcheck]')
        for name in ('Edit1', 'Edit2', 'Edit3', 'Edit4'):
            with self.subTest(field=name):
                attributes, mode, hint, spellcheck = self.driver.execute_script(
                    read, name, list(wanted))
                self.assertEqual(attributes, wanted)
                # As the browser reads them (an unknown value reads as '').
                # WebKitGTK has no enterKeyHint: the attribute is there for
                # the engines that read it (Safari on a phone does).
                self.assertEqual([mode, 'done' if hint is None else hint, spellcheck], ['decimal', 'done', False])
        attributes, mode, _, _ = self.driver.execute_script(read, 'Edit5', list(wanted))
        self.assertEqual(mode, '')
        self.assertEqual(attributes['autocorrect'], 'off')

    # The start fetches the first part of each face it draws, as WOFF2, and
    # no further part; a character typed beyond a first part brings the part
    # that holds it, and the error box brings its own face.
    def test_face_parts(self):
        # The faces the page has loaded, by file: document.fonts holds one
        # face for each @font-face rule of faces.css, in its order. In
        # a browser of its own: one that has drawn a face for an earlier
        # page marks it loaded at once (Chromium) or takes it from its
        # memory without a fetch (Firefox), whether this page needs it or
        # not.
        files = re.findall(r'url\("fonts/([^"]+)"\)',
                           (SITE / 'faces.css').read_text(encoding='utf-8'))
        with Browser(self.language) as browser:
            driver = browser.driver
            driver.get(self.server.url)
            browser.wait_ready()

            def faces(*needed):
                def loaded(d):
                    statuses = d.execute_script(
                        'return document.fonts.status === "loaded" &&'
                        ' [...document.fonts].map((f) => f.status)')
                    if not statuses:
                        return None
                    self.assertEqual(len(statuses), len(files), statuses)
                    names = sorted(f for f, status in zip(files, statuses)
                                   if status == 'loaded')
                    return names if all(n in names for n in needed) else None
                return browser.wait(loaded, 'the faces %s' % ', '.join(needed))

            first = faces('LiberationSerif-Bold.woff2', 'DejaVuSans-Bold.woff2')
            self.assertEqual([n for n in first if not re.fullmatch(r'[\w-]+\.woff2', n)], [],
                             first)
            driver.execute_script('document.getElementById("Edit1").value = "1\u00f1"')
            self.assertEqual([n for n in faces('LiberationSerif-Bold.latin.woff2')
                              if '.' in n[:-6]], ['LiberationSerif-Bold.latin.woff2'])
            self.assertTrue(driver.execute_script(
                'return document.fonts.check("700 13px \\"Freijo Serif\\"", "1\u00f1")'))
            driver.execute_script('document.getElementById("Edit1").value = "0";'
                                  'document.getElementById("Button1").click()')
            browser.wait(lambda d: d.execute_script(
                'return document.getElementById("ErrorBox").open'), 'the error box')
            self.assertIn('DejaVuSans.woff2', faces('DejaVuSans.woff2'))

    # Each field is named by its caption, the button by its own, the picture
    # by its description; a result is put in the status region.
    def test_accessible_names(self):
        for c in LAYOUT['controls']:
            target = c['properties'].get('FocusControl')
            if target:
                self.assertEqual(self.control(target).accessible_name, c['properties']['Caption'])
        self.assertEqual(self.control('Button1').accessible_name,
                         CONTROLS['Button1']['properties']['Caption'])
        self.assertEqual(self.driver.find_element(By.CSS_SELECTOR, '#Image1 img').accessible_name,
                         CONTROLS['Image1']['properties']['AccessibleName'])
        self.assertEqual(self.control('Status').aria_role, 'status')
        self.set_fields(['4', '1', '1', '6'])
        self.calculate()
        self.browser.wait(lambda d: self.control('Status').get_property('textContent').endswith(
            '1%s00 kgf' % self.separator), 'the status region to announce the result')

    # axe-core finds no violation, with the window as it starts and with the
    # error box up.
    def test_axe_audit(self):
        def audit():
            self.driver.execute_script(AXE)
            return self.driver.execute_async_script(
                'const done = arguments[arguments.length - 1];'
                'axe.run(document).then((r) => done(r.violations.map((v) =>'
                ' ({id: v.id, impact: v.impact, nodes: v.nodes.map((n) => n.target.join(" "))}))),'
                ' (e) => done([{id: "axe failed", nodes: [String(e)]}]));')
        self.assertEqual(audit(), [])
        self.set_fields(['0', '1', '1', '6'])
        self.control('Button1').click()
        self.wait_box(True)
        self.assertEqual(audit(), [])

    # A dark theme changes nothing: the page keeps its light colours.
    # Chromium's is emulated on this browser; the others are started dark.
    def test_dark_theme(self):
        def colours(driver):
            return driver.execute_script(
                'return ["Form1", "Edit1", "Label1", "Button1"].map((n) => {'
                ' const s = getComputedStyle(document.getElementById(n));'
                ' return [s.color, s.backgroundColor, s.backgroundImage]; })')
        light = colours(self.driver)
        self.assertEqual(light[0][1], 'rgb(239, 239, 239)')
        self.assertEqual(light[1][:2], ['rgb(0, 0, 0)', 'rgb(255, 255, 255)'])
        dark_media = 'return matchMedia("(prefers-color-scheme: dark)").matches'
        if not hasattr(self.driver, 'execute_cdp_cmd'):
            with Browser(self.language, dark=True) as browser:
                browser.driver.get(self.server.url)
                browser.wait_ready()
                self.assertTrue(browser.driver.execute_script(dark_media))
                self.assertEqual(colours(browser.driver), light)
            return
        self.driver.execute_cdp_cmd('Emulation.setEmulatedMedia', {
            'features': [{'name': 'prefers-color-scheme', 'value': 'dark'}]})
        try:
            self.assertTrue(self.driver.execute_script(dark_media))
            self.assertEqual(colours(self.driver), light)
        finally:
            self.driver.execute_cdp_cmd('Emulation.setEmulatedMedia', {'features': []})

    # A long paste, of one megabyte and of ten: the refusal box quotes it
    # whole, in the scrolling view, with OK focused, and the field keeps it;
    # closing the box gives the focus back where it was, and the field its
    # own selection as before (the box lets go of the page's selection while
    # it is up). A short message after it is a plain paragraph again. How
    # soon the box comes is bench/web_long_paste.py's to print.
    def test_long_paste(self):
        # (characters before the letter, how the button is pressed, where
        # the focus is when the box has closed)
        cases = ((1 << 20, 'click', 'Button1'),
                 (10 << 20, 'script', 'Edit1'))
        # WebKit keeps at most 524288 characters in a text field, and drops
        # the rest of a longer text.
        limit = 1 << 19 if self.browser.engine == 'webkit' else None
        for size, press, focus_after in cases:
            kept = size + 1 if limit is None else min(size + 1, limit)
            with self.subTest(size=size, press=press):
                self.driver.get(self.server.url)
                self.browser.wait_ready()
                # Built in the page: ten megabytes need not cross WebDriver.
                self.driver.execute_script(
                    'const e = document.getElementById("Edit1"); e.focus();'
                    'e.value = "1".repeat(arguments[0]) + "x"; e.setSelectionRange(5, 9);', size)
                if press == 'click':
                    self.control('Button1').click()
                else:
                    self.driver.execute_script('document.getElementById("Button1").click()')
                self.wait_box(True)
                self.assertEqual(self.driver.execute_script(
                    'const t = document.getElementById("ErrorText");'
                    'const kept = ("1".repeat(arguments[0]) + "x").slice(0, arguments[1]);'
                    'return [t.textContent === "\'" + kept + "\' is not a valid floating point'
                    ' value.", t.className, document.getElementById("Edit1").value === kept,'
                    ' document.activeElement.textContent]', size, kept), [True, 'long', True, 'OK'])
                self.press(Keys.ESCAPE)
                self.wait_box(False)
                self.assertEqual(self.driver.execute_script(
                    'const e = document.getElementById("Edit1");'
                    'return [document.activeElement.id, e.selectionStart, e.selectionEnd,'
                    ' e.value.length]'), [focus_after, 5, 9, kept])
        self.set_fields(['0', '1', '1', '6'])
        self.assertEqual(self.calculate(), ('error', 'Floating point division by zero.'))
        self.assertEqual(self.control('ErrorText').get_attribute('class'), '')

    # Installable: the manifest names the window's caption and carries the
    # icon, and Chromium finds nothing that keeps the page from being
    # installed (the others have no such report).
    def test_manifest(self):
        manifest = self.driver.execute_async_script(
            'const done = arguments[arguments.length - 1];'
            'fetch(document.querySelector("link[rel=manifest]").href)'
            '.then((r) => r.json()).then(done, (e) => done(String(e)));')
        self.assertEqual(manifest['name'], LAYOUT['properties']['Caption'])
        self.assertIn('256x256', [icon['sizes'] for icon in manifest['icons']])

    def test_installable(self):
        self.need_devtools()
        self.assertEqual(self.driver.execute_cdp_cmd('Page.getInstallabilityErrors', {}),
                         {'installabilityErrors': []})


class BrazilianPage(PageCase, unittest.TestCase):
    language = 'pt-BR'
    separator = ','


class UnitedStatesPage(PageCase, unittest.TestCase):
    language = 'en-US'
    separator = '.'


class TouchLayout(unittest.TestCase):
    """Phones upright and sideways, with touch input, and a desktop window
    too narrow for the designed window: one column in working order.
    Chromium emulates each screen, its coarse pointer and its touch screen
    through its DevTools protocol; Firefox is started with a phone's coarse
    pointer and touch events; the others' viewports are set through their
    windows. A touch pointer's taps reach WebKitGTK as a mouse's."""

    # The order a person works in, from the layout: the title and the
    # reference strengths, each field under its caption, the button, the
    # result under its caption, the advice, the picture.
    ORDER = ['Label1', 'Label2', 'Label3', 'Label5', 'Label8', 'Edit1', 'Label9', 'Edit2',
             'Label10', 'Edit3', 'Label11', 'Edit4', 'Button1', 'Label12', 'Edit5', 'Label13',
             'Label14', 'Image1']
    SCREENS = ((390, 844, True), (360, 640, True), (844, 390, True), (640, 360, True),
               (450, 350, False))
    # The window's inside: the stored size less a sizeable window's frame.
    CLIENT_WIDTH = LAYOUT['properties']['Width'] - 8

    @classmethod
    def setUpClass(cls):
        cls.server = SiteServer(SITE).__enter__()
        cls.browser = Browser('pt-BR', touch=True).__enter__()
        cls.driver = cls.browser.driver
        cls.devtools = hasattr(cls.driver, 'execute_cdp_cmd')

    @classmethod
    def tearDownClass(cls):
        cls.browser.__exit__(None, None, None)
        cls.server.__exit__(None, None, None)

    def rect(self, name):
        return self.driver.execute_script(
            'const r = document.getElementById(arguments[0]).getBoundingClientRect();'
            'return {left: r.left, top: r.top + scrollY, right: r.right,'
            ' bottom: r.bottom + scrollY, width: r.width, height: r.height}', name)

    def touch_layout(self, driver=None):
        return (driver or self.driver).execute_script(
            'return matchMedia(document.getElementById("TouchLayout").media).matches')

    def tap(self, element):
        """A finger's tap on the element; the pointer's kind as the page
        saw it."""
        self.driver.execute_script(
            'arguments[0].scrollIntoView({block: "center"}); window.lastPointerType = null;'
            'addEventListener("pointerdown", (e) => { lastPointerType = e.pointerType; },'
            ' {capture: true, once: true})', element)
        actions = ActionBuilder(self.driver, mouse=PointerInput(interaction.POINTER_TOUCH,
                                                                'finger'))
        actions.pointer_action.move_to(element).pointer_down().pointer_up()
        actions.perform()
        kind = self.driver.execute_script('return lastPointerType')
        if self.browser.engine != 'webkit':
            self.assertEqual(kind, 'touch', 'the tap did not come as a touch')

    def open_on(self, width, height, mobile, browser=None):
        browser = browser or self.browser
        if self.devtools:
            browser.driver.execute_cdp_cmd('Emulation.setDeviceMetricsOverride', {
                'width': width, 'height': height, 'deviceScaleFactor': 2, 'mobile': mobile})
            browser.driver.execute_cdp_cmd('Emulation.setTouchEmulationEnabled', {
                'enabled': mobile, 'maxTouchPoints': 5 if mobile else 1})
        else:
            browser.session.set_inner_size(width, height)
        browser.driver.get(self.server.url)
        browser.wait_ready()
        browser.wait(lambda d: d.execute_script(
            'return document.fonts.status === "loaded" &&'
            ' document.querySelector("#Image1 img").complete'), 'the fonts and the picture')

    def test_screens(self):
        for width, height, mobile in self.SCREENS:
            with self.subTest(width=width, height=height, mobile=mobile):
                try:
                    self.open_on(width, height, mobile)
                    if self.touch_layout():
                        self.check_layout(width, height)
                    else:
                        # Only where the window fits across and the engine
                        # cannot be given a phone's coarse pointer
                        # (WebKitGTK on a display with no touch screen):
                        # the designed window, whole, at 1:1.
                        self.assertEqual(self.browser.engine, 'webkit')
                        self.assertGreaterEqual(width, self.CLIENT_WIDTH)
                        self.check_designed_window(width, height)
                    self.check_by_touch(self.touch_layout())
                finally:
                    if self.devtools:
                        self.driver.execute_cdp_cmd('Emulation.clearDeviceMetricsOverride', {})
                        self.driver.execute_cdp_cmd('Emulation.setTouchEmulationEnabled',
                                                    {'enabled': False})

    def check_designed_window(self, width, height):
        inner, scroll_width = self.driver.execute_script(
            'return [innerWidth, document.documentElement.scrollWidth]')
        self.assertEqual(inner, width)
        self.assertLessEqual(scroll_width, width, 'the page scrolls sideways')
        self.assertEqual(self.rect('Edit1')['height'], CONTROLS['Edit1']['properties']['Height'])
        for name, c in CONTROLS.items():
            self.assertLessEqual(self.rect(name)['right'], width, name)

    def check_layout(self, width, height):
        inner, scroll_width = self.driver.execute_script(
            'return [innerWidth, document.documentElement.scrollWidth]')
        self.assertEqual(inner, width)
        self.assertLessEqual(scroll_width, width, 'the page scrolls sideways')
        rects = {name: self.rect(name) for name in CONTROLS}
        for name, r in rects.items():
            self.assertGreaterEqual(r['left'], 0, name)
            self.assertLessEqual(r['right'], width, name)
        for above, below in zip(self.ORDER, self.ORDER[1:]):
            self.assertLessEqual(rects[above]['bottom'], rects[below]['top'] + 0.5,
                                 '%s is not above %s' % (above, below))
        # Labels that share a line in the window share one here.
        for left, right in (('Label3', 'Label4'), ('Label5', 'Label6'), ('Label6', 'Label7')):
            self.assertEqual(rects[left]['top'], rects[right]['top'], (left, right))
            self.assertLessEqual(rects[left]['right'], rects[right]['left'], (left, right))
        sizes = self.driver.execute_script(
            'return Object.fromEntries([...document.querySelectorAll("#Form1 > [id]")].map('
            ' (e) => [e.id, parseFloat(getComputedStyle(e).fontSize)]))')
        for name, c in CONTROLS.items():
            if c['class'] == 'TImage':
                continue
            least = 16 if c['class'] == 'TEdit' else 12
            self.assertGreaterEqual(sizes[name], least, name)
            if c['class'] in ('TEdit', 'TButton'):
                self.assertGreaterEqual(rects[name]['width'], 44, name)
                self.assertGreaterEqual(rects[name]['height'], 44, name)
        if (width, height) == (390, 844):
            for name in ('Edit1', 'Edit2', 'Edit3', 'Edit4', 'Button1', 'Edit5'):
                self.assertLessEqual(rects[name]['bottom'], height,
                                     '%s is not on the first screen' % name)

    def check_by_touch(self, touch_layout):
        self.tap(self.driver.find_element(By.ID, 'Edit2'))
        self.assertEqual(self.driver.execute_script('return document.activeElement.id'), 'Edit2')
        self.tap(self.driver.find_element(By.ID, 'Button1'))
        self.browser.wait(lambda d: d.find_element(By.ID, 'Edit5').get_property('value') ==
                          '70,77 kgf', 'the result by touch')
        self.driver.execute_script('document.getElementById("Edit1").value = "0"')
        self.tap(self.driver.find_element(By.ID, 'Button1'))
        self.browser.wait(lambda d: d.execute_script(
            'return document.getElementById("ErrorBox").open'), 'the error box by touch')
        self.assertEqual(self.driver.find_element(By.ID, 'ErrorText').text,
                         'Floating point division by zero.')
        ok = self.driver.find_element(By.CSS_SELECTOR, '#ErrorBox form button')
        if touch_layout:
            self.assertGreaterEqual(min(ok.rect['width'], ok.rect['height']), 44)
        self.tap(ok)
        self.browser.wait(lambda d: not d.execute_script(
            'return document.getElementById("ErrorBox").open'), 'the box closed by touch')
        self.assertEqual(self.driver.find_element(By.ID, 'Edit5').get_property('value'),
                         '70,77 kgf')

    # Where the window fits and the pointer is fine, the designed window.
    def test_desktop_keeps_the_window(self):
        if self.devtools:
            self.open_on(900, 800, False)
            self.check_desktop(self.driver)
            return
        # The pointer of a browser of its own is fine.
        with Browser('pt-BR') as browser:
            self.open_on(900, 800, False, browser)
            self.check_desktop(browser.driver)

    def check_desktop(self, driver):
        self.assertFalse(self.touch_layout(driver))
        self.assertEqual(driver.execute_script(
            'return document.getElementById("Edit1").getBoundingClientRect().height'),
            CONTROLS['Edit1']['properties']['Height'])


class LanguageIntlRefuses(unittest.TestCase):
    # A browser whose language is "C": WebKitGTK names it so in the locale
    # Debian sets where none is chosen (C.UTF-8), the others when told. Intl
    # refuses the tag; the page reads and writes numbers with the full stop,
    # and refuses the comma.
    def test_c_gives_the_full_stop(self):
        with SiteServer(SITE) as server, Browser('C') as browser:
            driver = browser.driver
            driver.get(server.url)
            browser.wait_ready()
            self.assertEqual(driver.execute_script('return navigator.languages[0]'), 'C')
            for fields in (['4.5', '1', '1', '6'], ['63,00', '1,90', '1,90', '975,00']):
                with self.subTest(fields=fields):
                    marker = '\u2063pending'
                    driver.execute_script(
                        'for (const [i, v] of arguments[0].entries())'
                        ' document.getElementById("Edit" + (i + 1)).value = v;'
                        'document.getElementById("Edit5").value = arguments[1];', fields, marker)
                    driver.find_element(By.ID, 'Button1').click()
                    outcome = browser.wait(lambda d: d.execute_script(
                        'const box = document.getElementById("ErrorBox");'
                        'if (box.open) return ["error", box.querySelector("#ErrorText").innerText];'
                        'const v = document.getElementById("Edit5").value;'
                        'return v === arguments[0] ? null : ["result", v];', marker),
                        'a result or an error box')
                    self.assertEqual(tuple(outcome), expected_for(fields, '.'))
                    driver.execute_script('document.getElementById("ErrorBox").close()')


class EarlyPress(unittest.TestCase):
    # The button works from the moment it is on the page: pressed while the
    # page's module or its number core is still on its way, the press is
    # answered as soon as both have arrived, with no error box in between.
    def test_press_before_the_module_or_the_core_arrives(self):
        for held in ('/freijo.js', '/freijo-core.wasm'):
            with self.subTest(held=held):
                self.press_while_held(held)

    def press_while_held(self, held):
        sent = threading.Event()
        # The driver must not wait for the page's load, which waits for what
        # is held.
        with SiteServer(SITE, held={held: sent}) as server, \
                Browser('pt-BR', page_load='none') as browser:
            driver = browser.driver
            watched = browser.can_watch_policy()
            if watched:
                browser.watch_policy()
            try:
                driver.get(server.url)
                browser.wait(lambda d: d.execute_script(
                    'const b = document.getElementById("Button1");'
                    'return b !== null && !b.disabled'), 'the button enabled')
                self.assertIsNone(driver.execute_script(
                    'return document.documentElement.dataset.ready ?? null'),
                    '%s arrived although it was held' % held)
                driver.find_element(By.ID, 'Button1').click()
                self.assertEqual(driver.find_element(By.ID, 'Edit5').get_property('value'),
                                 CONTROLS['Edit5']['properties']['Text'])
            finally:
                sent.set()
            browser.wait(lambda d: d.find_element(By.ID, 'Edit5').get_property('value') ==
                         '70,77 kgf', 'the result once %s arrived' % held)
            self.assertFalse(driver.execute_script(
                'return document.getElementById("ErrorBox").open'))
            if watched:
                self.assertEqual(browser.policy_violations(), [])


class Policy(unittest.TestCase):
    # The page carries a strict policy: scripts and styles only from the
    # site's own files (and WebAssembly compiled), no plugins, <base> set.
    # Under it nothing is blocked while the page starts, computes, shows and
    # closes its error box and fetches a face's further part. An inline
    # script and an inline style put in by hand are blocked and reported:
    # the watch sees what the policy blocks.
    def test_nothing_blocked(self):
        with SiteServer(SITE) as server, Browser('pt-BR') as browser:
            if not browser.can_watch_policy():
                self.skipTest("the watch is set up through Chromium's DevTools protocol")
            driver = browser.driver
            browser.watch_policy()
            driver.get(server.url)
            browser.wait_ready()
            policy = driver.execute_script(
                'return document.querySelector(\'meta[http-equiv="Content-Security-Policy"]\')'
                '?.content ?? ""')
            directives = {d.split()[0]: d.split()[1:] for d in policy.split(';') if d.strip()}
            for name in ('script-src', 'style-src'):
                with self.subTest(directive=name):
                    self.assertEqual(directives[name][0], "'self'")
                    for loose in ("'unsafe-inline'", "'unsafe-eval'", '*', 'data:', 'http:'):
                        self.assertNotIn(loose, directives[name])
            self.assertEqual(directives['object-src'], ["'none'"])
            self.assertIn('base-uri', directives)

            driver.find_element(By.ID, 'Button1').click()
            browser.wait(lambda d: d.find_element(By.ID, 'Edit5').get_property('value') ==
                         '70,77 kgf', 'the result')
            driver.execute_script(
                'document.getElementById("Edit1").value = "\u00f1";'
                'document.getElementById("Button1").click();')
            browser.wait(lambda d: d.execute_script(
                'return document.getElementById("ErrorBox").open &&'
                ' document.fonts.status === "loaded"'), 'the error box in its face')
            driver.find_element(By.CSS_SELECTOR, '#ErrorBox button').click()
            browser.wait(lambda d: not d.execute_script(
                'return document.getElementById("ErrorBox").open'), 'the box closed')
            browser.wait(lambda d: d.execute_script(
                'return navigator.serviceWorker.controller !== null'), 'the service worker')
            self.assertEqual(browser.policy_violations(), [])

            for directive, put_in in (
                    ('script-src-elem', 'const s = document.createElement("script");'
                     ' s.textContent = "window.freijoInline = true"; document.body.append(s);'),
                    ('style-src-elem', 'const s = document.createElement("style");'
                     ' s.textContent = "#Form1 { display: none; }"; document.head.append(s);')):
                with self.subTest(blocked=directive):
                    driver.execute_script(put_in)
                    seen = browser.wait(lambda d: d.execute_script(
                        'return window.freijoViolations.length ? window.freijoViolations : null'),
                        'the violation reported')
                    self.assertEqual([v[0] for v in seen], [directive])
                    driver.execute_script('window.freijoViolations.length = 0')
            self.assertIsNone(driver.execute_script('return window.freijoInline ?? null'))
            self.assertTrue(driver.find_element(By.ID, 'Form1').is_displayed())


class FirstVisit(unittest.TestCase):
    # A first visit moves at most 100 kB for the page, as the server sends
    # them (headers included, no compression): the page drawn in its faces
    # with its picture, its scripts, the number core and the service
    # worker's script. The worker's copy for visits without a network comes
    # after, and asks again only with the server's leave (a file the page
    # has just fetched comes back as 304, not sent again). Every face
    # fetched is WOFF2, and only the first parts are.
    BUDGET = 100_000

    def test_bytes(self):
        with SiteServer(SITE) as server, Browser('pt-BR') as browser:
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
        self.assertLessEqual(sum(n for _, n in page), self.BUDGET, listing)
        self.assertIn('/sw.js', [path for path, _ in page], listing)
        # What the page fetched is not sent twice: asked again with
        # cache: 'no-cache', it comes back as a 304. (WebKit's service
        # worker has an HTTP cache of its own, and asks for everything
        # afresh.)
        if browser.engine != 'webkit':
            fetched = {path for path, _ in page}
            again = [(path, n) for path, n in copy if path in fetched and n > 1000]
            self.assertEqual(again, [], listing)
        # Each face the page asked for (by its rule) came
        # once.
        paths = [path for path, _ in page]
        self.assertEqual([path for path in set(paths) if paths.count(path) > 1], [], listing)
        faces = sorted({path for path, _ in page + copy if path.endswith('.woff2')})
        self.assertEqual([path for path, _ in page + copy if path.startswith('/fonts/') and
                          not path.endswith('.woff2')], [], listing)
        self.assertTrue(faces, listing)
        for path in faces:
            with self.subTest(face=path):
                self.assertEqual((SITE / path.lstrip('/')).read_bytes()[:4], b'wOF2')
                self.assertNotRegex(path, r'\.(latin|more)\.woff2$')


class Offline(unittest.TestCase):
    # After the first visit the page works with the server gone: opened
    # again, it is served by its service worker and still computes, in its
    # faces, the box's included. A face's further part the page drew with
    # online was kept too (by the page: WebKit's worker does not see font
    # fetches), without being downloaded again, and the parts it never
    # needed were not downloaded at all.
    def test_reload_with_server_gone(self):
        with SiteServer(SITE) as server, Browser('pt-BR') as browser:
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
            # MiniBrowser WebKitWebDriver runs reads no HTTP cache for a
            # page's fetch: there the page's copy is a second download.)
            further = [path for path, _ in server.sent()
                       if re.search(r'\.(latin|more)\.woff2$', path)]
            self.assertEqual(further, ['/fonts/LiberationSerif-Bold.latin.woff2'] *
                             (2 if browser.engine == 'webkit' else 1))
            server.stop()
            with self.assertRaises(OSError):
                urllib.request.urlopen(server.url, timeout=2)
            driver.get(server.url)
            browser.wait_ready()
            driver.find_element(By.ID, 'Button1').click()
            browser.wait(lambda d: d.find_element(By.ID, 'Edit5').get_property('value') ==
                         '70,77 kgf', 'the result offline')
            self.assertEqual(driver.title, LAYOUT['properties']['Caption'])
            # The fonts and the picture come from the kept copy too.
            self.assertTrue(driver.execute_script(
                'return document.querySelector("#Image1 img").naturalWidth > 0'))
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
            self.assertNotIn('error', [status for _, status in statuses], statuses)
            self.assertEqual(sum(status == 'loaded' for _, status in statuses), 4, statuses)


def main():
    global SITE, AXE
    if len(sys.argv) < 3:
        print(__doc__, file=sys.stderr)
        return 2
    SITE = Path(sys.argv[1]).resolve()
    AXE = Path(sys.argv[2]).read_text(encoding='utf-8')
    program = unittest.main(argv=[sys.argv[0]] + sys.argv[3:], exit=False, verbosity=2)
    result = program.result
    # A test with failing subtests counts once.
    failed = len({getattr(test, 'test_case', test).id()
                  for test, _ in result.failures + result.errors})
    failed += len(result.unexpectedSuccesses)
    print('%d passed, %d failed' % (result.testsRun - failed - len(result.skipped), failed))
    return 0 if result.wasSuccessful() else 1


if __name__ == '__main__':
    try:
        sys.exit(main())
    except TimeoutException as error:
        print(error, file=sys.stderr)
        sys.exit(1)
