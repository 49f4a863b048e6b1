"""What the window checks share under pytest: the programs of the build
tree they drive, named on the command line (CTest names them from its
targets):

    python3 -m pytest tests/e2e --freijo build/dev/ui/freijo \
        --layout-dump build/dev/ui/dump/layout_dump \
        --window-rules build/dev/tests/e2e/window_rules \
        --session-manager build/dev/tests/session/logout_session_manager

The layout's facts come from the dump program --layout-dump names (else
layout_facts.py looks for one). Each check starts its own display servers and window manager (xsession.py,
display.py) and waits for each state it needs, bounded (waiting.py).

A new check is a driver (NAME.py, on xsession.Check, with a main(argv)
that returns 0 or fails) and a test_NAME.py whose test calls it with the
fixtures' programs, its variants as parameters; CMakeLists.txt registers
the test's node id with freijo_window_check.
"""
import os
import sys
from pathlib import Path

import pytest

HERE = Path(__file__).resolve().parent
sys.path[:0] = [str(HERE), str(HERE.parent)]


def pytest_configure(config):
    # The drivers and their helpers find these programs through the
    # environment, as they do when run on their own.
    for option, name in (('layout_dump', 'FREIJO_LAYOUT_DUMP'),
                         ('window_rules', 'FREIJO_WINDOW_RULES')):
        value = config.getoption(option)
        if value:
            os.environ[name] = os.path.abspath(value)


def _program(config, option):
    value = config.getoption(option)
    if not value:
        pytest.fail('--%s is needed' % option.replace('_', '-'), pytrace=False)
    return os.path.abspath(value)


@pytest.fixture(scope='session')
def freijo(pytestconfig):
    return _program(pytestconfig, 'freijo')


@pytest.fixture(scope='session')
def session_manager(pytestconfig):
    return _program(pytestconfig, 'session_manager')


@pytest.fixture(scope='session')
def window_rules(pytestconfig):
    return _program(pytestconfig, 'window_rules')


@pytest.fixture(scope='session')
def layout_dump(pytestconfig):
    return _program(pytestconfig, 'layout_dump')
