"""What the browser tests (web/) and the window checks (e2e/) share under
pytest: this folder on the import path (waiting.py, the one bounded wait)
and the command line's options, all declared here, where pytest reads them
whichever folder it is given."""
import sys
from pathlib import Path

HERE = Path(__file__).resolve().parent
ROOT = HERE.parent
sys.path.insert(0, str(HERE))


def pytest_addoption(parser):
    parser.addoption('--layout-dump',
                     help="the layout reader's dump program (ui/layout_dump of a build tree)")

    web = parser.getgroup('freijo-web', 'the browser tests (web/)')
    web.addoption('--site', default=str(ROOT / 'build' / 'web-site'),
                  help='the folder tools/build-web.sh wrote')
    web.addoption('--axe', default=str(HERE / 'web' / 'node_modules' / 'axe-core' /
                                       'axe.min.js'),
                  help="axe-core's axe.min.js")
    web.addoption('--engine', action='append', choices=('chromium', 'firefox', 'webkit'),
                  help='a browser engine to test in (as often as wanted; default '
                       "WEB_ENGINE's, else chromium)")

    window = parser.getgroup('freijo-window', 'the window checks (e2e/)')
    window.addoption('--freijo', help='the program (ui/freijo of a build tree)')
    window.addoption('--window-rules', help='tests/e2e/window_rules of the build tree')
    window.addoption('--program-version',
                     help="the project's version, which the program's --version prints")
    window.addoption('--session-manager',
                     help='tests/session/logout_session_manager of the build tree')
