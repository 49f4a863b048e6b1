#!/usr/bin/env python3
"""A display of the tests' own for CTest fixtures: an X server (Xvfb at
96 dpi with the openbox window manager) or a headless Wayland compositor
(weston), started by one test (FIXTURES_SETUP), used by others and ended by
a last one (FIXTURES_CLEANUP); the same for the drivers in this folder and
the scripts that measure a window (bench/startup.sh).

    display.py start x|xvfb|wayland STATE [WIDTHxHEIGHT]
                                       starts it (xvfb: the X server alone,
                                       with no window manager; the screen
                                       1280x800 unless given), waits until
                                       it serves, and writes its environment
                                       to STATE/
    display.py env STATE               prints that environment as shell
                                       assignments (export NAME=VALUE), for
                                       a script to eval
    display.py run STATE -- COMMAND... runs COMMAND on it; COMMAND's status
    display.py stop STATE              ends it and removes STATE

Every wait is bounded (DISPLAY_WAIT seconds, 20 by default) and polls the
state it needs; a time-out fails saying what was seen last.
"""
import json
import os
import re
import select
import shlex
import shutil
import signal
import socket
import subprocess
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
import stuck_report  # noqa: E402
from waiting import NotYet, WaitTimeout, until  # noqa: E402

WAIT = float(os.environ.get('DISPLAY_WAIT', '20'))


def fail(message):
    sys.exit('display: ' + message)


def wait_for(what, check, report=None):
    """Polls check() (which returns None when the state holds, else what it
    saw) until it holds or WAIT seconds have passed. A time-out says what
    was seen last, and what report() tells (stuck_report.report, say)."""
    def holds():
        seen = check()
        return True if seen is None else NotYet(seen)
    try:
        until(holds, what, WAIT, report=report)
    except WaitTimeout as timeout:
        fail(str(timeout))


def spawn(command, log, env=None):
    """A process of ours in a session of its own, so that it outlives the
    setup test that starts it and the cleanup ends exactly it."""
    with open(log, 'wb') as out:
        return subprocess.Popen(command, stdin=subprocess.DEVNULL, stdout=out,
                                stderr=subprocess.STDOUT, env=env,
                                start_new_session=True)


def alive(pid):
    try:
        os.kill(pid, 0)
    except ProcessLookupError:
        return False
    # A child of ours that ended is a zombie until reaped.
    try:
        waited, _ = os.waitpid(pid, os.WNOHANG)
        return waited == 0
    except ChildProcessError:
        return True


def log_tail(path):
    try:
        with open(path, 'rb') as f:
            return f.read()[-400:].decode('utf-8', 'replace').strip()
    except OSError:
        return ''


def listens(path):
    with socket.socket(socket.AF_UNIX, socket.SOCK_STREAM) as s:
        try:
            s.connect(path)
            return True
        except OSError:
            return False


def start_x(state, screen='1280x800', window_manager=True):
    """Xvfb (a screen of WIDTHxHEIGHT at depth 24) picks a free display
    number and names it on a pipe; -noreset keeps the server up while
    clients come and go: by default the server resets whenever its last
    client leaves, and a client that connects during that reset is
    dropped. Then openbox, unless window_manager is false (without one a
    mapped top-level window is viewable at once)."""
    read_end, write_end = os.pipe()
    log = os.path.join(state, 'xvfb.log')
    with open(log, 'wb') as out:
        xvfb = subprocess.Popen(
            ['Xvfb', '-displayfd', str(write_end), '-screen', '0',
             screen + 'x24', '-dpi', '96', '-nolisten', 'tcp', '-noreset'],
            stdin=subprocess.DEVNULL, stdout=out, stderr=subprocess.STDOUT,
            pass_fds=(write_end,), start_new_session=True)
    os.close(write_end)
    pids = [(xvfb.pid, 'Xvfb')]
    save(state, {}, pids)
    number = b''
    deadline = time.monotonic() + WAIT
    while not number.endswith(b'\n'):
        remaining = deadline - time.monotonic()
        if remaining <= 0:
            fail('Xvfb named no display within %g s' % WAIT)
        # Woken by Xvfb writing the number, or by its end (end of file).
        if select.select([read_end], [], [], remaining)[0]:
            chunk = os.read(read_end, 16)
            if not chunk:
                xvfb.wait()
                fail('Xvfb ended: ' + log_tail(log))
            number += chunk
    os.close(read_end)
    env = {'DISPLAY': ':' + number.decode().strip()}
    save(state, env, pids)
    if not window_manager:
        return

    wm_log = os.path.join(state, 'openbox.log')
    wm = spawn(['openbox', '--sm-disable'], wm_log, dict(os.environ, **env))
    pids.append((wm.pid, 'openbox'))
    save(state, env, pids)

    def wm_running():
        if wm.poll() is not None:
            return 'openbox ended: ' + log_tail(wm_log)
        root = subprocess.run(['xprop', '-root', '_NET_SUPPORTING_WM_CHECK'],
                              env=dict(os.environ, **env),
                              capture_output=True, text=True)
        return None if 'window id' in root.stdout else root.stdout.strip()
    wait_for('the window manager on ' + env['DISPLAY'], wm_running)
    wait_for('the window manager to show a window on ' + env['DISPLAY'],
             window_manager_shows(dict(os.environ, **env), state))


# How long a probe window is given to show before another is tried.
PROBE_WAIT = 2.0


