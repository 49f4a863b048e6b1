#!/usr/bin/env python3
"""The real-Wayland check: starts freijo as a native Wayland client of a
headless weston (Qt's wayland platform, Qt's own title bar) and checks, from
the protocol log and from screenshots of the compositor's output:

 1. the window announces the app id "freijo" (so the desktop finds
    freijo.desktop and its icon) and the title the layout gives it;
 2. at start the whole layout shows: the last line of advice (blue) is drawn
    below the first (red), which a client area too low for the controls
    (scroll bars) hides;
 3. when the compositor goes away the program ends with exit status 0;
 4. the error box is modal and stays over the main window: on a second
    weston, tests/ui/shell/modal_box_test (the program's entry routine and window,
    driven through Qt's window-system interface, since headless weston has
    no input devices) brings the box up with a span of 0 and checks from
    inside that input to the main window is blocked until OK and that the
    box is the main window's transient child; here the protocol log must
    show the box's xdg_toplevel given the main window's as its parent
    (set_parent), which keeps it above that window on the desktop, and the
    pictures the box drawn over the main window.

    wayland_check.py [--scale N] FREIJO_BINARY [SCREENSHOT.png]

--scale N gives weston's output the scale N (device pixels per window
pixel). With a screenshot path, the output is saved there with the window,
and beside it (SCREENSHOT-box.png) with the error box over the window. The
test program is looked for in the build tree FREIJO_BINARY comes from
(../tests/ui/shell/modal_box_test), or where FREIJO_BOX_TEST names it. Keys and
clicks of a user's are tested under X (xcheck.py). Needs (Debian 12):
weston qt6-wayland imagemagick fontconfig. Every wait is bounded (X_WAIT
seconds, 20 by default); any failure exits non-zero.
"""
import glob
import os
import re
import shutil
import stat
import subprocess
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from xsession import (SHOTS, TEST_PROGRAM_WAIT, WAIT, Check,  # noqa: E402
                      NotYet, WaitTimeout, pt_br_available, read_text,
                      stop_process, until)

BLUE = 'rgb(0,0,255)'
RED = 'rgb(255,0,0)'
BACKGROUND = 'rgb(32,64,96)'
GEOMETRY = re.compile(r'^(\d+)x(\d+)\+(\d+)\+(\d+)$')
TOPLEVEL = re.compile(r'xdg_toplevel[@#](\d+)')


def parse(argv):
    scale = 1
    if argv[:1] == ['--scale']:
        if len(argv) < 2 or not re.fullmatch(r'[1-4]', argv[1]):
            print('%s: --scale takes 1 to 4' % sys.argv[0], file=sys.stderr)
            sys.exit(2)
        scale = int(argv[1])
        argv = argv[2:]
    if not 1 <= len(argv) <= 2:
        print('usage: %s [--scale N] FREIJO_BINARY [SCREENSHOT.png]'
              % sys.argv[0], file=sys.stderr)
        sys.exit(2)
    return scale, argv[0], (argv[1] if len(argv) == 2 else None)


def program_lines(log, count):
    """The last lines the program wrote itself (the protocol log's lines
    start with a time in brackets)."""
    lines = [line for line in read_text(log).splitlines()
             if not line.startswith('[')]
    return '\n'.join(lines[-count:])


def box_parents(log, box_title):
    """The titles of the parents the protocol log gives each toplevel titled
    `box_title` ("(none)" for none). Object ids are used again once freed,
    so each get_toplevel starts a new toplevel; the titles tell the box from
    the main window."""
    current, titles, parents = {}, {}, {}
    count = 0

    def toplevel(text):
        found = TOPLEVEL.search(text)
        return current.get(found.group(1)) if found else None

    for line in read_text(log).splitlines():
        if '-> xdg_' not in line:
            continue
        if re.search(r'get_toplevel\(new id xdg_toplevel[@#]\d+\)', line):
            count += 1
            current[TOPLEVEL.search(line).group(1)] = count
        elif re.search(r'xdg_toplevel[@#]\d+\.set_title\(', line):
            text = re.sub(r'^[^"]*"', '', line, count=1)
            titles[toplevel(line)] = re.sub(r'"\)$', '', text)
        elif re.search(r'xdg_toplevel[@#]\d+\.set_parent\(', line):
            argument = re.sub(r'^.*set_parent\(', '', line)
            parents[toplevel(line)] = (toplevel(argument)
                                       if re.match(r'xdg_toplevel[@#]', argument)
                                       else None)
    return [(titles.get(parents[i], '') if parents.get(i) else '(none)')
            for i in range(1, count + 1) if titles.get(i) == box_title]


