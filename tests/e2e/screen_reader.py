"""A headless desktop with Orca, Debian's screen reader, listening: an X
server (Xvfb) with openbox, a D-Bus session with the AT-SPI bus, and
speech-dispatcher speaking through espeak-ng into libao's null driver, so
speech goes nowhere and never blocks. What the user would hear is what Orca
writes as "SPEECH OUTPUT: '...'" into its debug log; Listener reads those
lines as they come.

Orca writes its log through a block-buffered file unless the file is a
terminal; it is given one, so every phrase can be waited for while Orca
runs.

Waits are bounded (SR_WAIT seconds, 30 by default) and poll the log; none
is a fixed sleep.
"""
import glob
import os
import re
import shutil
import signal
import subprocess
import sys
import tempfile
import threading
import time
import tty

TOP = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)),
                                   '..', '..'))
sys.path.insert(0, os.path.join(TOP, 'tests'))
from waiting import WaitTimeout, until  # noqa: E402
WAIT = float(os.environ.get('SR_WAIT', '30'))
TOOLS = ('pgrep', 'Xvfb', 'openbox', 'dbus-daemon', 'dbus-send', 'speech-dispatcher',
         'orca', 'xdotool')
BUS_LAUNCHER = '/usr/libexec/at-spi-bus-launcher'


# What both the window and the page hold: the fields in tab order, each
# caption (the field's accessible name) with its start text, the result
# after a press, and the error a value that is no number gives.
FIELDS = [
    ('Distância entre apoios em cm', '63,00'),
    ('Largura do sarrafo em cm', '1,90'),
    ('Altura do sarrafo em cm', '1,90'),
    ('Tensão de tração do sarrafo', '975,00'),
]
RESULT_CAPTION = 'Carga de ruptura'
RESULT = '70,77 kgf'
ANNOUNCEMENT = '%s: %s' % (RESULT_CAPTION, RESULT)
BUTTON = 'Calcular a Carga'
BAD_INPUT = 'abc'
ERROR_MESSAGE = "'abc' is not a valid floating point value."
SKIP = 77  # the exit status CTest counts as skipped

# Orca's word for a push button: "botão de apertar" (Orca 43, Debian 12),
# "botão" (Orca 48, Debian 13).
BUTTON_ROLES = (' botão de apertar.', ' botão.')


def is_button(phrase, name):
    return any(phrase == name + role for role in BUTTON_ROLES)


def heard_button(said, name):
    return any(is_button(p, name) for p in said)


class Failure(AssertionError):
    pass


def check(condition, message, heard):
    if not condition:
        raise Failure('%s\n  heard: %r' % (message, heard))


def missing_tools():
    """The tools a session needs that this machine lacks."""
    missing = [t for t in TOOLS if shutil.which(t) is None]
    if not os.access(BUS_LAUNCHER, os.X_OK):
        missing.append(BUS_LAUNCHER)
    # libao's null driver is built into the library itself.
    if not glob.glob('/usr/lib/*/libao.so.4'):
        missing.append('libao.so.4')
    return missing


def locale_or_skip(extra_tools=()):
    """The locale the session speaks in, or None (saying why) where this
    machine cannot hold one: a tool missing, or no pt_BR.UTF-8 locale."""
    missing = missing_tools() + [t for t in extra_tools
                                 if shutil.which(t) is None]
    if missing:
        print('SKIPPED: missing ' + ', '.join(missing))
        return None
    locale = pt_br_locale()
    if not locale:
        print('SKIPPED: no pt_BR.UTF-8 locale')
    return locale


def pt_br_locale():
    names = subprocess.run(['locale', '-a'], capture_output=True,
                           text=True).stdout.lower().split()
    return 'pt_BR.UTF-8' if ('pt_br.utf8' in names or
                             'pt_br.utf-8' in names) else None


def other_orcas():
    """The pids of the Orcas this user runs."""
    out = subprocess.run(['pgrep', '-u', str(os.getuid()), '-x', 'orca'],
                         capture_output=True, text=True).stdout
    return [int(p) for p in out.split()]


def wait_for(what, poll, timeout=None):
    """Polls poll() until it returns something true, for at most timeout
    seconds (SR_WAIT by default); returns that value or raises Timeout
    naming what."""
    return until(lambda: poll() or None, what, WAIT if timeout is None else timeout)