def window_manager_shows(env, state):
    """A check for wait_for: a window mapped now is shown. openbox names
    itself on the root window (_NET_SUPPORTING_WM_CHECK) before it has
    finished starting, and a window mapped in between may never be shown:
    its map request, redirected to the window manager, is lost, and the
    window stays unmapped with openbox idle (seen on a loaded machine, the
    program's window 'IsUnMapped' and not framed). So a throwaway window
    (xmessage) is mapped until one shows, each given PROBE_WAIT seconds."""
    probe = {'process': None, 'since': 0.0}
    title = 'freijo-wm-probe-%d' % os.getpid()
    log = os.path.join(state, 'wm-probe.log')

    def end_probe():
        if probe['process'] is not None:
            probe['process'].kill()
            probe['process'].wait()
            probe['process'] = None

    def check():
        process = probe['process']
        if process is None or process.poll() is not None or \
                time.monotonic() - probe['since'] > PROBE_WAIT:
            end_probe()
            with open(log, 'ab') as out:
                probe['process'] = subprocess.Popen(
                    ['xmessage', '-title', title, '-timeout', '30', 'probe'],
                    stdin=subprocess.DEVNULL, stdout=out, stderr=subprocess.STDOUT,
                    env=env)
            probe['since'] = time.monotonic()
            return 'a probe window mapped'
        # xwininfo, of x11-utils like xprop: what the fixture needs already.
        shown = subprocess.run(['xwininfo', '-name', title], env=env,
                               capture_output=True, text=True)
        if 'IsViewable' not in shown.stdout:
            return 'the probe window not shown yet'
        end_probe()
        return None
    return check


def start_wayland(state, screen='1280x800'):
    """A headless weston (an output of WIDTHxHEIGHT) with a private runtime
    folder, drawn by the CPU renderer; no input devices (the tests hand
    theirs to Qt directly)."""
    runtime = os.path.join(state, 'runtime')
    os.mkdir(runtime, 0o700)
    env = {'XDG_RUNTIME_DIR': runtime, 'WAYLAND_DISPLAY': 'wayland-tests'}
    log = os.path.join(state, 'weston.log')
    width, height = screen.split('x')
    weston = spawn(['weston', '--backend=headless-backend.so', '--use-pixman',
                    '--width=' + width, '--height=' + height,
                    '--socket=wayland-tests', '--idle-time=0'], log,
                   dict(os.environ, **env))
    save(state, env, [(weston.pid, 'weston')])
    path = os.path.join(runtime, 'wayland-tests')

    def serving():
        if weston.poll() is not None:
            return 'weston ended: ' + log_tail(log)
        return None if listens(path) else 'no socket ' + path + ' yet'
    wait_for('weston to serve ' + path, serving)


def save(state, env, pids):
    with open(os.path.join(state, 'display.json.part'), 'w') as f:
        json.dump({'env': env, 'pids': pids}, f)
    os.replace(os.path.join(state, 'display.json.part'),
               os.path.join(state, 'display.json'))


def load(state):
    try:
        with open(os.path.join(state, 'display.json')) as f:
            return json.load(f)
    except OSError:
        return None


def ours(pid, name):
    """The process pid is still the one we started (a pid left by an
    interrupted run may have been given to another program since)."""
    try:
        with open('/proc/%d/cmdline' % pid, 'rb') as f:
            first = f.read().split(b'\0')[0]
    except OSError:
        return False
    return os.path.basename(first).decode('utf-8', 'replace') == name


def stop(state):
    saved = load(state)
    for pid, name in reversed(saved['pids'] if saved else []):
        if not ours(pid, name):
            continue
        try:
            os.kill(pid, signal.SIGTERM)
        except ProcessLookupError:
            continue
        try:
            until(lambda: not alive(pid), '%s to end' % name, 5, 0.05)
        except WaitTimeout:
            try:
                os.kill(pid, signal.SIGKILL)
            except ProcessLookupError:
                pass
    shutil.rmtree(state, ignore_errors=True)


STARTS = {
    'x': start_x,
    'xvfb': lambda state, screen: start_x(state, screen, window_manager=False),
    'wayland': start_wayland,
}


def main(argv):
    screen = argv[3] if len(argv) == 4 else '1280x800'
    if (len(argv) in (3, 4) and argv[0] == 'start' and argv[1] in STARTS
            and re.fullmatch(r'[0-9]+x[0-9]+', screen)):
        state = argv[2]
        stop(state)  # what an interrupted run left
        os.makedirs(state, 0o700)
        try:
            STARTS[argv[1]](state, screen)
        except BaseException:
            stop(state)
            raise
        print('display: %s serving: %s' % (argv[1], load(state)['env']))
        return 0
    if len(argv) == 2 and argv[0] == 'env':
        saved = load(argv[1])
        if saved is None:
            fail('no display at %s' % argv[1])
        for name, value in saved['env'].items():
            print('export %s=%s' % (name, shlex.quote(value)))
        return 0
    if len(argv) == 2 and argv[0] == 'stop':
        stop(argv[1])
        return 0
    if len(argv) >= 4 and argv[0] == 'run' and argv[2] == '--':
        saved = load(argv[1])
        if saved is None:
            fail('no display at %s (its start test failed?)' % argv[1])
        env = dict(os.environ)
        for name in ('DISPLAY', 'WAYLAND_DISPLAY', 'WAYLAND_SOCKET'):
            env.pop(name, None)
        env.update(saved['env'])
        status = subprocess.run(argv[3:], env=env).returncode
        if status != 0:
            # Whether the server and the window manager still answer, and
            # where they stand, for whoever reads the failure.
            print('display: %s ended with status %d; the display now:\n%s'
                  % (os.path.basename(argv[3]), status, stuck_report.report(
                      [(name, pid) for pid, name in saved['pids']],
                      dict(os.environ, **saved['env']))), flush=True)
        return status
    sys.exit(__doc__)


if __name__ == '__main__':
    sys.exit(main(sys.argv[1:]))
