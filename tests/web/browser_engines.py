"""The three browser engines the web edition is tested in, each started in a
fresh profile and handed back as a selenium driver, so that every test runs
unchanged in each:

    chromium  Debian's chromium, headless, through chromedriver;
    firefox   Debian's firefox-esr, headless, through WebDriver BiDi
              (bidi_connection.py: Debian has no geckodriver);
    webkit    WebKitGTK's MiniBrowser through WebKitWebDriver
              (webkit2gtk-driver) on a private Xvfb display.

    session = start('firefox', 'pt-BR', 900, 800, 'normal', wait=20)
    session.driver.get(url) ... session.close()

`language` is the browser's language, or None for none at all: WebKitGTK
then starts with no locale in its environment. Sandboxes are turned off only
when running as root, where they cannot work.
"""
import atexit
import glob
import os
import re
import select
import shutil
import subprocess
import sys
import tempfile

from selenium import webdriver
from selenium.webdriver.chrome.service import Service as ChromeService
from selenium.webdriver.common.options import ArgOptions
from selenium.webdriver.webkitgtk.service import Service as WebKitService

from bidi_connection import BidiConnection

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..'))
from waiting import NotYet, until  # noqa: E402

ENGINES = ('chromium', 'firefox', 'webkit')
AS_ROOT = os.geteuid() == 0


def _stop(process, wait):
    if process.poll() is None:
        process.terminate()
        try:
            process.wait(wait)
        except subprocess.TimeoutExpired:
            process.kill()
            process.wait()


class Session:
    """A driver and what has to be stopped and removed with it."""

    def __init__(self, engine, driver, cleanups, wait):
        self.engine = engine
        self.driver = driver
        self.cleanups = cleanups
        self.wait = wait

    def set_inner_size(self, width, height):
        """The page's viewport made width×height CSS pixels: Firefox's tab
        directly, the others through their window's size, less its chrome."""
        if self.engine == 'firefox':
            self.driver.command_executor.set_viewport(width, height)
        else:
            _fit_window(self.driver, width, height, self.wait)

    def close(self):
        try:
            self.driver.quit()
        finally:
            for cleanup in reversed(self.cleanups):
                cleanup()


def _chromium(language, width, height, page_load, wait, profile, touch, dark):
    options = webdriver.ChromeOptions()
    options.binary_location = shutil.which('chromium') or '/usr/bin/chromium'
    arguments = ['--headless', '--disable-gpu', '--disable-quic', '--no-first-run',
                 '--disable-background-networking', '--disable-component-update',
                 '--disable-sync', '--disable-dev-shm-usage', '--force-device-scale-factor=1',
                 '--hide-scrollbars', '--user-data-dir=' + profile,
                 '--window-size=%d,%d' % (width, height)]
    if AS_ROOT:
        arguments.append('--no-sandbox')
    if language:
        arguments.append('--lang=' + language)
        options.add_experimental_option('prefs', {'intl.accept_languages': language})
    for argument in arguments:
        options.add_argument(argument)
    options.page_load_strategy = page_load
    # The console, for the policy's errors (Browser.policy_violations).
    options.set_capability('goog:loggingPrefs', {'browser': 'ALL'})
    service = ChromeService(shutil.which('chromedriver') or '/usr/bin/chromedriver')
    return webdriver.Chrome(service=service, options=options), []


# Firefox's own preferences for a quiet, reproducible profile: no first-run
# pages, updates, reports or remote settings, and the language asked for.
FIREFOX_PREFERENCES = {
    'browser.shell.checkDefaultBrowser': False,
    'browser.startup.homepage_override.mstone': 'ignore',
    'browser.startup.page': 0,
    'browser.newtabpage.enabled': False,
    'startup.homepage_welcome_url': 'about:blank',
    'app.update.disabledForTesting': True,
    'datareporting.policy.dataSubmissionEnabled': False,
    'toolkit.telemetry.reportingpolicy.firstRun': False,
    'network.proxy.type': 0,
    'services.settings.server': 'http://127.0.0.1:9/',
    'browser.safebrowsing.update.enabled': False,
    # Focus as in a window the user has in front: a headless window has no
    # focus from a desktop, and without it Tab selects no field's text.
    'focusmanager.testmode': True,
}


