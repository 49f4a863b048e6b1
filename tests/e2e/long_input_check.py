#!/usr/bin/env python3
"""Long and strange input in the real window: starts freijo under Xvfb with
a window manager and pastes through the X clipboard, as a user would.

 1. A megabyte of digits ending in "x" pasted into Edit1; the button
    pressed: the error box must appear, fit the screen, carry the whole text
    in its message (selected in the box's text view with Ctrl+A and read
    from the primary selection) and close with Enter on its OK button. The
    time the box took is printed as a figure (bench/long-input-box.sh
    measures it).
 2. Every field then still holds its text (selected with Ctrl+A, read
    back).
 3. A tab, a line break, non-ASCII digits and trailing text pasted into a
    field: each held as pasted and refused with an error box; a lone
    separator as the stress read as zero ("0,00 kgf").

    long_input_check.py FREIJO_BINARY

Needs (Debian 12): xvfb openbox xdotool xclip x11-utils imagemagick, and the
locale pt_BR.UTF-8. Every step waits for the state it needs (the clipboard
serving our text, a field holding it, a box there or gone), for at most
X_WAIT seconds (20 by default; the megabyte's own steps three times that); a
time-out fails with what was seen and a screenshot kept in X_SHOTS (default
build/screenshots). LONG_INPUT_BYTES changes the size.
"""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from xsession import WAIT, Check, NotYet, now_ms, pt_br_available  # noqa: E402

SCREEN_W, SCREEN_H = 1280, 800


