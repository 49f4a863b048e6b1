"""What a time-out tells whoever reads the failure: the state of the
processes a check started (running, sleeping and on what, or gone), the
stack of each thread of theirs, and the windows on the X display.

A wait that runs out says what it saw last; this adds where the program, the
window manager or the server was at that moment, so that a failure seen once
on a loaded machine can be understood without seeing it again. Stacks come
from eu-stack (elfutils) or, failing that, gdb; with neither, the kernel's
own view (/proc/PID/stat, wchan) still shows whether a process waits or
runs.
"""
import os
import shutil
import subprocess

# A report is read by a person: its parts are cut to what fits a screen or
# two.
STACK_LINES = 60


def _run(args, env=None, timeout=20):
    try:
        done = subprocess.run(args, env=env, capture_output=True,
                              timeout=timeout)
    except (OSError, subprocess.TimeoutExpired) as e:
        return '(%s: %s)' % (args[0], e)
    return (done.stdout + done.stderr).decode('utf-8', 'replace').strip()


def process_state(pid):
    """The kernel's view of one process: its name, state (R running, S
    sleeping, D in the disk's wait...), what it sleeps in, and its
    processor time, or that it is gone."""
    try:
        with open('/proc/%d/stat' % pid) as f:
            stat = f.read()
    except OSError:
        return 'pid %d: gone' % pid
    name = stat[stat.index('(') + 1:stat.rindex(')')]
    fields = stat[stat.rindex(')') + 2:].split()
    state, utime, stime = fields[0], int(fields[11]), int(fields[12])
    ticks = os.sysconf('SC_CLK_TCK')
    try:
        with open('/proc/%d/wchan' % pid) as f:
            wchan = f.read().strip() or '-'
    except OSError:
        wchan = '?'
    try:
        threads = len(os.listdir('/proc/%d/task' % pid))
    except OSError:
        threads = 0
    return ('pid %d (%s): state %s, waiting in %s, %d threads, %.2f s of '
            'processor time' % (pid, name, state, wchan, threads,
                                (utime + stime) / ticks))


def stack(pid):
    """Every thread's stack of a running process, as far as a tool here can
    read it."""
    if shutil.which('eu-stack'):
        text = _run(['eu-stack', '-p', str(pid)])
    elif shutil.which('gdb'):
        text = _run(['gdb', '-batch', '-nx', '-p', str(pid),
                     '-ex', 'thread apply all bt 25'], timeout=60)
        text = '\n'.join(line for line in text.splitlines()
                         if line.startswith(('#', 'Thread')))
    else:
        return '(no stack: neither eu-stack nor gdb is installed)'
    lines = text.splitlines()
    if len(lines) > STACK_LINES:
        lines = lines[:STACK_LINES] + ['... (%d lines more)'
                                       % (len(lines) - STACK_LINES)]
    return '\n'.join(lines)


def windows(env):
    """The top-level windows on the display in `env`: id, name, map state
    and place, as xwininfo lists the root's children."""
    if 'DISPLAY' not in env or not shutil.which('xwininfo'):
        return '(no X display)'
    tree = _run(['xwininfo', '-root', '-children'], env=env, timeout=10)
    lines = [line.strip() for line in tree.splitlines()
             if line.strip().startswith('0x')]
    shown = []
    for line in lines[:20]:
        wid = line.split()[0]
        state = _run(['xwininfo', '-id', wid], env=env, timeout=10)
        mapped = next((s.split(':', 1)[1].strip() for s in state.splitlines()
                       if 'Map State' in s), '?')
        shown.append('%s [%s]' % (line, mapped))
    return '\n'.join(shown) or '(no windows)'


def report(processes, env=None):
    """A report on the processes, a list of (name, pid), and the display of
    `env`: one text, to print beside a time-out's message."""
    parts = []
    for name, pid in processes:
        if pid is None:
            continue
        parts.append('--- %s: %s' % (name, process_state(pid)))
        if os.path.exists('/proc/%d' % pid):
            parts.append(stack(pid))
    if env is not None and 'DISPLAY' in env:
        parts.append('--- windows on %s:' % env['DISPLAY'])
        parts.append(windows(env))
    return '\n'.join(parts)
