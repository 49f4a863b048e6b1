#!/usr/bin/env python3
"""The real-X check: starts freijo under Xvfb with a small window manager,
waits for its window, shows the error box for a span of 0 (typed as a user
would), closes the box and then the window as the window manager does
(WM_DELETE_WINDOW), and checks that the program ends with exit status 0.
Then, on the same display, tests/ui/shell/modal_box_test (the program's entry
routine and window, driven through Qt's window-system interface) checks
that the box blocks input to the main window until OK and is its transient
child; meanwhile the window manager must have the box as transient for the
main window (WM_TRANSIENT_FOR) and stacked above it. The test is looked for
in the build tree FREIJO_BINARY comes from (../tests/ui/shell/modal_box_test), or
where FREIJO_BOX_TEST names it.

    xcheck.py [--scale FACTOR] [--gtk-dark] FREIJO_BINARY [SCREENSHOT.png]

With a screenshot path, the screen is saved there with the main window, and
beside it (SCREENSHOT-error.png) with the error box, each once the screen
has stopped changing.
--scale FACTOR (1.25, 1.5, 2, 3...) runs the window with Qt's device pixel
ratio FACTOR (QT_SCALE_FACTOR) on a 2560x1600 screen: instead of the outer
rectangle at 96 dpi, the window's client area must then hold the controls'
area, FACTOR times as many pixels on screen. Both as the layout has them
(layout_facts.py).
--gtk-dark runs both under GNOME's dark style, as a GNOME user with Qt's
GTK platform theme has it (QT_QPA_PLATFORMTHEME=gtk3,
GTK_THEME=Adwaita:dark; needs qt6-gtk-platformtheme).
Needs (Debian 12): xvfb openbox wmctrl xdotool xclip x11-utils fontconfig
imagemagick. Every step waits for the state it needs, for at most X_WAIT
seconds (20 by default); a time-out fails with what was seen and a
screenshot kept in X_SHOTS (default build/screenshots).
"""
import os
import re
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from xsession import (TEST_PROGRAM_WAIT, WAIT, Check, NotYet,  # noqa: E402
                      gtk_theme_installed, pt_br_available)


def usage():
    print('usage: %s [--scale FACTOR] [--gtk-dark] FREIJO_BINARY '
          '[SCREENSHOT.png]' % sys.argv[0], file=sys.stderr)
    sys.exit(2)


def parse(argv):
    scale = None
    theme = {}
    if argv[:1] == ['--scale']:
        if len(argv) < 2 or not re.fullmatch(r'[0-9]+(\.[0-9]+)?', argv[1]):
            print('%s: --scale takes a number' % sys.argv[0], file=sys.stderr)
            sys.exit(2)
        scale = argv[1]
        argv = argv[2:]
    if argv[:1] == ['--gtk-dark']:
        theme = {'QT_QPA_PLATFORMTHEME': 'gtk3', 'GTK_THEME': 'Adwaita:dark'}
        argv = argv[1:]
    if not 1 <= len(argv) <= 2:
        usage()
    return scale, theme, argv[0], (argv[1] if len(argv) == 2 else None)


def window_ids(xprop_output):
    """The window ids (numbers) in xprop's answer for a window property."""
    words = xprop_output.split('#', 1)[-1].replace(',', ' ').split()
    return [int(w, 16) for w in words if w.startswith('0x')]


