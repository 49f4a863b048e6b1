"""Phones upright and sideways, with touch input, and a desktop window too
narrow for the designed window: one column in working order. Chromium
emulates each screen, its coarse pointer and its touch screen through its
DevTools protocol; Firefox is started with a phone's coarse pointer and
touch events; the others' viewports are set through their windows. A touch
pointer's taps reach WebKitGTK as a mouse's."""
import pytest
from selenium.webdriver.common.actions import interaction
from selenium.webdriver.common.actions.action_builder import ActionBuilder
from selenium.webdriver.common.actions.pointer_input import PointerInput
from selenium.webdriver.common.by import By

from site_browser import Browser

# The order a person works in, from the layout: the title and the reference
# strengths, each field under its caption, the button, the result under its
# caption, the advice, the picture.
ORDER = ['Label1', 'Label2', 'Label3', 'Label5', 'Label8', 'Edit1', 'Label9', 'Edit2',
         'Label10', 'Edit3', 'Label11', 'Edit4', 'Button1', 'Label12', 'Edit5', 'Label13',
         'Label14', 'Image1']
# (width, height, a phone's)
SCREENS = ((390, 844, True), (360, 640, True), (844, 390, True), (640, 360, True),
           (450, 350, False))


@pytest.fixture(scope='module')
def touch_browser(engine):
    with Browser('pt-BR', engine=engine, touch=True) as browser:
        yield browser


class Screen:
    """The touch browser's page on one screen."""

    def __init__(self, browser, server, controls, layout):
        self.browser = browser
        self.driver = browser.driver
        self.server = server
        self.controls = controls
        self.devtools = hasattr(self.driver, 'execute_cdp_cmd')
        # The window's inside: the stored size less a sizeable window's
        # frame.
        self.client_width = layout['properties']['Width'] - 8

    def rect(self, name):
        return self.driver.execute_script(
            'const r = document.getElementById(arguments[0]).getBoundingClientRect();'
            'return {left: r.left, top: r.top + scrollY, right: r.right,'
            ' bottom: r.bottom + scrollY, width: r.width, height: r.height}', name)

    def touch_layout(self, driver=None):
        return (driver or self.driver).execute_script(
            'return matchMedia(document.getElementById("TouchLayout").media)'
            '.matches')

    def tap(self, element):
        """A finger's tap on the element, which must come as a touch."""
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
            assert kind == 'touch', 'the tap did not come as a touch'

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

    def clear_emulation(self):
        if self.devtools:
            self.driver.execute_cdp_cmd('Emulation.clearDeviceMetricsOverride', {})
            self.driver.execute_cdp_cmd('Emulation.setTouchEmulationEnabled',
                                        {'enabled': False})

    def check_designed_window(self, width, height):
        inner, scroll_width = self.driver.execute_script(
            'return [innerWidth, document.documentElement.scrollWidth]')
        assert inner == width
        assert scroll_width <= width, 'the page scrolls sideways'
        assert self.rect('Edit1')['height'] == self.controls['Edit1']['properties']['Height']
        for name in self.controls:
            assert self.rect(name)['right'] <= width, name

    def check_layout(self, width, height):
        inner, scroll_width = self.driver.execute_script(
            'return [innerWidth, document.documentElement.scrollWidth]')
        assert inner == width
        assert scroll_width <= width, 'the page scrolls sideways'
        rects = {name: self.rect(name) for name in self.controls}
        for name, r in rects.items():
            assert r['left'] >= 0, name
            assert r['right'] <= width, name
        for above, below in zip(ORDER, ORDER[1:]):
            assert rects[above]['bottom'] <= rects[below]['top'] + 0.5, \
                '%s is not above %s' % (above, below)
        # Labels that share a line in the window share one here.
        for left, right in (('Label3', 'Label4'), ('Label5', 'Label6'), ('Label6', 'Label7')):
            assert rects[left]['top'] == rects[right]['top'], (left, right)
            assert rects[left]['right'] <= rects[right]['left'], (left, right)
        sizes = self.driver.execute_script(
            'return Object.fromEntries([...document.querySelectorAll("#Form1 > [id]")].map('
            ' (e) => [e.id, parseFloat(getComputedStyle(e).fontSize)]))')
        for name, c in self.controls.items():
            if c['class'] == 'TImage':
                continue
            least = 16 if c['class'] == 'TEdit' else 12
            assert sizes[name] >= least, name
            if c['class'] in ('TEdit', 'TButton'):
                assert rects[name]['width'] >= 44, name
                assert rects[name]['height'] >= 44, name
        if (width, height) == (390, 844):
            for name in ('Edit1', 'Edit2', 'Edit3', 'Edit4', 'Button1', 'Edit5'):
                assert rects[name]['bottom'] <= height, '%s is not on the first screen' % name

    def check_by_touch(self, touch_layout):
        self.tap(self.driver.find_element(By.ID, 'Edit2'))
        assert self.driver.execute_script('return document.activeElement.id') == 'Edit2'
        self.tap(self.driver.find_element(By.ID, 'Button1'))
        self.browser.wait(lambda d: d.find_element(By.ID, 'Edit5').get_property('value') ==
                          '70,77 kgf', 'the result by touch')
        self.driver.execute_script('document.getElementById("Edit1").value = "0"')
        self.tap(self.driver.find_element(By.ID, 'Button1'))
        self.browser.wait(lambda d: d.execute_script(
            'return document.getElementById("ErrorBox").open'), 'the error box by touch')
        assert self.driver.find_element(By.ID, 'ErrorText').text == \
            'Floating point division by zero.'
        ok = self.driver.find_element(By.CSS_SELECTOR, '#ErrorBox form button')
        if touch_layout:
            assert min(ok.rect['width'], ok.rect['height']) >= 44
        self.tap(ok)
        self.browser.wait(lambda d: not d.execute_script(
            'return document.getElementById("ErrorBox").open'), 'the box closed by touch')
        assert self.driver.find_element(By.ID, 'Edit5').get_property('value') == '70,77 kgf'


@pytest.fixture
def screen(touch_browser, server, controls, layout):
    screen = Screen(touch_browser, server, controls, layout)
    yield screen
    screen.clear_emulation()


def test_screens(screen):
    for width, height, mobile in SCREENS:
        where = '%dx%d%s' % (width, height, ' (a phone)' if mobile else '')
        screen.open_on(width, height, mobile)
        touch_layout = screen.touch_layout()
        if touch_layout:
            screen.check_layout(width, height)
        else:
            # Only where the window fits across and the engine cannot be
            # given a phone's coarse pointer (WebKitGTK on a display with no
            # touch screen): the designed window, whole, at 1:1.
            assert screen.browser.engine == 'webkit', where
            assert width >= screen.client_width, where
            screen.check_designed_window(width, height)
        screen.check_by_touch(touch_layout)
        screen.clear_emulation()


# Where the window fits and the pointer is fine, the designed window.
def test_desktop_keeps_the_window(screen, open_browser, controls):
    if screen.devtools:
        screen.open_on(900, 800, False)
        driver = screen.driver
    else:
        # The pointer of a browser of its own is fine.
        browser = open_browser('pt-BR')
        screen.open_on(900, 800, False, browser)
        driver = browser.driver
    assert not screen.touch_layout(driver)
    assert driver.execute_script(
        'return document.getElementById("Edit1").getBoundingClientRect().height') == \
        controls['Edit1']['properties']['Height']
