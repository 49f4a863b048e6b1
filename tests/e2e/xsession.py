"""What the checks that drive the real program from outside share: a
scratch folder and the clean-up, bounded waits, an X display of their own
with a window manager, windows found by name, the keyboard focus, the
clipboard and the primary selection, and the test program that pauses for
pictures.

Waiting: a check never sleeps for a fixed time between an action and the
check of its effect. It waits for the state it needs with Check.wait_for,
which polls until the state holds, for at most X_WAIT seconds (20 by
default), and on time-out fails saying what was seen last, which windows
show, and keeps a picture of the screen in X_SHOTS (default:
build/screenshots at the top of the tree). Times are measured and printed
as figures; no check fails on one.
"""
import glob
import hashlib
import os
import random
import re
import shutil
import signal
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path[:0] = [HERE, os.path.dirname(HERE)]
import display  # noqa: E402
import layout_facts  # noqa: E402
import stuck_report  # noqa: E402
from waiting import NotYet, WaitTimeout, until  # noqa: E402,F401

TOP = os.path.normpath(os.path.join(HERE, '..', '..'))
WAIT = float(os.environ.get('X_WAIT', '20'))
SHOTS = os.environ.get('X_SHOTS') or os.path.join(TOP, 'build', 'screenshots')
display.WAIT = WAIT
# The longest single wait of the test program tests/ui/shell/modal_box_test (its
# kPictureWait, in seconds). A driver waiting for that program to end allows
# this and X_WAIT more, so that the program's own, more telling, failure
# comes first and a slow but working run is not cut short.
TEST_PROGRAM_WAIT = 30

# The tools' text handling is pinned: in the POSIX locale xdotool cannot
# match a title with an "ó". Each check starts the program with the locale
# it names.
TOOLS_LOCALE = {'LC_ALL': 'C.UTF-8'}


def now_ms():
    return int(time.monotonic() * 1000)


def pt_br_available():
    names = subprocess.run(['locale', '-a'], capture_output=True,
                           text=True).stdout.lower().split()
    return 'pt_br.utf8' in names or 'pt_br.utf-8' in names


def have_tool(name):
    return shutil.which(name) is not None


def read_text(path, limit=None):
    try:
        with open(path, 'rb') as f:
            data = f.read()
    except OSError:
        return ''
    if limit is not None:
        data = data[-limit:]
    return data.decode('utf-8', 'replace')


def exit_status(returncode):
    """A process's end as a shell reports it: 128 + N for signal N."""
    return returncode if returncode >= 0 else 128 - returncode


def stop_process(process):
    """Ends a process of ours: politely, then, if it is still there after
    5 s, for good."""
    if process is None or process.poll() is not None:
        return
    process.terminate()
    try:
        process.wait(timeout=5)
    except subprocess.TimeoutExpired:
        process.kill()
        process.wait()


def test_failures(log):
    """The failures a Qt Test program wrote to its log."""
    lines = [line for line in read_text(log).splitlines()
             if re.match(r'(FAIL!|SKIP|QFATAL|   )', line)]
    return '\n'.join(lines[:12])


# What a program started on our display must not take from the caller's
# environment: another platform, display or scale, or the caller's own
# session manager.
PROGRAM_UNSET = ('QT_QPA_PLATFORM', 'WAYLAND_DISPLAY', 'SESSION_MANAGER',
                 'QT_SCALE_FACTOR')


def program_env(base, extra, unset=PROGRAM_UNSET):
    """The environment for the program: `base` without `unset`, with
    `extra`."""
    env = dict(base)
    for name in unset:
        env.pop(name, None)
    env.update(extra)
    return env


def window_ids(xprop_output):
    """The window ids in xprop's answer for a window-list property."""
    return [word.rstrip(',') for word in xprop_output.split('#', 1)[-1].split()
            if word.startswith('0x')]


def visible_window(title, env):
    """The id of a viewable window of the window manager's named exactly
    `title` in _NET_WM_NAME, or None. That name is UTF-8 whatever the
    program's locale; WM_NAME, which xdotool matches, is not (in the POSIX
    locale Qt writes the title's UTF-8 bytes there as Latin-1)."""
    def tool(*args):
        return subprocess.run(list(args), env=dict(env, **TOOLS_LOCALE),
                              capture_output=True, text=True,
                              timeout=10).stdout
    for window in window_ids(tool('xprop', '-root', '_NET_CLIENT_LIST')):
        name = tool('xprop', '-id', window, '-notype', '_NET_WM_NAME').strip()
        if name != '_NET_WM_NAME = "%s"' % title:
            continue
        if 'Map State: IsViewable' in tool('xwininfo', '-id', window):
            return window
    return None


