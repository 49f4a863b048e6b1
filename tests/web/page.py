"""The page as the browser tests drive it: its controls by name, the
fields filled, the button pressed and the outcome read, and the outcome
the exact model expects."""
from selenium.webdriver.common.action_chains import ActionChains
from selenium.webdriver.common.by import By

from model import breaking_load
from waiting import NotYet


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


class Page:
    """One loaded page in `browser` (site_browser.Browser), whose language
    and decimal separator the test runs with."""

    def __init__(self, browser, server, site, language, separator, controls):
        self.browser = browser
        self.driver = browser.driver
        self.engine = browser.engine
        self.server = server
        self.site = site
        self.language = language
        self.separator = separator
        self.controls = controls

    def reload(self):
        self.driver.get(self.server.url)
        self.browser.wait_ready()

    def control(self, name):
        return self.driver.find_element(By.ID, name)

    def value(self, name):
        return self.control(name).get_property('value')

    def focused(self):
        return self.driver.execute_script('return document.activeElement.id')

    def selection(self):
        return self.driver.execute_script(
            'const e = document.activeElement; return [e.selectionStart, e.selectionEnd]')

    def box_open(self):
        return self.driver.execute_script('return document.getElementById("ErrorBox").open')

    def wait_box(self, open_):
        self.browser.wait(lambda d: self.box_open() == open_,
                          'the error box to be %s' % ('open' if open_ else 'closed'))

    def wait_until_reads(self, read, expected, what):
        """Waits until read() gives `expected`: a state the page reaches
        in a task of its own, as the focus given back once the box has
        closed (its close event comes after it is no longer open)."""
        def check():
            now = read()
            return True if now == expected else NotYet(repr(now))
        self.browser.wait(lambda d: check(), what)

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
        assert self.value('Edit5') == marker, 'an error must leave Edit5 as it was'
        self.control('ErrorBox').find_element(By.TAG_NAME, 'button').click()
        self.wait_box(False)
        return 'error', message

    def has_devtools(self):
        return hasattr(self.driver, 'execute_cdp_cmd')