# "SPEECH OUTPUT: 'text'" and, in some releases, the voice after it.
SPEECH = re.compile(r"SPEECH OUTPUT: '(.*)'\s*(?:\{.*\}|voice=.*)?$")


class Listener:
    """What Orca has said so far, read from its debug log."""

    def __init__(self, path):
        self.path = path
        self.mark_at = 0

    def phrases(self):
        try:
            with open(self.path, encoding='utf-8', errors='replace') as f:
                text = f.read()
        except OSError:
            return []
        out = []
        for line in text.splitlines():
            m = SPEECH.search(line)
            if m:
                out.append(m.group(1))
        return out

    def log_text(self):
        try:
            with open(self.path, encoding='utf-8', errors='replace') as f:
                return f.read()
        except OSError:
            return ''

    def mark(self):
        """From now on, since() gives only what is said after this."""
        self.mark_at = len(self.phrases())

    def since(self):
        return self.phrases()[self.mark_at:]

    def wait_heard(self, predicate, what, timeout=None):
        """Waits until the phrases since the mark satisfy predicate (given
        the list of phrases); returns that list."""
        def poll():
            said = self.since()
            return said if predicate(said) else None
        try:
            return wait_for(what, poll, timeout)
        except WaitTimeout as e:
            raise WaitTimeout('%s; heard since the mark: %r' % (e, self.since()),
                              e.seen) from None

    def wait_quiet(self, quiet=1.0, timeout=None):
        """Waits until Orca has said nothing new for `quiet` seconds (its
        log growing is what counts), bounded by timeout; returns what was
        said since the mark."""
        last = [None, time.monotonic()]

        def poll():
            size = len(self.log_text())
            now = time.monotonic()
            if size != last[0]:
                last[0] = size
                last[1] = now
                return None
            return now - last[1] >= quiet
        wait_for('Orca to fall quiet', poll, timeout)
        return self.since()


# What Orca logs once it listens: Orca 43 (Debian 12), Orca 48 (Debian 13).
STARTED = ('Startup complete', 'Starting Atspi main event loop')

SPEECHD_CONF = '''\
AudioOutputMethod "libao"
AddModule "espeak-ng" "sd_espeak-ng" "espeak-ng.conf"
DefaultModule espeak-ng
DefaultLanguage "pt"
LogLevel 3
'''


