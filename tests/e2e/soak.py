#!/usr/bin/env python3
"""Memory over long use, in the real window: starts freijo under Xvfb with
openbox and prints its resident memory (VmRSS) as it goes.

 1. Calculations: Enter on the button with the start values, the first
    alone, then the rest as one stream of keys; the result read back from
    Edit5 after each stage (it must be "70,77 kgf").
 2. Error boxes: a distance of 0, then Enter on the button and Enter on the
    box's OK, one box after the other (each waited for, each waited gone).

    soak.py FREIJO_BINARY [--long]

Counts: 1,000 calculations and 200 boxes by default, 10,000 and 2,000 with
--long; SOAK_CALCS and SOAK_BOXES override them. Prints the figures and, for
the boxes, the growth after the first one, with the goal (within 1 MiB); the
figures are not a test: the check fails only when the window does not behave
or the program does not end with status 0 when closed (a LeakSanitizer build
ends otherwise when it finds a leak). Needs what long_input_check.py needs,
and wmctrl. SOAK_WRAP="heaptrack -o FILE" (say) runs the program under a
tool; the window then gets three times the usual wait to appear.
"""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from xsession import (WAIT, Check, NotYet, now_ms,  # noqa: E402
                      pt_br_available, read_text)


def mib(kb):
    return '%.1f MiB' % (kb / 1024)


def signed_mib(kb):
    return '%+.2f MiB' % (kb / 1024)


def main(argv):
    if not 1 <= len(argv) <= 2 or (len(argv) == 2 and argv[1] != '--long'):
        print('usage: %s FREIJO_BINARY [--long]' % sys.argv[0], file=sys.stderr)
        return 2
    binary = argv[0]
    long_run = len(argv) == 2
    calcs = int(os.environ.get('SOAK_CALCS') or (10000 if long_run else 1000))
    boxes = int(os.environ.get('SOAK_BOXES') or (2000 if long_run else 200))

    with Check('soak') as c:
        c.require_executable(binary)
        c.require_tools(['Xvfb', 'openbox', 'wmctrl', 'xdotool', 'xclip',
                         'xprop'],
                        'xvfb openbox wmctrl xdotool xclip x11-utils')
        if not pt_br_available():
            c.fail('the locale pt_BR.UTF-8 is missing (locale-gen)')
        box_title = c.box_title_for(binary)

        c.start_x_session('1280x800')
        wrap = os.environ.get('SOAK_WRAP', '').split()
        c.start_app(wrap + [binary], c.program_env(
            {'LC_ALL': 'pt_BR.UTF-8'}, ('QT_QPA_PLATFORM', 'WAYLAND_DISPLAY')))
        window = c.show_main_window(WAIT * 3)

        # The program's resident memory in kB, from the process that owns
        # the window (under a wrapping tool, the one started may be the
        # tool's).
        program_pid = int(c.out('xdotool', 'getwindowpid', window))

        def rss_kb():
            for line in read_text('/proc/%d/status' % program_pid).splitlines():
                if line.startswith('VmRSS:'):
                    return int(line.split()[1])
            c.fail('no resident memory for the process %d' % program_pid)

        # Tab order: Edit1, Edit2, Edit3, Edit4, Edit5, Button1.
        c.wait_for('Edit1 to hold its start text',
                   lambda: c.focused_holds('63,00'))
        c.keys('Tab', 5)

        def result_is(text):
            """Reads Edit5 (one back-tab from the button) and returns to the
            button; the read-back comes after every key sent before it, so
            it also marks them all handled."""
            c.xdotool('key', 'shift+Tab')
            c.wait_for("Edit5 to hold '%s'" % text, lambda: c.focused_holds(text))
            c.xdotool('key', 'Tab')

        # 1. Calculations.
        c.xdotool('key', 'Return')
        result_is('70,77 kgf')
        calc_first = rss_kb()
        c.note('after the first calculation: ' + mib(calc_first))
        done_calcs = 1
        for stage in (10, 100, 1000, 10000, 100000):
            stage = min(stage, calcs)
            if stage <= done_calcs:
                break
            start = now_ms()
            c.tool('xdotool', 'key', '--delay', '0', '--repeat',
                   str(stage - done_calcs), '--repeat-delay', '0', 'Return',
                   timeout=None)
            result_is('70,77 kgf')
            c.note('after %d calculations: %s (%d ms for the last %d)'
                   % (stage, mib(rss_kb()), now_ms() - start,
                      stage - done_calcs))
            done_calcs = stage
        calc_last = rss_kb()

        # 2. Error boxes: Edit1 = 0 is a division by zero.
        def box_has_focus():
            name = c.out('xdotool', 'getwindowfocus', 'getwindowname').strip()
            if name == box_title:
                return True
            return NotYet("focus on '%s', not on a box '%s'" % (name, box_title))

        def one_box(number):
            c.xdotool('key', 'Return')
            c.wait_for('error box %d to have the focus' % number, box_has_focus)
            c.xdotool('key', 'Return')
            c.wait_for('error box %d to close' % number,
                       lambda: c.no_window_named(box_title))
            c.wait_for('the main window to have the focus back after box %d'
                       % number, lambda: c.has_focus(window))

        c.keys('shift+Tab', 5)
        c.paste('0')
        c.keys('Tab', 5)
        before_boxes = rss_kb()
        one_box(1)
        box_first = rss_kb()
        c.note('after the first error box: %s (before it: %s)'
               % (mib(box_first), mib(before_boxes)))
        done_boxes = 1
        start = now_ms()
        for stage in (10, 100, 200, 500, 1000, 2000, 5000, 10000):
            stage = min(stage, boxes)
            if stage <= done_boxes:
                break
            for number in range(done_boxes + 1, stage + 1):
                one_box(number)
            c.note('after %d error boxes: %s' % (stage, mib(rss_kb())))
            done_boxes = stage
        box_last = rss_kb()
        box_ms = now_ms() - start
        # An error leaves the last result in place.
        result_is('70,77 kgf')

        # Closed as the desktop does; a build with LeakSanitizer reports its
        # leaks now, and ends with a status other than 0 if it found any.
        if isinstance(c.app_running(), NotYet):
            c.fail('freijo ended during the soak')
        c.close_expecting_zero(window, WAIT * 3)

        growth = box_last - box_first
        print('soak: resident memory (VmRSS) of freijo')
        print('  calculations: after 1 %s, after %d %s (%s)'
              % (mib(calc_first), done_calcs, mib(calc_last),
                 signed_mib(calc_last - calc_first)))
        print('  error boxes:  before the first %s, after 1 %s, after %d %s '
              '(%s after the first; goal within 1 MiB: %s)'
              % (mib(before_boxes), mib(box_first), done_boxes, mib(box_last),
                 signed_mib(growth), 'met' if growth <= 1024 else 'NOT met'))
        print('  %d boxes after the first in %d ms' % (done_boxes - 1, box_ms))
    return 0


if __name__ == '__main__':
    sys.exit(main(sys.argv[1:]))