def main(argv):
    scale, binary, shot = parse(argv)
    with Check('wayland-check', prefix='') as c:
        c.require_executable(binary)
        box_test = c.box_test_for(binary)
        c.require_tools(['weston', 'weston-screenshooter', 'convert', 'compare',
                         'identify'], 'weston imagemagick')
        plugin = 'qt6/plugins/platforms/libqwayland-generic.so'
        if not (glob.glob('/usr/lib/*/' + plugin)
                or os.path.exists('/usr/lib/' + plugin)):
            c.fail("Qt's wayland platform is missing (apt-get install "
                   "qt6-wayland)")
        title = c.title

        # A compositor of our own: a private runtime folder, a headless
        # output of WIDTH x HEIGHT window pixels drawn by the CPU renderer
        # (screenshots need one), --debug for the screenshooter.
        c.env.pop('DISPLAY', None)
        runtime = os.path.join(c.work, 'runtime')
        os.mkdir(runtime, 0o700)
        c.env['XDG_RUNTIME_DIR'] = runtime
        compositor = {}

        def start_weston(socket, width, height, config=None):
            log = os.path.join(c.work, socket + '.log')
            weston = c.spawn(
                ['weston'] + (['--config=' + config] if config else []) +
                ['--backend=headless-backend.so', '--use-pixman',
                 '--width=%d' % width, '--height=%d' % height,
                 '--scale=%d' % scale, '--socket=' + socket, '--idle-time=0',
                 '--debug'], log, c.env)
            c.started.append(weston)
            compositor['process'] = weston

            def listens():
                if weston.poll() is not None:
                    return NotYet('weston ended: ' + read_text(log, 2000))
                try:
                    if stat.S_ISSOCK(os.stat(os.path.join(runtime, socket)).st_mode):
                        return True
                except OSError:
                    pass
                return NotYet('no socket %s yet' % socket)
            c.wait_for('weston to open its socket', listens)
            c.env['WAYLAND_DISPLAY'] = socket

        def stop_weston():
            stop_process(compositor.pop('process'))

        start_weston('wayland-freijo-check', 1280, 800)
        locale_env = {'LC_ALL': 'pt_BR.UTF-8'} if pt_br_available() else {}
        wayland_env = dict({'QT_QPA_PLATFORM': 'wayland',
                            'WAYLAND_DEBUG': 'client'}, **locale_env)
        app = c.start_app([binary], c.program_env(wayland_env, ('DISPLAY',)))

        shots = os.path.join(c.work, 'shots')

        def screenshot(out):
            """The output as a picture; weston-screenshooter writes it into
            the current folder under a name of its own."""
            os.makedirs(shots, exist_ok=True)
            for old in glob.glob(os.path.join(shots, 'wayland-screenshot-*.png')):
                os.remove(old)
            try:
                if subprocess.run(['weston-screenshooter'], cwd=shots, env=c.env,
                                  stdout=subprocess.DEVNULL,
                                  stderr=subprocess.DEVNULL,
                                  timeout=10).returncode != 0:
                    return False
            except subprocess.TimeoutExpired:
                return False
            made = glob.glob(os.path.join(shots, 'wayland-screenshot-*.png'))
            if not made:
                return False
            shutil.move(made[0], out)
            return True

        def geometry(*convert_args):
            """The bounding box (W, H, X, Y) convert prints with '%@', or
            None."""
            printed = c.out('convert', *convert_args, '-format', '%@', 'info:',
                            timeout=60).strip()
            found = GEOMETRY.match(printed)
            return tuple(int(v) for v in found.groups()) if found else None

        def colour_box(picture, colour):
            """The bounding box (W, H, X, Y) of the pixels of one exact
            colour, or None where there is none: a picture taken before
            anything is drawn holds none, and its box is no box."""
            printed = c.out('convert', picture, '-fill', 'black', '+opaque', colour,
                            '-fill', 'white', '-opaque', colour,
                            '-format', '%[fx:maxima] %@', 'info:', timeout=60).split()
            if len(printed) != 2 or float(printed[0]) == 0:
                return None
            found = GEOMETRY.match(printed[1])
            return tuple(int(v) for v in found.groups()) if found else None

        settle = {'saw': ''}

        def settled_screenshot(out, check):
            """Takes pictures of the output into `out` until two in a row,
            half a second apart, are the same and check(out) passes on the
            second, for at most X_WAIT seconds (and once more at the end).
            The pictures are compared as weston's screenshooter writes them,
            byte for byte (it encodes the same pixels the same way), and the
            check, which reads the picture with ImageMagick, runs only on a
            picture that has settled: on a loaded machine each reading takes
            seconds, and a wait spent reading pictures still changing would
            see too few. What check saw last is left in settle['saw']."""
            settle['saw'] = ''
            previous = {}

            def settled():
                if not screenshot(out):
                    return NotYet('no picture from weston-screenshooter')
                with open(out, 'rb') as f:
                    picture = f.read()
                if picture != previous.get('picture'):
                    previous['picture'] = picture
                    return NotYet('the output still changing')
                return check(out)
            try:
                until(settled, 'the output to settle', WAIT, interval=0.5)
                return True
            except WaitTimeout as timeout:
                settle['saw'] = str(timeout.seen)
            # The last picture seen, kept for whoever reads the failure.
            if os.path.exists(out):
                os.makedirs(SHOTS, exist_ok=True)
                kept = os.path.join(SHOTS, 'wayland-check-%s-%s' % (
                    time.strftime('%H%M%S'), os.path.basename(out)))
                shutil.copy(out, kept)
                settle['saw'] += ' (screenshot: %s)' % kept
            settle['saw'] += '\n' + c.stuck_report()
            return False

        # The window is up once both its red and its blue texts are drawn.
        boxes = {}

        def window_drawn(picture):
            if app.poll() is not None:
                c.fail('freijo ended early: ' + program_lines(c.app_log, 5))
            boxes['blue'] = colour_box(picture, BLUE)
            boxes['red'] = colour_box(picture, RED)
            if boxes['blue'] and boxes['red']:
                return True
            return NotYet('the blue text at %s, the red at %s'
                          % (boxes['blue'], boxes['red']))

        screen = os.path.join(c.work, 'screen.png')
        if not settled_screenshot(screen, window_drawn):
            c.fail('no settled window drawn within %g s%s' % (WAIT, settle['saw']))
        if shot:
            shutil.copy(screen, shot)

        # libwayland writes an object as xdg_toplevel@25 up to 1.22 (Debian
        # 12) and as xdg_toplevel#25 from 1.23 on (Debian 13).
        log = read_text(c.app_log)
        if not re.search(r'xdg_toplevel[@#][0-9]*\.set_app_id\("freijo"\)', log):
            c.fail('the window did not announce the app id freijo')
        if 'set_title("%s")' % title not in log:
            c.fail("the window did not announce the title '%s'" % title)

        # The last line of advice (blue) lies wholly below the first line
        # (red): it is hidden whenever the client area is too low.
        _, blue_h, _, blue_y = boxes['blue']
        _, red_h, _, red_y = boxes['red']
        blue_bottom, red_bottom = blue_y + blue_h, red_y + red_h
        if blue_bottom < red_bottom + 12 * scale:
            c.fail('the last line of advice is not shown (blue ends at %d, red '
                   'at %d)' % (blue_bottom, red_bottom))

        # The desktop going away: the compositor ends, the program ends
        # with 0.
        stop_weston()
        status = c.wait_for_exit(app, 'the compositor ended')
        c.app = None
        if status != 0:
            c.fail('freijo ended with status %d when the compositor went away: '
                   '%s' % (status, program_lines(c.app_log, 3)))

        # --- the error box over the main window ----------------------------

        # An output smaller than the main window, without the shell's panel:
        # the window covers all of it, so the box, which weston places inside
        # the output, lies over the window wherever it goes, and the plain
        # background shows whether the window covers the output.
        ini = os.path.join(c.work, 'box-weston.ini')
        with open(ini, 'w') as f:
            f.write('[shell]\npanel-position=none\n'
                    'background-color=0xff204060\n')
        start_weston('wayland-freijo-box', 600, 320, ini)
        pause = os.path.join(c.work, 'pause')
        os.mkdir(pause)
        test_log = os.path.join(c.work, 'box-test.log')
        test = c.start_app([box_test], c.program_env(
            dict(wayland_env, FREIJO_TEST_PAUSE_DIR=pause), ('DISPLAY',)),
            'box-test.log')
        box_title = c.box_title_for(box_test, binary)

        def covered(picture):
            """No pixel of the background shows in the picture, but for the
            window's rounded top corners."""
            corner = 4 * scale
            width = int(c.out('identify', '-format', '%w', picture, timeout=60))
            # ImageMagick 7 (Debian 13) gives the picture an alpha channel
            # when it draws on it, which would count in the mean: only the
            # colours count.
            uncovered = c.out(
                'convert', picture, '-fill', 'black',
                '-draw', 'rectangle 0,0 %d,%d' % (corner - 1, corner - 1),
                '-draw', 'rectangle %d,0 %d,%d' % (width - corner, width - 1,
                                                   corner - 1),
                '-fill', 'black', '+opaque', BACKGROUND, '-fill', 'white',
                '-opaque', BACKGROUND, '-alpha', 'off', '-precision', '15',
                '-format', '%[fx:round(mean*w*h)]', 'info:', timeout=60).strip()
            if uncovered == '0':
                return True
            return NotYet('%s pixels of the background show' % uncovered)

        c.wait_for("the test's error box",
                   lambda: c.test_paused_at(test, test_log, pause, 'box'))
        with open(os.path.join(pause, 'box.up')) as f:
            box_width, box_height, content_left, content_top = (
                int(v) for v in f.read().split()[:4])
        box_png = os.path.join(c.work, 'box.png')
        gone_png = os.path.join(c.work, 'gone.png')
        if not settled_screenshot(box_png, covered):
            c.fail('no settled picture of the box within %g s; last saw: %s'
                   % (WAIT, settle['saw']))
        open(os.path.join(pause, 'box.done'), 'w').close()
        c.wait_for('the test to close the box',
                   lambda: c.test_paused_at(test, test_log, pause, 'gone'))
        if not settled_screenshot(gone_png, covered):
            c.fail('no settled picture without the box within %g s; last saw: '
                   '%s' % (WAIT, settle['saw']))
        open(os.path.join(pause, 'gone.done'), 'w').close()
        status = c.wait_for_exit(test, 'its pictures were taken',
                                  TEST_PROGRAM_WAIT + WAIT)
        c.app = None
        c.test_passed(status, test_log,
                      'ModalBoxTest::boxBlocksAndStaysOverTheMainWindow')
        if shot:
            shutil.copy(box_png, re.sub(r'\.png$', '', shot) + '-box.png')

        # The pictures: the main window covers the whole output, with the
        # box and without. What the box changed fits in a rectangle of the
        # box's outer size (the box may look like the window beneath in
        # places), and at one of the places this leaves for the box, the
        # output shows the box's contents exactly as the test drew them: the
        # whole box drawn over the main window.
        changed = geometry(box_png, gone_png, '-compose', 'difference',
                           '-composite', '-threshold', '0')
        if not changed:
            c.fail('the box does not show over the main window')
        cw, ch, cx, cy = changed
        where = '%dx%d+%d+%d' % changed
        if cw > box_width or ch > box_height:
            c.fail('more changed (%s) than the box covers (%dx%d)'
                   % (where, box_width, box_height))
        content = os.path.join(pause, 'box-content.png')
        content_width, content_height = (int(v) for v in c.out(
            'identify', '-format', '%w %h', content, timeout=60).split())
        left = max(cx + cw - box_width + content_left, 0)
        top = max(cy + ch - box_height + content_top, 0)
        area = os.path.join(c.work, 'box-area.png')
        c.tool('convert', box_png, '-crop', '%dx%d+%d+%d' % (
            content_width + box_width - cw, content_height + box_height - ch,
            left, top), '+repage', area, timeout=60)
        compared = c.tool('compare', '-metric', 'AE', '-subimage-search', area,
                          content, 'null:', timeout=120)
        found = (compared.stdout + compared.stderr).decode('utf-8', 'replace')
        at = re.match(r'0 @ (\d+),(\d+)', found)
        if not at:
            c.fail("the box's contents are not on the output where it changed "
                   "the picture (%s): %s" % (where, found.strip()))
        box_at = '%d,%d' % (left + int(at.group(1)) - content_left,
                            top + int(at.group(2)) - content_top)

        # The protocol log: the box's toplevel got the main window's as its
        # parent.
        parents = box_parents(test_log, box_title)
        if not parents:
            c.fail("no toplevel titled '%s' in the protocol log" % box_title)
        if set(parents) != {title}:
            c.fail("the box's toplevel has the parent '%s', not the main window "
                   "'%s'" % (' '.join(parents), title))
        stop_weston()
        print("wayland-check: scale %d: window '%s' (app id freijo) shows the "
              "whole layout; exit status 0 when the compositor ends; the error "
              "box blocks the main window, is drawn whole over it (at %s) and "
              "has its toplevel as parent" % (scale, title, box_at))
    return 0


if __name__ == '__main__':
    sys.exit(main(sys.argv[1:]))