class Desktop:
    """The servers, started in order and ended in reverse."""

    def __init__(self, locale):
        self.dir = tempfile.mkdtemp(prefix='freijo-screen-reader-')
        self.procs = []
        self.locale = locale
        home = os.path.join(self.dir, 'home')
        runtime = os.path.join(self.dir, 'run')
        for d in (home, runtime):
            os.makedirs(d, mode=0o700)
        env = {k: v for k, v in os.environ.items()
               if not k.startswith(('LC_', 'DBUS_', 'XDG_', 'QT_',
                                    'WAYLAND', 'AT_SPI', 'SPEECHD'))}
        env.update(HOME=home, XDG_RUNTIME_DIR=runtime,
                   XDG_CONFIG_HOME=os.path.join(home, '.config'),
                   XDG_DATA_HOME=os.path.join(home, '.local', 'share'),
                   XDG_CACHE_HOME=os.path.join(home, '.cache'),
                   LANG=locale, LANGUAGE='pt_BR', LC_ALL=locale,
                   NO_AT_BRIDGE='0', GTK_A11Y='atspi')
        env.pop('DISPLAY', None)
        self.env = env
        self.orca_log = os.path.join(self.dir, 'orca.log')
        self.listener = Listener(self.orca_log)

    def _spawn(self, argv, name, **kw):
        log = open(os.path.join(self.dir, name + '.log'), 'wb')
        p = subprocess.Popen(argv, env=self.env, stdout=kw.pop('stdout', log),
                             stderr=log, stdin=subprocess.DEVNULL,
                             start_new_session=True, **kw)
        self.procs.append((name, p))
        return p

    def start(self):
        # The X server picks a free display and writes its number.
        r, w = os.pipe()
        self._spawn(['Xvfb', '-displayfd', str(w), '-screen', '0',
                     '1024x768x24', '-nolisten', 'tcp'], 'xvfb',
                    pass_fds=(w,))
        os.close(w)
        with os.fdopen(r) as f:
            number = f.readline().strip()
        if not number:
            raise RuntimeError('Xvfb did not start')
        self.env['DISPLAY'] = ':' + number

        bus = self._spawn(['dbus-daemon', '--session', '--nofork',
                           '--print-address=1'], 'dbus',
                          stdout=subprocess.PIPE)
        address = bus.stdout.readline().decode().strip()
        if not address:
            raise RuntimeError('dbus-daemon did not start')
        self.env['DBUS_SESSION_BUS_ADDRESS'] = address

        self._spawn([BUS_LAUNCHER, '--launch-immediately'], 'atspi')
        self._wait_bus_name('org.a11y.Bus')
        self._spawn(['openbox', '--sm-disable'], 'openbox')

        conf = os.path.join(self.env['XDG_CONFIG_HOME'], 'speech-dispatcher')
        os.makedirs(conf)
        with open(os.path.join(conf, 'speechd.conf'), 'w') as f:
            f.write(SPEECHD_CONF)
        with open(os.path.join(self.env['HOME'], '.libao'), 'w') as f:
            f.write('default_driver=null\n')
        socket = os.path.join(self.dir, 'speechd.sock')
        self._spawn(['speech-dispatcher', '-s', '-t', '0', '-c',
                     'unix_socket', '-S', socket, '-C', conf], 'speechd')
        wait_for('speech-dispatcher socket', lambda: os.path.exists(socket))
        self.env['SPEECHD_ADDRESS'] = 'unix_socket:' + socket

        # Orca writes its debug log through a block-buffered file unless
        # the file is a terminal: it gets one, whose other end is copied
        # into orca.log as the lines come.
        self._log_terminal()
        # Orca will not start while another Orca of the same user runs
        # (another check's, or the user's own): wait for it to end.
        wait_for('another Orca of this user to end (pgrep -x orca)',
                 lambda: not other_orcas(), timeout=4 * WAIT)
        orca = self._spawn(['orca', '--debug-file', self.terminal], 'orca')

        def started():
            if orca.poll() is not None:
                raise RuntimeError('Orca ended at start (status %s): %s' % (
                    orca.returncode, self.read_log('orca')[-2000:]))
            log = self.listener.log_text()
            return any(marker in log for marker in STARTED)
        wait_for('Orca to start', started)

    def _log_terminal(self):
        master, slave = os.openpty()
        tty.setraw(slave)
        self.terminal = os.ttyname(slave)
        self._terminal_fds = (master, slave)

        def copy():
            with open(self.orca_log, 'ab') as out:
                while True:
                    try:
                        chunk = os.read(master, 65536)
                    except OSError:  # the terminal closed
                        break
                    if not chunk:
                        break
                    out.write(chunk)
                    out.flush()
        self._copier = threading.Thread(target=copy, daemon=True)
        self._copier.start()

    def read_log(self, name):
        try:
            with open(os.path.join(self.dir, name + '.log'), 'rb') as f:
                return f.read().decode('utf-8', 'replace')
        except OSError:
            return ''

    def _wait_bus_name(self, name):
        def has():
            out = subprocess.run(
                ['dbus-send', '--session', '--print-reply',
                 '--dest=org.freedesktop.DBus', '/org/freedesktop/DBus',
                 'org.freedesktop.DBus.NameHasOwner', 'string:' + name],
                env=self.env, capture_output=True, text=True).stdout
            return 'boolean true' in out
        wait_for('D-Bus name ' + name, has)

    def run(self, argv, name, extra_env=None):
        """Starts a program in the session; returns its Popen."""
        if extra_env:
            saved = dict(self.env)
            self.env.update(extra_env)
            try:
                return self._spawn(argv, name)
            finally:
                self.env = saved
        return self._spawn(argv, name)

    def xdotool(self, *args):
        subprocess.run(['xdotool', *args], env=self.env, check=True,
                       capture_output=True)

    def active_window_name(self):
        r = subprocess.run(['xdotool', 'getactivewindow', 'getwindowname'],
                           env=self.env, capture_output=True, text=True)
        return r.stdout.strip() if r.returncode == 0 else ''

    def stop(self):
        # Orca first and gently, so its log is whole.
        for name, p in reversed(self.procs):
            if p.poll() is None:
                try:
                    os.killpg(p.pid, signal.SIGTERM)
                except ProcessLookupError:
                    pass
                try:
                    p.wait(timeout=10)
                except subprocess.TimeoutExpired:
                    os.killpg(p.pid, signal.SIGKILL)
                    p.wait()
        fds = getattr(self, '_terminal_fds', None)
        if fds:
            os.close(fds[1])
            self._copier.join(timeout=10)
            os.close(fds[0])
            self._terminal_fds = None

    def keep_logs(self, dest):
        os.makedirs(dest, exist_ok=True)
        for n in os.listdir(self.dir):
            if n.endswith('.log'):
                shutil.copy(os.path.join(self.dir, n), dest)

    def cleanup(self):
        shutil.rmtree(self.dir, ignore_errors=True)