# A phone's: the main pointer coarse and without hover, and touch events.
FIREFOX_TOUCH_PREFERENCES = {
    'ui.primaryPointerCapabilities': 1,
    'ui.allPointerCapabilities': 1,
    'dom.w3c_touch_events.enabled': 1,
}


def _firefox(language, width, height, page_load, wait, profile, touch, dark):
    preferences = dict(FIREFOX_PREFERENCES)
    if touch:
        preferences.update(FIREFOX_TOUCH_PREFERENCES)
    if dark:
        # The pages' colour scheme, 0 for dark.
        preferences['layout.css.prefers-color-scheme.content-override'] = 0
    if language:
        preferences['intl.accept_languages'] = language
    with open(os.path.join(profile, 'user.js'), 'w', encoding='utf-8') as out:
        for name, value in preferences.items():
            out.write('user_pref(%s, %s);\n' % (_js(name), _js(value)))
    log_path = os.path.join(profile, 'firefox.log')
    binary = shutil.which('firefox-esr') or shutil.which('firefox') or '/usr/bin/firefox-esr'
    with open(log_path, 'wb') as log:
        process = subprocess.Popen(
            [binary, '--headless', '--no-remote', '--profile', profile,
             '--remote-debugging-port', '0', 'about:blank'],
            stdout=log, stderr=subprocess.STDOUT, stdin=subprocess.DEVNULL)
    cleanups = [lambda: _stop(process, wait)]
    try:
        def listening():
            if process.poll() is not None:
                raise RuntimeError('firefox ended (%s): %s' % (process.returncode,
                                                               _tail(log_path)))
            with open(log_path, 'rb') as log_file:
                found = re.search(rb'WebDriver BiDi listening on (ws://\S+)', log_file.read())
            return found and found.group(1).decode()
        url = until(listening, 'Firefox to listen for WebDriver BiDi', wait, 0.05)
        connection = BidiConnection(url.rstrip('/') + '/session', width, height, page_load)
        driver = webdriver.Remote(command_executor=connection, options=_W3COptions())
    except BaseException:
        cleanups[0]()
        raise
    return driver, cleanups


class _W3COptions(ArgOptions):
    # Only what is set: WebKitWebDriver refuses the older keys selenium's
    # own WebKitGTK options add.
    @property
    def default_capabilities(self):
        return {}


def _js(value):
    if isinstance(value, bool):
        return 'true' if value else 'false'
    if isinstance(value, int):
        return str(value)
    return '"%s"' % value.replace('\\', '\\\\').replace('"', '\\"')


def _tail(path):
    with open(path, 'rb') as f:
        return f.read()[-2000:].decode('utf-8', 'replace')


def minibrowser():
    """WebKitGTK's MiniBrowser: it lives under the library's folder, whose
    name holds the architecture's triplet and the API version."""
    for pattern in ('/usr/lib/*/webkit2gtk-4.1/MiniBrowser', '/usr/lib/*/webkitgtk-6.0/MiniBrowser',
                    '/usr/lib/*/webkit2gtk-4.0/MiniBrowser', '/usr/libexec/webkit*/MiniBrowser'):
        found = sorted(glob.glob(pattern))
        if found:
            return found[0]
    raise FileNotFoundError('no MiniBrowser found (package libwebkit2gtk-4.1-0)')


_display = None