def title_pattern(title):
    """An anchored extended regular expression, as xdotool takes, matching
    exactly `title`."""
    return '^' + re.sub(r'([][.^$*+?(){}|\\])', r'\\\1', title) + '$'


class Check:
    """One check's run: its name (for messages and screenshots), a scratch
    folder `work`, and what it started, all ended and removed when the
    `with` block is left, whichever way."""

    def __init__(self, name, prefix='FAILED: '):
        self.name = name
        self.prefix = prefix
        self.work = tempfile.mkdtemp(prefix='freijo-%s.' % name)
        os.chmod(self.work, 0o700)
        self.env = dict(os.environ, **TOOLS_LOCALE)
        self.app = None
        self.started = []
        self.offers = {}
        self.x_state = None
        self._layout = None
        self._title = None

    @property
    def layout(self):
        """The layout's facts (layout_facts.py), read from the layout
        reader's dump when first asked for."""
        if self._layout is None:
            self._layout = layout_facts.facts()
        return self._layout

    @property
    def title(self):
        """The main window's title: the layout's, unless a check states the
        one it expects itself."""
        return self._title or self.layout['title']

    @title.setter
    def title(self, title):
        self._title = title

    def __enter__(self):
        # Ended from outside (a time-out of the runner's, Ctrl+C), a check
        # still stops what it started.
        signal.signal(signal.SIGTERM, lambda *_: sys.exit(128 + signal.SIGTERM))
        return self

    def __exit__(self, *exc):
        stop_process(self.app)
        for process in reversed(self.started):
            stop_process(process)
        self.stop_offers()
        if self.x_state:
            display.stop(self.x_state)
        shutil.rmtree(self.work, ignore_errors=True)
        return False

    # --- messages ----------------------------------------------------------

    def fail(self, message):
        sys.stdout.flush()
        print('%s: %s%s' % (self.name, self.prefix, message), file=sys.stderr,
              flush=True)
        raise SystemExit(1)

    def note(self, message):
        print('%s: %s' % (self.name, message), flush=True)

    # --- tools -------------------------------------------------------------

    def tool(self, *args, timeout=10, data=None):
        """Runs an outside tool on our display; its completed process (an
        empty one with status 124 when it ran out of time, as timeout(1)
        reports)."""
        try:
            return subprocess.run(list(args), env=self.env, input=data,
                                  capture_output=True, timeout=timeout)
        except subprocess.TimeoutExpired:
            return subprocess.CompletedProcess(args, 124, b'', b'')

    def out(self, *args, **kwargs):
        return self.tool(*args, **kwargs).stdout.decode('utf-8', 'replace')

    def require_executable(self, path):
        if not os.access(path, os.X_OK):
            self.fail('no executable at %s' % path)

    def require_tools(self, tools, packages):
        for name in tools:
            if not have_tool(name):
                self.fail('%s is missing (apt-get install %s)' % (name, packages))

    def require_layout_faces(self):
        """The window's faces as the desktop resolves them: Times New Roman
        must come out as its metric twin, Liberation Serif."""
        serif = self.out('fc-match', '-f', '%{family}', 'Times New Roman')
        if 'Liberation Serif' not in serif:
            self.fail("Times New Roman resolves to '%s', not Liberation Serif "
                      "(apt-get install fonts-liberation)" % serif)

    def box_test_for(self, binary):
        """The error box test of the build tree `binary` comes from
        (../tests/ui/shell/modal_box_test), or the one FREIJO_BOX_TEST names."""
        box_test = os.environ.get('FREIJO_BOX_TEST') or os.path.join(
            os.path.dirname(binary), '..', 'tests', 'ui', 'shell', 'modal_box_test')
        if not os.access(box_test, os.X_OK):
            self.fail('no modal_box_test at %s (build the tree\'s tests, or '
                      'name it in FREIJO_BOX_TEST)' % box_test)
        return box_test

    def box_title_for(self, executable, beside=None):
        """The error box's caption for `executable`, as the program makes
        it: asked of the build tree's window_rules (tests/e2e, beside the
        program `beside`, by default `executable`; or FREIJO_WINDOW_RULES),
        so the rule is written only once."""
        rules = os.environ.get('FREIJO_WINDOW_RULES') or os.path.join(
            os.path.dirname(beside or executable), '..', 'tests', 'e2e',
            'window_rules')
        if not os.access(rules, os.X_OK):
            self.fail('no window_rules at %s (build the tree\'s tests, or name '
                      'it in FREIJO_WINDOW_RULES)' % rules)
        printed = subprocess.run([rules, executable], capture_output=True)
        line = printed.stdout.decode('utf-8', 'replace').strip()
        if printed.returncode != 0 or not re.fullmatch(r'box_title=.+', line):
            self.fail('window_rules printed \'%s\'' % line)
        return line[len('box_title='):]

    # --- waiting -----------------------------------------------------------

    def wait_for(self, what, check, limit=None):
        """Polls check() until it returns something other than NotYet, for
        at most `limit` seconds (None: X_WAIT), and returns that (waiting.
        until). A time-out fails: "waited 20 s for WHAT; last saw: ...",
        with the windows, a screenshot and where the processes stand."""
        try:
            return until(check, what, WAIT if limit is None else limit)
        except WaitTimeout as timeout:
            self.fail('%s; windows: %s; %s\n%s'
                      % (timeout, self.visible_windows(),
                         self.keep_screenshot(what), self.stuck_report()))

    def wait_for_exit(self, process, what, limit=None):
        """Waits (at most X_WAIT seconds) for a process of ours to end; its
        exit status."""
        limit = WAIT if limit is None else limit
        try:
            return exit_status(process.wait(timeout=limit))
        except subprocess.TimeoutExpired:
            self.fail('the program still running %g s after %s\n%s'
                      % (limit, what, self.stuck_report()))

    def stuck_report(self):
        """Where everything this check started stands now: the program's
        and the servers' states and stacks, and the windows."""
        processes = []
        if self.app is not None and self.app.poll() is None:
            processes.append(('the program', self.app.pid))
        for process in self.started:
            if process.poll() is None:
                processes.append((os.path.basename(str(process.args[0])),
                                  process.pid))
        saved = display.load(self.x_state) if self.x_state else None
        for pid, name in (saved['pids'] if saved else []):
            processes.append((name, pid))
        return stuck_report.report(processes, self.env)

    def spawn(self, command, log, env):
        with open(log, 'wb') as out:
            return subprocess.Popen(command, stdin=subprocess.DEVNULL,
                                    stdout=out, stderr=subprocess.STDOUT,
                                    env=env)

    # --- the display -------------------------------------------------------

    def start_x_session(self, screen='1280x800', window_manager=True):
        """A display of our own at 96 dpi (Xvfb, WIDTHxHEIGHT at depth 24)
        with openbox on it, so windows get frames and WM_DELETE_WINDOW
        (unless window_manager is false)."""
        self.x_state = os.path.join(self.work, 'x')
        os.mkdir(self.x_state, 0o700)
        display.start_x(self.x_state, screen, window_manager)
        self.env.update(display.load(self.x_state)['env'])

    def program_env(self, extra, unset=PROGRAM_UNSET):
        return program_env(self.env, extra, unset)

    def visible_windows(self):
        """The names of the windows on the screen, for failure messages."""
        if 'DISPLAY' not in self.env:
            return 'none'
        ids = self.out('xdotool', 'search', '--onlyvisible', '--name', '.').split()
        names = ["'%s'" % self.out('xdotool', 'getwindowname', i).strip()
                 for i in ids]
        return ' '.join(names) or 'none'

    def keep_screenshot(self, what):
        """Keeps a picture of the whole screen in X_SHOTS, named for the
        check, the time and `what`; says where it went."""
        if 'DISPLAY' not in self.env:
            return '(no display to picture)'
        if not have_tool('import'):
            return "(no screenshot: imagemagick's import is missing)"
        slug = re.sub(r'[^A-Za-z0-9]+', '-', what)[:60].rstrip('-')
        os.makedirs(SHOTS, exist_ok=True)
        path = os.path.join(SHOTS, '%s-%s-%s.png'
                            % (self.name, time.strftime('%H%M%S'), slug))
        if self.tool('import', '-window', 'root', path, timeout=30).returncode == 0:
            return 'screenshot: ' + path
        return '(the screenshot failed)'

    def screenshot(self, path):
        if self.tool('import', '-window', 'root', path, timeout=30).returncode:
            self.fail('screenshot failed')

    def screen_still(self):
        """A check for wait_for: the screen's picture is the same as at the
        check before (a first call never passes). What a screenshot should
        catch once a window has painted."""
        now = hashlib.md5(self.tool('import', '-window', 'root', 'rgb:-',
                                    timeout=30).stdout).hexdigest()
        if now == getattr(self, '_last_screen', None):
            return True
        self._last_screen = now
        return NotYet('the screen is still changing')

    # --- windows -----------------------------------------------------------

    def top_levels_named(self, name):
        """The top-level windows named exactly `name`, mapped or not (a box
        still being mapped by the window manager counts as there). Only
        windows with a WM_CLASS count: Qt names a 1x1 helper window of its
        own after the program."""
        found = []
        for window in self.out('xdotool', 'search', '--name',
                               title_pattern(name)).split():
            if '= "' in self.out('xprop', '-id', window, 'WM_CLASS'):
                found.append(window)
        return found

    def window_named(self, name):
        found = self.top_levels_named(name)
        return found[0] if found else NotYet("no window '%s'" % name)

    def no_window_named(self, name):
        found = self.top_levels_named(name)
        if found:
            return NotYet("window '%s' still there (%s)" % (name, ' '.join(found)))
        return True

    def visible_window_named(self, name):
        """The id of a viewable window named exactly `name`."""
        found = self.out('xdotool', 'search', '--onlyvisible', '--name',
                         title_pattern(name)).split()
        return found[0] if found else NotYet("no visible window '%s'" % name)

    def has_focus(self, window):
        focused = self.tool('xdotool', 'getwindowfocus')
        text = focused.stdout.decode().strip()
        if focused.returncode != 0 or not text:
            return NotYet('no focus')
        if text != window:
            return NotYet("focus on %s ('%s'), not %s" % (
                text, self.out('xdotool', 'getwindowname', text).strip(), window))
        return True

    def xdotool(self, *args):
        self.tool('xdotool', *args)

    def keys(self, key, count, delay=20):
        self.xdotool('key', '--delay', str(delay), *([key] * count))

    # --- the program -------------------------------------------------------

    def start_app(self, command, env, log_name='freijo.log'):
        self.app_log = os.path.join(self.work, log_name)
        self.app = self.spawn(command, self.app_log, env)
        return self.app

    def app_running(self):
        if self.app.poll() is not None:
            return NotYet('freijo ended: ' + read_text(self.app_log, 2000))
        return True

    def main_window(self):
        running = self.app_running()
        if isinstance(running, NotYet):
            return running
        return self.visible_window_named(self.title)

    def app_ended(self):
        return True if self.app.poll() is not None else NotYet('freijo still running')

    def close_expecting_zero(self, window, limit=None):
        """Closes the program's window as the desktop does (the window
        manager sends WM_DELETE_WINDOW), waits for the program to end and
        fails unless its exit status is 0."""
        if self.tool('wmctrl', '-i', '-c', window).returncode != 0:
            self.fail('wmctrl could not ask the window to close')
        self.wait_for('freijo to end after the close request', self.app_ended,
                      limit)
        status = exit_status(self.app.wait())
        self.app = None
        if status != 0:
            self.fail('freijo ended with status %d: %s' % (
                status, '\n'.join(read_text(self.app_log).splitlines()[-60:])))

    def show_main_window(self, limit=None):
        """Waits for the main window, activates it and waits for its focus;
        its id."""
        window = self.wait_for("the window '%s'" % self.title, self.main_window,
                               limit)
        self.xdotool('windowactivate', window)
        self.wait_for('the window to have the focus',
                      lambda: self.has_focus(window))
        return window

    # --- the test program that pauses for pictures -------------------------
    # tests/ui/shell/modal_box_test, given FREIJO_TEST_PAUSE_DIR, stops at named
    # moments: it makes DIR/MOMENT.up and goes on once DIR/MOMENT.done is
    # there.

    def test_paused_at(self, process, log, pause, moment):
        if process.poll() is not None:
            return NotYet('the test ended: ' + test_failures(log))
        if not os.path.exists(os.path.join(pause, moment + '.up')):
            return NotYet("the test is not at '%s' yet" % moment)
        return True

    def test_passed(self, status, log, test):
        """The Qt Test function `test` passed, and the program ended with
        status 0."""
        if status != 0:
            self.fail('%s failed (status %d): %s' % (
                os.path.basename(log)[:-len('.log')], status, test_failures(log)))
        if not re.search('^PASS   : %s\\(\\)' % re.escape(test), read_text(log),
                         re.M):
            self.fail('%s did not pass: %s' % (test, test_failures(log)))

    # --- the clipboard and the selection -----------------------------------
    # Pastes go through the clipboard (Ctrl+V); read-backs through the
    # primary selection, which a field takes with the text Ctrl+A selects.
    # Two channels, so a read-back never races a paste still waiting for its
    # turn.

    def selection_text(self, selection):
        return self.tool('xclip', '-selection', selection, '-out').stdout

    def selection_serves(self, selection, data):
        served = self.selection_text(selection)
        if served == data:
            return True
        return NotYet("the %s serves '%s'" % (
            selection, served[:80].decode('utf-8', 'replace')))

    def offer(self, selection, data, limit=None):
        """Offers `data` (bytes) on the clipboard or the primary selection
        (an xclip of ours, until the next offer there) and waits until that
        selection serves exactly it."""
        stop_process(self.offers.pop(selection, None))
        path = os.path.join(self.work, 'offer-' + selection)
        with open(path, 'wb') as f:
            f.write(data)

        def start():
            self.offers[selection] = subprocess.Popen(
                ['xclip', '-quiet', '-selection', selection, '-in', path],
                env=self.env, stdin=subprocess.DEVNULL,
                stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)

        def serves():
            # A Ctrl+A sent before, that the program handles only now, takes
            # the selection back from an offer just made: offered again.
            served = self.selection_serves(selection, data)
            if isinstance(served, NotYet) and self.offers[selection].poll() is not None:
                start()
                return NotYet(served + '; our offer lost it, offered again')
            return served
        start()
        self.wait_for('the %s to serve %d bytes of ours' % (selection, len(data)),
                      serves, limit)

    def selection_taken(self, selection):
        """Our xclip has lost the selection to someone else (it ends
        then)."""
        if self.offers[selection].poll() is None:
            return NotYet('our marker still owns the %s' % selection)
        return True

    def stop_offers(self):
        for selection in list(self.offers):
            stop_process(self.offers.pop(selection))

    def offer_marker(self):
        self.offer('primary', b'marker-%d' % random.randrange(10**9))

    def copy_focused(self, limit=None):
        """Selects the focused widget's whole text (Ctrl+A) over a marker of
        ours in the primary selection and returns it once the selection has
        come. An empty field selects nothing."""
        self.offer_marker()
        self.xdotool('key', '--clearmodifiers', 'ctrl+a')
        self.wait_for("the focused widget's text in the primary selection",
                      lambda: self.selection_taken('primary'), limit)
        self.offers.pop('primary')
        return self.selection_text('primary')

    def focused_holds(self, expected, limit=None):
        """The focused field holds exactly `expected` (bytes or text);
        `limit` bounds the wait for the read-back."""
        if isinstance(expected, str):
            expected = expected.encode()
        copied = self.copy_focused(limit)
        if copied == expected:
            return True
        return NotYet("the field holds '%s' (%d bytes)" % (
            copied[:80].decode('utf-8', 'replace'), len(copied)))

    def paste(self, data, limit=None):
        """Replaces the focused field's text with `data` through the
        clipboard, and waits until the field holds it; `limit` bounds each
        wait."""
        if isinstance(data, str):
            data = data.encode()
        self.offer('clipboard', data, limit)
        self.xdotool('key', '--clearmodifiers', 'ctrl+a', 'ctrl+v')
        self.wait_for('the field to hold the pasted %d bytes' % len(data),
                      lambda: self.focused_holds(data, limit), limit)

    # --- the error box -----------------------------------------------------

    def press_for_box(self, box_title, what, limit=None):
        """Presses the focused button (Enter) and waits for the error box
        captioned `box_title` on the screen; its id and the milliseconds from
        the key to the box."""
        start = now_ms()
        self.xdotool('key', 'Return')
        box = self.wait_for("an error box '%s' (%s)" % (box_title, what),
                            lambda: self.visible_window_named(box_title),
                            limit)
        return box, now_ms() - start

    def close_box(self, box, box_title, window):
        """Enter on the box's OK button; waits until it is gone and the main
        window `window` has the focus back."""
        self.wait_for('the error box to have the focus',
                      lambda: self.has_focus(box))
        self.xdotool('key', 'Return')
        self.wait_for('the error box to close',
                      lambda: self.no_window_named(box_title))
        self.wait_for('the main window to have the focus back',
                      lambda: self.has_focus(window))


def gtk_theme_installed():
    return bool(glob.glob('/usr/lib/*/qt6/plugins/platformthemes/libqgtk3.so'))