def main(argv):
    if len(argv) != 1:
        print('usage: %s FREIJO_BINARY' % sys.argv[0], file=sys.stderr)
        return 2
    binary = argv[0]
    with Check('long-input-check') as c:
        c.require_executable(binary)
        c.require_tools(['Xvfb', 'openbox', 'xdotool', 'xclip', 'xprop',
                         'import'],
                        'xvfb openbox xdotool xclip x11-utils imagemagick')
        if not pt_br_available():
            c.fail('the locale pt_BR.UTF-8 is missing (locale-gen): the checks '
                   'need a comma as separator')
        box_title = c.box_title_for(binary)
        # A megabyte is laid out, copied and compared in each of its steps:
        # those waits get three times the usual bound on a loaded machine.
        big_wait = WAIT * 3

        c.start_x_session('%dx%d' % (SCREEN_W, SCREEN_H))
        c.start_app([binary], c.program_env(
            {'LC_ALL': 'pt_BR.UTF-8'}, ('QT_QPA_PLATFORM', 'WAYLAND_DISPLAY')))
        window = c.show_main_window()

        # Focus moves: Tab order Edit1, Edit2, Edit3, Edit4, Edit5, Button1.
        # Keys reach the program in the order sent, so a move needs no wait
        # of its own; the next read-back or box shows where it landed.
        def tabs(count):
            c.keys('Tab', count)

        def back_tabs(count):
            c.keys('shift+Tab', count)

        def press_expecting_box(what, limit=None):
            return c.press_for_box(box_title, what, limit)

        def close_box(box):
            c.close_box(box, box_title, window)

        # 1. A megabyte in Edit1 (focused at start, its text selected).
        c.wait_for('Edit1 to hold its start text',
                   lambda: c.focused_holds('63,00'))
        big = b'9' * int(os.environ.get('LONG_INPUT_BYTES') or 1048576) + b'x'
        start = now_ms()
        c.paste(big, big_wait)
        c.note('%d bytes pasted into Edit1 and read back in %d ms'
               % (len(big), now_ms() - start))
        tabs(5)
        box, took = press_expecting_box('1 MB in Edit1', big_wait)
        c.note("box for the 1 MB text after %d ms (a figure; the goal is "
               "bench/long-input-box.sh's)" % took)
        shape = dict(line.split('=', 1) for line in c.out(
            'xdotool', 'getwindowgeometry', '--shell', box).split())
        x, y, width, height = (int(shape[k]) for k in ('X', 'Y', 'WIDTH',
                                                        'HEIGHT'))
        c.note('box %dx%d at %d,%d on a %dx%d screen'
               % (width, height, x, y, SCREEN_W, SCREEN_H))
        if not (x >= 0 and y >= 0 and x + width <= SCREEN_W
                and y + height <= SCREEN_H):
            c.fail('the box %dx%d at %d,%d does not fit the %dx%d screen; %s'
                   % (width, height, x, y, SCREEN_W, SCREEN_H,
                      c.keep_screenshot('box-too-large')))

        # The long message sits in a scrolling text view filling the box's
        # middle: a click there gives it the focus, Ctrl+A selects it. The
        # view cuts the text into lines; the message itself has no line
        # break.
        c.wait_for('the error box to have the focus', lambda: c.has_focus(box))
        c.xdotool('mousemove', str(x + width // 2), str(y + height // 2),
                  'click', '1')
        copied = c.copy_focused(big_wait)
        message = b"'" + big + b"' is not a valid floating point value."
        if copied.replace(b'\n', b'') != message:
            c.fail("the box's message is not the whole refusal: %d bytes "
                   "copied, starting '%s'; %s"
                   % (len(copied), copied[:60].decode('utf-8', 'replace'),
                      c.keep_screenshot('box-message')))
        c.note("the box's message quotes all %d bytes" % len(big))
        close_box(box)

        # 2. Every field keeps its text. After the box the focus is back on
        # the button: five back-tabs reach Edit1.
        back_tabs(5)
        c.wait_for('Edit1 to hold the megabyte still',
                   lambda: c.focused_holds(big, big_wait), big_wait)
        for number, expected in enumerate(['1,90', '1,90', '975,00'], 2):
            tabs(1)
            c.wait_for("Edit%d to hold '%s'" % (number, expected),
                       lambda: c.focused_holds(expected))
        c.note('Edit1 to Edit4 kept their texts')

        # 3. Strange texts in Edit2, each refused. Edit1 gets its start text
        # back first.
        back_tabs(3)
        c.paste('63,00')
        for strange in [b'1,90\t', b'1,90\n2', b'\xef\xbc\x91,90', b' 1,90 x']:
            shown = repr(strange.decode())
            tabs(1)  # Edit2
            c.paste(strange)
            tabs(4)  # Button1
            box, took = press_expecting_box('Edit2 = ' + shown)
            close_box(box)
            back_tabs(5)  # Edit1
            c.note('Edit2 = %s: held as pasted, refused, box after %d ms'
                   % (shown, took))

        # A lone separator as the stress reads as zero. After Enter on the
        # button a back-tab reaches Edit5 and its text is copied; a box
        # instead means the input was refused.
        tabs(1)  # Edit2
        c.paste('1,90')
        tabs(2)  # Edit4
        c.paste(',')
        tabs(2)  # Button1
        c.xdotool('key', 'Return', 'shift+Tab')
        c.offer_marker()
        c.xdotool('key', '--clearmodifiers', 'ctrl+a')

        def box_or_result():
            if not isinstance(c.window_named(box_title), NotYet):
                return 'box'
            if not isinstance(c.selection_taken('primary'), NotYet):
                return 'result'
            return NotYet('no box, and Edit5 selected nothing yet')
        outcome = c.wait_for('a result in Edit5 or an error box', box_or_result)
        if outcome != 'result':
            c.fail('a lone separator as the stress was refused; %s'
                   % c.keep_screenshot('lone-separator'))
        c.offers.pop('primary')
        result = c.selection_text('primary').decode('utf-8', 'replace')
        if result != '0,00 kgf':
            c.fail("a lone separator as the stress gave '%s', not '0,00 kgf'"
                   % result)
        c.note('a lone separator reads as zero: ' + result)

        if isinstance(c.app_running(), NotYet):
            c.fail('freijo ended during the checks')
        c.note('all checks passed')
    return 0


if __name__ == '__main__':
    sys.exit(main(sys.argv[1:]))