def walk(desktop, visit, error_read):
    """The walk both checks take, keyboard alone, once the window or page
    is coming up: the first field as it opens, Tab through the others,
    the result field, the button, a press (its result heard once), back to
    the last field to type a value that is no number, the press again (the
    error box: its OK button and its message heard, no result), Enter (the
    focus back on the button).

    visit(caption, value) waits for and checks one field's reading and
    returns what was said; error_read(said) checks the error box's reading
    further."""
    listener = desktop.listener
    for number, (caption, value) in enumerate(FIELDS):
        if number:
            listener.mark()
            desktop.xdotool('key', 'Tab')
        said = visit(caption, value)
        print('%s: %s' % ('Tab' if number else 'opened', ' | '.join(said)))

    listener.mark()
    desktop.xdotool('key', 'Tab')
    listener.wait_heard(
        lambda s: any(p.startswith(RESULT_CAPTION + ' ') for p in s),
        'the result field')
    listener.wait_quiet()
    listener.mark()
    desktop.xdotool('key', 'Tab')
    listener.wait_heard(lambda s: heard_button(s, BUTTON), 'the button')
    listener.wait_quiet()

    listener.mark()
    desktop.xdotool('key', 'space')
    listener.wait_heard(lambda s: any(ANNOUNCEMENT in p for p in s),
                        'the result after the press')
    said = listener.wait_quiet()
    print('press: %s' % ' | '.join(said))
    check(sum(ANNOUNCEMENT in p for p in said) == 1,
          'the result not said once', said)

    listener.mark()
    desktop.xdotool('key', 'shift+Tab', 'shift+Tab')
    listener.wait_heard(lambda s: any(FIELDS[-1][0] in p for p in s),
                        'back in the last field')
    listener.wait_quiet()
    desktop.xdotool('type', BAD_INPUT)
    listener.mark()
    desktop.xdotool('key', 'Tab', 'Tab')
    listener.wait_heard(lambda s: heard_button(s, BUTTON), 'the button again')
    listener.wait_quiet()
    listener.mark()
    desktop.xdotool('key', 'space')
    listener.wait_heard(
        lambda s: heard_button(s, 'OK') and
        any(ERROR_MESSAGE in p for p in s), 'the error box and its message')
    said = listener.wait_quiet()
    print('error: %s' % ' | '.join(said))
    check(not any(RESULT_CAPTION + ':' in p for p in said),
          'a result announced for a failed calculation', said)
    error_read(said)

    listener.mark()
    desktop.xdotool('key', 'Return')
    said = listener.wait_heard(lambda s: heard_button(s, BUTTON),
                               'the focus back on the button')
    print('Enter: %s' % ' | '.join(said))


def run_check(locale, logs_name, body):
    """Runs body(desktop) on a desktop of its own and returns the exit
    status: 0 passed, 1 failed (the session's logs then kept in
    build/logs_name)."""
    started = time.monotonic()
    desktop = Desktop(locale)
    ok = False
    try:
        desktop.start()
        print('desktop and Orca up in %.1f s' % (time.monotonic() - started))
        body(desktop)
        ok = True
        print('PASSED in %.1f s' % (time.monotonic() - started))
        return 0
    except (Failure, WaitTimeout, RuntimeError) as e:
        print('FAILED: %s' % e)
        return 1
    finally:
        desktop.stop()
        if not ok:
            keep = os.path.join(TOP, 'build', logs_name)
            desktop.keep_logs(keep)
            print('logs kept in ' + keep)
        desktop.cleanup()