def _xvfb_display(wait):
    """A private X display for MiniBrowser, one for this process, stopped at
    its exit."""
    global _display
    if _display is None:
        read, write = os.pipe()
        process = subprocess.Popen(
            ['Xvfb', '-displayfd', str(write), '-screen', '0', '1280x1024x24', '-nolisten',
             'tcp', '-noreset'], pass_fds=(write,), stdin=subprocess.DEVNULL,
            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.close(write)
        atexit.register(_stop, process, wait)
        with os.fdopen(read, 'rb') as pipe:
            # Xvfb writes the display's number once it accepts clients.
            if not select.select([pipe], [], [], wait)[0]:
                raise TimeoutError('waited %g s for Xvfb' % wait)
            number = pipe.readline().strip()
        if not number:
            raise RuntimeError('Xvfb did not start')
        _display = ':' + number.decode()
    return _display


def _webkit(language, width, height, page_load, wait, profile, touch, dark):
    env = {k: v for k, v in os.environ.items()
           if not k.startswith('LC_') and k not in ('LANG', 'LANGUAGE', 'WAYLAND_DISPLAY')}
    env['DISPLAY'] = _xvfb_display(wait)
    env['HOME'] = env['XDG_CACHE_HOME'] = env['XDG_DATA_HOME'] = profile
    env['XDG_RUNTIME_DIR'] = profile
    if language:
        # WebKitGTK takes its languages from the locale's environment; 'C'
        # gives C.UTF-8, the locale of a Debian system where none was chosen.
        env['LANGUAGE'] = language.replace('-', '_')
        env['LANG'] = language.replace('-', '_') + '.UTF-8'
    if AS_ROOT:
        env['WEBKIT_DISABLE_SANDBOX_THIS_IS_DANGEROUS'] = '1'
    service = WebKitService(executable_path=shutil.which('WebKitWebDriver') or
                            '/usr/bin/WebKitWebDriver', env=env)
    service.start()
    cleanups = [service.stop]
    try:
        options = _W3COptions()
        options.page_load_strategy = page_load
        # In its full-screen mode MiniBrowser has no toolbar, which would
        # keep its window at least 447 pixels wide: its window then takes
        # a phone's size too.
        options.set_capability('webkitgtk:browserOptions', {
            'binary': minibrowser(),
            'args': ['--automation', '--full-screen'] + (['--dark-mode'] if dark else [])})
        driver = webdriver.Remote(command_executor=service.service_url, options=options)
        try:
            _fit_window(driver, width, height, wait)
        except BaseException:
            driver.quit()
            raise
    except BaseException:
        service.stop()
        raise
    return driver, cleanups


def _fit_window(driver, width, height, wait):
    """Makes the window's inside width×height. A size asked for lands when
    the window system gets to it (late on a busy machine), and the inside
    follows after: the window is asked for a size, and only once its size
    and its inside have held still for two looks in a row is the inside
    compared, and the window asked again for the size its frame needs."""
    asked = [width, height]
    seen = {}

    def fitted():
        rect = driver.get_window_rect()
        now = ([rect['width'], rect['height']],
               driver.execute_script('return [innerWidth, innerHeight]'))
        if now != seen.get('last'):
            seen['last'] = now
            return NotYet('the window %s, its inside %s, still changing' % now)
        outer, inner = now
        if inner == [width, height]:
            return True
        if outer != asked:
            return NotYet('the window %s, not the %s asked for' % (outer, asked))
        asked[:] = [outer[0] + width - inner[0], outer[1] + height - inner[1]]
        driver.set_window_rect(width=asked[0], height=asked[1])
        seen.clear()
        return NotYet('the inside %s: the window asked to be %s' % (inner, asked))
    driver.set_window_rect(width=width, height=height)
    until(fitted, 'the window to be %d×%d inside' % (width, height), wait, 0.1)


def start(engine, language, width, height, page_load, wait, touch=False, dark=False):
    """A fresh session of `engine`, its window's inside width×height CSS
    pixels; page_load 'normal' or 'none', as in WebDriver. With `touch`, a
    phone's coarse main pointer where the engine can be told so at its
    start: Firefox. (Chromium's is emulated page by page through its
    DevTools protocol; WebKitGTK's follows the X display's devices, and
    Xvfb has no touch screen.) With `dark`, a dark theme in Firefox and
    WebKit (Chromium's is emulated through its DevTools protocol)."""
    starter = {'chromium': _chromium, 'firefox': _firefox, 'webkit': _webkit}[engine]
    profile = tempfile.mkdtemp(prefix='freijo-%s.' % engine)
    try:
        driver, cleanups = starter(language, width, height, page_load, wait, profile, touch,
                                   dark)
    except BaseException:
        shutil.rmtree(profile, ignore_errors=True)
        raise
    driver.set_script_timeout(wait)
    return Session(engine, driver, cleanups + [lambda: shutil.rmtree(profile, ignore_errors=True)],
                   wait)
