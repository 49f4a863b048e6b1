#!/usr/bin/env python3
"""How long the error box for a pasted megabyte takes to appear in the real
window (the driver of bench/long-input-box.sh): starts freijo under Xvfb
with openbox, pastes a megabyte of digits ending in "x" into Edit1 through
the X clipboard, and RUNS times presses the button and measures from the
key to the box being on the screen (viewable), then closes the box.

    long_input_box.py FREIJO_BINARY [RUNS]

RUNS defaults to 7. Prints each time, the median and the goal (at most 1 s);
exits 0 when every run was measured, whatever the times (they are figures,
not a test). The figure includes xdotool's and the window manager's share,
and grows when other work competes for the processor. Needs what
long_input_check.py needs; waits as it does (the megabyte's steps three
times X_WAIT).
"""
import os
import re
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from xsession import WAIT, Check, pt_br_available  # noqa: E402

GOAL_MS = 1000


def median(values):
    """The median as the figure is printed: a whole number of
    milliseconds, or the half between two."""
    v = sorted(values)
    middle = len(v) // 2
    m = v[middle] if len(v) % 2 else (v[middle - 1] + v[middle]) / 2
    return '%g' % m


def main(argv):
    if not 1 <= len(argv) <= 2:
        print('usage: bench/long-input-box.sh FREIJO_BINARY [RUNS]',
              file=sys.stderr)
        return 2
    binary = argv[0]
    runs = argv[1] if len(argv) == 2 else '7'
    if not re.fullmatch(r'[0-9]+', runs) or int(runs) == 0:
        print('long-input-box: RUNS must be a positive integer',
              file=sys.stderr)
        return 2
    runs = int(runs)
    with Check('long-input-box', prefix='') as c:
        c.require_executable(binary)
        c.require_tools(['Xvfb', 'openbox', 'xdotool', 'xclip', 'xprop'],
                        'xvfb openbox xdotool xclip x11-utils')
        if not pt_br_available():
            c.fail('the locale pt_BR.UTF-8 is missing')
        box_title = c.box_title_for(binary)
        big_wait = WAIT * 3

        c.start_x_session('1280x800')
        c.start_app([binary], c.program_env(
            {'LC_ALL': 'pt_BR.UTF-8'}, ('QT_QPA_PLATFORM', 'WAYLAND_DISPLAY')))
        window = c.show_main_window()

        c.paste(b'9' * 1048576 + b'x', big_wait)
        c.keys('Tab', 5)  # Button1
        times = []
        for run in range(runs):
            box, took = c.press_for_box(box_title, 'run %d' % (run + 1),
                                        big_wait)
            times.append(took)
            c.close_box(box, box_title, window)

    m = median(times)
    print('error box for a pasted megabyte, key to box on the screen, %d '
          'runs:' % runs)
    print('  each (ms): %s' % ' '.join(str(t) for t in times))
    print('  median: %s ms (goal <= %d ms, %s)'
          % (m, GOAL_MS, 'met' if float(m) <= GOAL_MS else 'NOT met'))
    return 0


if __name__ == '__main__':
    sys.exit(main(sys.argv[1:]))