def main(argv):
    scale, theme, binary, shot = parse(argv)
    with Check('xcheck') as c:
        c.require_executable(binary)
        box_test = c.box_test_for(binary)
        c.require_tools(['Xvfb', 'openbox', 'wmctrl', 'xdotool', 'xclip',
                         'xprop', 'xwininfo', 'fc-match', 'import'],
                        'xvfb openbox wmctrl xdotool xclip x11-utils '
                        'fontconfig imagemagick')
        if theme and not gtk_theme_installed():
            c.fail("Qt's GTK platform theme is missing (apt-get install "
                   "qt6-gtk-platformtheme)")

        c.require_layout_faces()

        # The error box is captioned with the title made from the
        # executable's name.
        box_title = c.box_title_for(binary)
        title = c.title

        scale_env = {}
        if scale:
            scale_env = {'QT_SCALE_FACTOR': scale}
        c.start_x_session('2560x1600' if scale else '1280x800')

        # With a comma as decimal separator, as the start texts are written,
        # when that locale is there: the box then reports the division by
        # zero.
        locale_env = {'LC_ALL': 'pt_BR.UTF-8'} if pt_br_available() else {}
        app_env = c.program_env(dict(locale_env, **scale_env, **theme))
        c.start_app([binary], app_env)
        window = c.show_main_window()

        def outer_geometry_is(expected):
            """The stored outer rectangle, frame and title bar included."""
            extents = c.out('xprop', '-id', window, '_NET_FRAME_EXTENTS')
            if '=' not in extents:
                return NotYet('no frame extents yet')
            left, right, top, bottom = (
                int(v) for v in extents.split('=', 1)[1].replace(',', ' ').split())
            info = c.out('xwininfo', '-id', window)

            def field(name):
                return int(re.search(r'^\s*%s:\s*(-?\d+)' % name, info,
                                     re.M).group(1))
            got = '%d,%d %dx%d' % (
                field('Absolute upper-left X') - left,
                field('Absolute upper-left Y') - top,
                field('Width') + left + right, field('Height') + top + bottom)
            return True if got == expected else NotYet('outer rectangle ' + got)

        def holds_controls():
            """At a scale: the client area, in screen pixels, holds the
            controls' area."""
            info = c.out('xwininfo', '-id', window)
            w = int(re.search(r'^\s*Width:\s*(\d+)', info, re.M).group(1))
            h = int(re.search(r'^\s*Height:\s*(\d+)', info, re.M).group(1))
            factor = float(scale)
            if (w >= c.layout['extent_w'] * factor
                    and h >= c.layout['extent_h'] * factor):
                return True
            return NotYet('client area %dx%d' % (w, h))

        # A taskbar, or the window iconified, shows the window's icon name:
        # the application title. The title bar keeps the caption. Qt sets the
        # desktop's UTF-8 names only (not ICCCM's WM_ICON_NAME), which are
        # what a taskbar reads first.
        def named(expected):
            for prop, want in expected:
                answer = c.out('xprop', '-id', window, prop)
                if ' = ' not in answer:
                    return NotYet('no %s yet' % prop)
                got = answer.split(' = ', 1)[1].strip()
                if got != '"%s"' % want:
                    return NotYet('%s = %s' % (prop, got))
            return True
        c.wait_for("the icon name '%s' and the caption '%s'"
                   % (box_title, title),
                   lambda: named([('_NET_WM_ICON_NAME', box_title),
                                  ('_NET_WM_NAME', title)]))

        if not scale:
            outer = c.layout['outer']
            c.wait_for("the window's outer rectangle to be %s" % outer,
                       lambda: outer_geometry_is(outer))
        else:
            c.wait_for('the client area to hold the controls at scale %s'
                       % scale, holds_controls)
        if shot:
            c.wait_for('the screen to settle', c.screen_still)
            c.screenshot(shot)

        # Edit1 has the focus with its text selected: type 0 over it, wait
        # until the field holds it, Tab to the button (five times) and press
        # Enter.
        c.wait_for('Edit1 to hold its start text',
                   lambda: c.focused_holds('63,00'))
        c.xdotool('type', '0')
        c.wait_for("Edit1 to hold '0'", lambda: c.focused_holds('0'))
        c.xdotool('key', '--delay', '20', 'Tab', 'Tab', 'Tab', 'Tab', 'Tab',
                  'Return')
        box = c.wait_for("an error box '%s'" % box_title,
                         lambda: c.visible_window_named(box_title))
        if shot:
            c.wait_for('the screen to settle', c.screen_still)
            c.screenshot(re.sub(r'\.png$', '', shot) + '-error.png')
        c.wait_for('the error box to have the focus', lambda: c.has_focus(box))
        c.xdotool('key', 'Return')

        # Only shown windows count: Qt's GTK platform theme leaves GTK's
        # hidden client leader window, named after the program as the box
        # is.
        def box_closed():
            if isinstance(c.visible_window_named(box_title), NotYet):
                return True
            return NotYet('the box still shows')
        c.wait_for('the error box to close', box_closed)
        c.wait_for('the main window to have the focus back',
                   lambda: c.has_focus(window))

        # Close as the desktop does: the window manager sends
        # WM_DELETE_WINDOW.
        c.close_expecting_zero(window)

        # The error box over the main window, from the test program.
        pause = os.path.join(c.work, 'pause')
        os.mkdir(pause)
        test_log = os.path.join(c.work, 'box-test.log')
        test = c.start_app([box_test], c.program_env(dict(
            {'FREIJO_TEST_PAUSE_DIR': pause}, **locale_env, **scale_env,
            **theme)), 'box-test.log')
        c.wait_for("the test's error box",
                   lambda: c.test_paused_at(test, test_log, pause, 'box'))
        test_window = c.visible_window_named(title)
        if isinstance(test_window, NotYet):
            c.fail("the test's main window is not there")
        test_box = c.visible_window_named(c.box_title_for(box_test, binary))
        if isinstance(test_box, NotYet):
            c.fail("the test's error box is not there")
        transient = window_ids(c.out('xprop', '-id', test_box,
                                     'WM_TRANSIENT_FOR'))
        if transient != [int(test_window)]:
            c.fail("the box is transient for '%s', not the main window %#x"
                   % (' '.join('%#x' % t for t in transient) or 'nothing',
                      int(test_window)))
        # The window manager's stacking order, bottom to top: the box above
        # the main window.
        order = []
        for window_id in window_ids(c.out('xprop', '-root',
                                          '_NET_CLIENT_LIST_STACKING')):
            if window_id == int(test_window):
                order.append('window')
            elif window_id == int(test_box):
                order.append('box')
        if order != ['window', 'box']:
            c.fail("stacking, bottom to top: '%s' (the box belongs above the "
                   "window)" % ' '.join(order))
        open(os.path.join(pause, 'box.done'), 'w').close()
        c.wait_for('the test to close the box',
                   lambda: c.test_paused_at(test, test_log, pause, 'gone'))
        open(os.path.join(pause, 'gone.done'), 'w').close()
        status = c.wait_for_exit(test, "the test's box was closed",
                                  TEST_PROGRAM_WAIT + WAIT)
        c.app = None
        c.test_passed(status, test_log,
                      'ModalBoxTest::boxBlocksAndStaysOverTheMainWindow')

        described = ''.join(['scale %s: ' % scale if scale else '',
                             ' '.join('%s=%s' % kv for kv in theme.items())
                             + ': ' if theme else ''])
        print("xcheck: %swindow '%s' shown, error box '%s' shown and closed, "
              "exit status 0; the test's box blocked its main window, stacked "
              "above it as its transient" % (described, title, box_title))
    return 0


if __name__ == '__main__':
    sys.exit(main(sys.argv[1:]))
