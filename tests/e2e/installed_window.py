#!/usr/bin/env python3
"""The installed program in a real window: /usr/bin/freijo, found on the
PATH of a plain environment (as a user's session gives: only the system's
PATH, so the program started is the installed one), under an X display of
our own.

    installed_window.py           (debian/tests/installed-window)
        under Xvfb with openbox: the window "Escolha do Freijó" appears,
        the button computes the first result from the start texts
        ("70,77 kgf" with a comma as the decimal separator, in pt_BR.UTF-8
        compiled here with localedef, so that the test needs no root and
        changes nothing on the machine), and a close request from the
        window manager ends it with exit status 0.
    installed_window.py --bare    (tools/check-install.sh)
        under Xvfb alone, started from the current folder: the window
        appears (without a window manager a mapped top-level window is
        viewable), and SIGTERM, which the program takes as a request to
        close, ends it with exit status 0.

Every step waits for the state it needs, for at most X_WAIT seconds (20 by
default), keeping a screenshot in X_SHOTS on a time-out.
"""
import os
import signal
import subprocess
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from xsession import Check  # noqa: E402

TITLE = 'Escolha do Freijó'


def plain_env(c, path, extra):
    """The environment a user's session gives, on our display."""
    home, runtime = (os.path.join(c.work, name) for name in ('home', 'runtime'))
    for folder in (home, runtime):
        os.makedirs(folder, 0o700, exist_ok=True)
    return dict({'PATH': path, 'HOME': home, 'XDG_RUNTIME_DIR': runtime,
                 'DISPLAY': c.env['DISPLAY']}, **extra)


def start_installed(c, env):
    found = subprocess.run(['sh', '-c', 'command -v freijo'], env=env,
                           capture_output=True, text=True).stdout.strip()
    if not found:
        c.fail('freijo is not on the PATH')
    if found != '/usr/bin/freijo':
        c.fail('freijo on the PATH is %s, not /usr/bin/freijo' % found)
    return c.start_app(['freijo'], env)


def ended_with_zero(c, app, what):
    status = c.wait_for_exit(app, what)
    if status != 0:
        c.fail('freijo ended with status %d: %s'
               % (status, open(c.app_log, errors='replace').read()))


def bare(c):
    c.start_x_session('1280x1024', window_manager=False)
    app = start_installed(c, plain_env(c, '/usr/local/bin:/usr/bin:/bin',
                                       {'LANG': 'C.UTF-8'}))
    window = c.wait_for('a viewable window "%s"' % c.title, c.main_window)
    print('   window %s "%s" is viewable' % (window, c.title), flush=True)
    print('== closing the program', flush=True)
    app.send_signal(signal.SIGTERM)
    ended_with_zero(c, app, 'SIGTERM')


def with_window_manager(c):
    locales = os.path.join(c.work, 'locales')
    os.mkdir(locales)
    made = subprocess.run(['localedef', '-i', 'pt_BR', '-f', 'UTF-8',
                           os.path.join(locales, 'pt_BR.UTF-8')],
                          capture_output=True, text=True)
    if made.returncode != 0:
        c.fail('localedef could not make pt_BR.UTF-8: ' + made.stderr)
    c.start_x_session()
    print('== Xvfb on %s with openbox' % c.env['DISPLAY'], flush=True)
    app = start_installed(c, plain_env(c, '/usr/bin:/bin', {
        'LOCPATH': locales, 'LC_ALL': 'pt_BR.UTF-8'}))
    window = c.show_main_window()
    print("== window %s is titled '%s'"
          % (window, c.out('xdotool', 'getwindowname', window).strip()),
          flush=True)

    # Edit1 has the focus; Tab five times reaches the button, Enter presses
    # it; Shift+Tab goes back to the result field, Edit5.
    c.wait_for('Edit1 to hold its start text',
               lambda: c.focused_holds('63,00'))
    c.xdotool('key', '--delay', '20', 'Tab', 'Tab', 'Tab', 'Tab', 'Tab',
              'Return', 'shift+Tab')
    c.wait_for("the result field to hold '70,77 kgf'",
               lambda: c.focused_holds('70,77 kgf'))
    print('== first result: 70,77 kgf', flush=True)

    if c.tool('wmctrl', '-i', '-c', window).returncode != 0:
        c.fail('wmctrl could not ask the window to close')
    ended_with_zero(c, app, 'the close request')
    print("installed-window: passed (window '%s', result 70,77 kgf, exit "
          "status 0)" % c.title)


def main(argv):
    if argv not in ([], ['--bare']):
        print('usage: %s [--bare]' % sys.argv[0], file=sys.stderr)
        return 2
    with Check('installed-window') as c:
        # Stated here: an installed system has no build tree whose layout
        # reader could read it from the layout.
        c.title = TITLE
        (bare if argv else with_window_manager)(c)
    return 0


if __name__ == '__main__':
    sys.exit(main(sys.argv[1:]))
