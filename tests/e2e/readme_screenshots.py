#!/usr/bin/env python3
"""The README's pictures of the window (the driver of
tools/readme-screenshots.sh): starts freijo under Xvfb with a small window
manager, calculates the start values (Tab to the button, Enter), tabs back
to Edit1 and saves the window's client area once it has stopped changing,
with Edit1's caret shown.

    readme_screenshots.py [--scale FACTOR | --gtk-dark] FREIJO_BINARY OUT.png

--scale runs the window with Qt's device pixel ratio FACTOR
(QT_SCALE_FACTOR) on a 2560x1600 screen. --gtk-dark runs it under GNOME's
dark style through Qt's GTK platform theme (docs/dark-desktop.png): the
load calculated, Edit5 entered by keyboard (its text selected) and its
context menu opened with the mouse; the picture is the window with its
frame and the menu, on a margin of the screen around them. Needs what
xcheck.py needs. Every step waits for the state it needs, for at most
X_WAIT seconds (20 by default).
"""
import os
import re
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import layout_facts  # noqa: E402
from xsession import Check, NotYet, pt_br_available  # noqa: E402

# The dark desktop's picture: the margin of screen kept around the window's
# frame, and the size of the picture, which holds the context menu too.
DARK_MARGIN = 10
DARK_SIZE = (760, 440)


def usage(message='usage: tools/readme-screenshots.sh [--scale FACTOR | --gtk-dark] '
                  'FREIJO_BINARY OUT.png'):
    print(message, file=sys.stderr)
    sys.exit(2)


def main(argv):
    scale = None
    if argv[:1] == ['--scale']:
        if len(argv) < 2 or not re.fullmatch(r'[0-9]+(\.[0-9]+)?', argv[1]):
            usage('readme-screenshots: --scale takes a number')
        scale = argv[1]
        argv = argv[2:]
    dark = argv[:1] == ['--gtk-dark']
    if dark:
        argv = argv[1:]
    if len(argv) != 2:
        usage()
    binary, out = argv
    with Check('readme-screenshots') as c:
        c.require_executable(binary)
        c.require_layout_faces()
        if not pt_br_available():
            c.fail('the locale pt_BR.UTF-8 is missing')

        c.start_x_session('2560x1600' if scale else '1280x800')
        extra = {'LC_ALL': 'pt_BR.UTF-8'}
        if scale:
            extra['QT_SCALE_FACTOR'] = scale
        if dark:
            extra.update(QT_QPA_PLATFORMTHEME='gtk3', GTK_THEME='Adwaita:dark')
        c.start_app([binary], c.program_env(extra))
        window = c.show_main_window()

        def edit_holds(what, text):
            c.wait_for(what, lambda: c.focused_holds(text))

        def keys(*names):
            c.xdotool('key', '--delay', '20', *names)

        edit_holds('Edit1 to hold its start text', '63,00')
        # Calculate, then back to Edit1 (its text selected) and read the
        # result there: Shift+Tab from Edit1 is Button1, once more Edit5.
        keys('Tab', 'Tab', 'Tab', 'Tab', 'Tab', 'Return', 'Tab')
        edit_holds('Edit1 to have the focus again', '63,00')
        keys('shift+Tab', 'shift+Tab')
        edit_holds('Edit5 to hold the load', '70,77 kgf')
        if dark:
            return dark_desktop(c, window, out)
        keys('Tab', 'Tab')
        edit_holds('Edit1 to have the focus again', '63,00')

        # Edit1's caret blinks: the picture is taken with it shown, the
        # darker of two settled pictures of the window a blink apart. A
        # picture is settled when the next one is the same; `other`, when
        # given, is one it must differ from.
        last = {}

        def window_settled(other=None):
            shot = c.tool('import', '-window', window, 'ppm:-', timeout=30)
            if shot.returncode != 0 or not shot.stdout:
                return NotYet('import failed')
            now = shot.stdout
            if last.get('picture') == now:
                if other is not None and now == other:
                    return NotYet('the picture has not changed')
                return now
            last['picture'] = now
            return NotYet('the window is still changing')

        pictures = {}
        pictures['a'] = c.wait_for('the window to settle', window_settled)
        last.clear()
        pictures['b'] = c.wait_for('the caret to blink',
                                   lambda: window_settled(pictures['a']))
        means = {}
        for name, picture in pictures.items():
            path = os.path.join(c.work, name + '.ppm')
            with open(path, 'wb') as f:
                f.write(picture)
            means[name] = float(c.out('convert', path, '-format',
                                      '%[fx:mean]', 'info:'))
        darker = 'a' if means['a'] <= means['b'] else 'b'
        if c.tool('convert', os.path.join(c.work, darker + '.ppm'),
                  out).returncode != 0:
            c.fail('could not write %s' % out)
        size = c.out('identify', '-format', '%wx%h', out)
        print('readme-screenshots: %swindow saved in %s (%s)'
              % ('scale %s: ' % scale if scale else '', out, size))
    return 0


def dark_desktop(c, window, out):
    """Opens Edit5's context menu with the mouse, over the right of its
    text, and saves the screen around the window's frame (which the window
    manager puts at the layout's stored outer rectangle, as xcheck.py
    holds) and the menu once it has stopped changing."""
    facts = layout_facts.facts()
    edit5 = facts['controls']['Edit5']
    c.xdotool('mousemove', '--window', window,
              str(edit5['Left'] + edit5['Width'] * 4 // 5),
              str(edit5['Top'] + edit5['Height'] // 2))
    last = {}

    def screen(other=None):
        """The screen once it is settled (the same as the last look), and
        unlike `other` when given."""
        shot = c.tool('import', '-window', 'root', 'ppm:-', timeout=30)
        if shot.returncode != 0 or not shot.stdout:
            return NotYet('import failed')
        if last.get('picture') != shot.stdout:
            last['picture'] = shot.stdout
            return NotYet('the screen is still changing')
        if shot.stdout == other:
            return NotYet('the screen has not changed')
        return shot.stdout

    before = c.wait_for('the screen to settle', screen)
    c.xdotool('click', '3')
    last.clear()
    picture = c.wait_for('the context menu to open', lambda: screen(before))
    path = os.path.join(c.work, 'screen.ppm')
    with open(path, 'wb') as f:
        f.write(picture)
    left, top = (int(n) for n in facts['outer'].split()[0].split(','))
    crop = '%dx%d+%d+%d' % (DARK_SIZE[0], DARK_SIZE[1],
                            left - DARK_MARGIN, top - DARK_MARGIN)
    if c.tool('convert', path, '-crop', crop, '+repage', out).returncode != 0:
        c.fail('could not write %s' % out)
    print('readme-screenshots: the dark desktop saved in %s (%s)' % (out, crop))
    return 0

if __name__ == '__main__':
    sys.exit(main(sys.argv[1:]))
