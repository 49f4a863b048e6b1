"""What the browser tests share: the site tools/build-web.sh wrote, served
on this machine; the layout as the layout reader dumps it; the engines
(--engine, as often as wanted; default WEB_ENGINE's, else chromium) and the
page's languages as parameters; a browser of each engine for each language,
kept for the session, and the page loaded afresh for each test.

    python3 -m pytest tests/web --site build/web-site \
        --layout-dump build/layout-dump/ui/dump/layout_dump \
        --axe tests/web/node_modules/axe-core/axe.min.js --engine firefox

A test of the page takes `page` (page.py's Page: the page loaded in the
session's browser of this engine and language) and runs once for each
engine and language; one that needs a browser of its own takes
`open_browser` (and `server` or `site`), and runs once for each engine. It
goes in the test_*.py file of its subject, or a new one; tools/web-check.sh
runs every test_*.py here.
"""
import json
import os
import subprocess
import sys
from pathlib import Path

import pytest

HERE = Path(__file__).resolve().parent
ROOT = HERE.parent.parent
sys.path[:0] = [str(HERE), str(HERE.parent / 'model')]

from page import Page  # noqa: E402
from site_browser import Browser, SiteServer  # noqa: E402

# (language, its decimal separator)
LANGUAGES = [('pt-BR', ','), ('en-US', '.')]


def pytest_generate_tests(metafunc):
    # One browser of each engine for the session: the tests are grouped by
    # engine, and by language within it.
    if 'engine' in metafunc.fixturenames:
        engines = metafunc.config.getoption('engine') or [
            os.environ.get('WEB_ENGINE', 'chromium')]
        metafunc.parametrize('engine', engines, scope='session')


@pytest.fixture(scope='session')
def site(pytestconfig):
    path = Path(pytestconfig.getoption('site')).resolve()
    if not (path / 'index.html').is_file():
        pytest.exit('no site at %s (tools/build-web.sh writes one)' % path, returncode=2)
    return path


@pytest.fixture(scope='session')
def axe(pytestconfig):
    return Path(pytestconfig.getoption('axe')).read_text(encoding='utf-8')


@pytest.fixture(scope='session')
def layout(pytestconfig):
    """The window's layout as the layout reader reads it: the form's
    properties and its controls, each with its object name, class and
    properties. The dump program is --layout-dump's, else the one
    tools/build-web.sh builds."""
    program = pytestconfig.getoption('layout_dump') or str(
        ROOT / 'build' / 'layout-dump' / 'ui' / 'dump' / 'layout_dump')
    dump = subprocess.run([program,
                           str(ROOT / 'resources' / 'tform1.layout')],
                          check=True, capture_output=True)
    return json.loads(dump.stdout)['layout']


@pytest.fixture(scope='session')
def controls(layout):
    return {c['object']: c for c in layout['controls']}


@pytest.fixture(scope='session')
def server(site):
    with SiteServer(site) as server:
        yield server


@pytest.fixture
def open_browser(engine):
    """Starts a browser of this engine of the test's own (Browser's
    arguments but the engine), closed when the test ends."""
    opened = []

    def start(language, **options):
        browser = Browser(language, engine=engine, **options)
        opened.append(browser)
        return browser
    yield start
    for browser in reversed(opened):
        browser.__exit__(None, None, None)


@pytest.fixture(scope='session', params=LANGUAGES, ids=[l for l, _ in LANGUAGES])
def language(request):
    """(language, decimal separator) of the page's browser."""
    return request.param


@pytest.fixture(scope='session')
def language_browser(engine, language):
    with Browser(language[0], engine=engine) as browser:
        yield browser


@pytest.fixture
def page(language_browser, language, server, site, controls):
    """The page loaded afresh in the browser of this engine and language."""
    language_browser.driver.get(server.url)
    language_browser.wait_ready()
    return Page(language_browser, server, site, language[0], language[1], controls)
