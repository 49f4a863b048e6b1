#!/usr/bin/env python3
"""The session ending under X, two ways; each time the program must end
with exit status 0:

 1. the X server goes away under the running program (Qt's xcb platform
    then ends the process on its own);
 2. a log-out through the session manager: the program runs under Xvfb with
    a window manager and a session manager (tests/session/
    logout_session_manager, which speaks XSMP as a desktop's does), the error
    box is opened as a user would, then the session manager asks for a save
    for the shutdown and then tells the program to die.

    session_end.py FREIJO LOGOUT_SESSION_MANAGER WINDOW_RULES LAYOUT_DUMP

The main window's title is the layout's as the layout reader reads it
(LAYOUT_DUMP: ui/layout_dump), the error box's from the program's own rule
(WINDOW_RULES prints it). Every wait is bounded (DISPLAY_WAIT seconds, 20 by default).
"""
import os
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import display  # noqa: E402
import stuck_report  # noqa: E402
import layout_facts  # noqa: E402
from xsession import (pt_br_available, program_env, stop_process,  # noqa: E402
                      visible_window)

# The tools' text handling: xdotool matches the title's "ó" only in a UTF-8
# locale.
TOOLS_ENV = {'LC_ALL': 'C.UTF-8'}


def fail(message):
    sys.exit('session-end: FAILED: ' + message)


def tool(args, env, timeout=10):
    return subprocess.run(args, env=dict(env, **TOOLS_ENV), capture_output=True,
                          text=True, timeout=timeout)


def wait_window(title, env, app, log, state):
    """Waits for the program's window on the display of `state`; a time-out
    says where the program, the server and the window manager stood."""
    found = {}

    def check():
        if app.poll() is not None:
            return 'the program ended (%s): %s' % (app.returncode,
                                                  display.log_tail(log))
        found['id'] = visible_window(title, env)
        return None if found['id'] else 'no visible window %r' % title

    def report():
        saved = display.load(state)
        return stuck_report.report(
            [('the program', app.pid)] +
            [(name, pid) for pid, name in (saved['pids'] if saved else [])],
            env)
    display.wait_for('the window %r' % title, check, report)
    return found['id']


def wait_exit(app, what, log):
    try:
        return app.wait(timeout=display.WAIT)
    except subprocess.TimeoutExpired:
        fail('the program still running %g s after %s: %s'
             % (display.WAIT, what, display.log_tail(log)))


def pt_br_locale():
    return {'LC_ALL': 'pt_BR.UTF-8'} if pt_br_available() else {}


def x_server_gone(freijo, title, work):
    state = os.path.join(work, 'x1')
    os.mkdir(state, 0o700)
    app = None
    try:
        display.start_x(state)
        x_env = display.load(state)['env']
        log = os.path.join(work, 'lost.log')
        # In the POSIX locale, as in a minimal root or a container.
        env = program_env(dict(os.environ, **x_env), {})
        for name in [n for n in env if n == 'LANG' or n.startswith('LC_')]:
            del env[name]
        app = display.spawn([freijo], log, env)
        wait_window(title, dict(os.environ, **x_env), app, log, state)
        display.stop(state)
        status = wait_exit(app, 'the X server ended', log)
        if status != 0:
            fail('the program ended with status %d when the X server went '
                 'away: %s' % (status, display.log_tail(log)))
    finally:
        stop_process(app)
        display.stop(state)
    print('session-end: X server gone: exit status 0')


def log_out(freijo, manager, title, box_title, work):
    state = os.path.join(work, 'x2')
    os.mkdir(state, 0o700)
    app = sm = None
    manager_log = os.path.join(work, 'manager.log')
    try:
        display.start_x(state)
        x_env = display.load(state)['env']
        tools_env = dict(os.environ, **x_env)
        # The session manager takes the user's "log out" as a line on its
        # input.
        with open(manager_log, 'wb') as out:
            sm = subprocess.Popen([manager], stdin=subprocess.PIPE,
                                  stdout=out, stderr=subprocess.STDOUT)

        def manager_said(line):
            def check():
                with open(manager_log, encoding='utf-8',
                          errors='replace') as f:
                    lines = f.read().splitlines()
                if line is None:
                    for said in lines:
                        if said.startswith('SESSION_MANAGER='):
                            return None
                elif line in lines:
                    return None
                if sm.poll() is not None:
                    return 'the session manager ended: ' + ' | '.join(lines)
                return 'the session manager said: ' + ' | '.join(lines[-3:])
            return check
        display.wait_for('the session manager to start', manager_said(None))
        with open(manager_log, encoding='utf-8') as f:
            address = [said.split('=', 1)[1] for said in f.read().splitlines()
                       if said.startswith('SESSION_MANAGER=')][0]

        log = os.path.join(work, 'freijo.log')
        extra = {'SESSION_MANAGER': address}
        extra.update(pt_br_locale())
        app = display.spawn([freijo], log,
                            program_env(dict(os.environ, **x_env), extra))
        window = wait_window(title, tools_env, app, log, state)
        display.wait_for('the program to register with the session manager',
                         manager_said('registered'))
        if tool(['xdotool', 'windowactivate', '--sync', window],
                tools_env).returncode != 0:
            fail('cannot activate the window')

        # An error box open at log-out time: a span of 0, the button
        # pressed.
        tool(['xdotool', 'type', '--delay', '20', '0'], tools_env)
        tool(['xdotool', 'key', '--delay', '50', 'Tab', 'Tab', 'Tab', 'Tab',
              'Tab', 'Return'], tools_env)
        wait_window(box_title, tools_env, app, log, state)

        sm.stdin.write(b'logout\n')
        sm.stdin.flush()
        display.wait_for('the program to save for the shutdown',
                         manager_said('saved for the shutdown'))
        display.wait_for('the session manager to tell it to die',
                         manager_said('telling it to die'))
        status = wait_exit(app, 'the session manager told it to die', log)
        if status != 0:
            fail('the program ended with status %d at log-out: %s'
                 % (status, display.log_tail(log)))
    finally:
        stop_process(app)
        stop_process(sm)
        display.stop(state)
    print('session-end: log-out with an error box open: saved, died, '
          'exit status 0')


def main(argv):
    if len(argv) != 4:
        sys.exit(__doc__)
    freijo, manager, rules, dump = (os.path.abspath(a) for a in argv)
    title = layout_facts.facts(dump=dump)['title']
    printed = subprocess.run([rules, freijo], capture_output=True, text=True,
                             check=True).stdout
    box_title = dict(line.split('=', 1)
                     for line in printed.splitlines())['box_title']
    started = time.monotonic()
    with tempfile.TemporaryDirectory(prefix='freijo-session-end.') as work:
        x_server_gone(freijo, title, work)
        log_out(freijo, manager, title, box_title, work)
    print('session-end: passed in %.1f s' % (time.monotonic() - started))
    return 0


if __name__ == '__main__':
    sys.exit(main(sys.argv[1:]))
