"""The program's answers in a terminal, with no display anywhere: --help
and --version print and end with status 0, a wrong option or argument is
reported and ends with status 2, and a start that reaches no display says
so in one line and ends with status 1 (not by a signal, so no core dump).

    command_line.py FREIJO VERSION

VERSION is the project's version, which --version prints. A cross build's
program is started through the emulator FREIJO_TEST_EMULATOR names.
"""
import os
import subprocess
import sys
import tempfile

WAIT = 30  # seconds each run may take


def free_display_number():
    """An X display number no server here listens on."""
    for number in range(5907, 6907):
        if not (os.path.exists('/tmp/.X11-unix/X%d' % number) or
                os.path.exists('/tmp/.X%d-lock' % number)):
            return number
    raise SystemExit('command_line: no free display number')


def main(argv):
    freijo, version = argv
    emulator = os.environ.get('FREIJO_TEST_EMULATOR', '').split()
    failures = []
    with tempfile.TemporaryDirectory() as runtime:
        os.chmod(runtime, 0o700)
        env = {k: v for k, v in os.environ.items()
               if k not in ('DISPLAY', 'WAYLAND_DISPLAY', 'QT_QPA_PLATFORM',
                            'XDG_SESSION_TYPE', 'QT_DEBUG_PLUGINS',
                            'QT_LOGGING_RULES')}
        env['XDG_RUNTIME_DIR'] = runtime
        stale = ':%d' % free_display_number()

        def no_display(out, err, extra=()):
            lines = err.splitlines()
            if out or len(lines) != 1:
                return 'not one line on stderr alone: %r %r' % (out, err)
            line = lines[0]
            for part in ('freijo: no display', '-display', '-platform') + extra:
                if part not in line:
                    return 'the line lacks %r: %r' % (part, line)
            return None

        def helps(out, err):
            if err or not out.startswith('Usage: ') or '--help' not in out \
                    or '--version' not in out or 'freijó' not in out:
                return 'no help on stdout alone: %r %r' % (out, err)
            return None

        def wrong(what):
            def check(out, err):
                lines = err.splitlines()
                if out or len(lines) != 2 or what not in lines[0] \
                        or not lines[0].startswith('freijo: ') \
                        or "'freijo --help'" not in lines[1]:
                    return 'not reported as a wrong use: %r %r' % (out, err)
                return None
            return check

        def version_is(out, err):
            expected = 'freijo %s\n' % version
            return None if out == expected and not err else \
                'expected %r on stdout alone: %r %r' % (expected, out, err)

        # (name, arguments, environment added, status, check of the output)
        cases = [
            ('no display named', [], {}, 1, no_display),
            ('an X display nobody serves', [], {'DISPLAY': stale}, 1,
             lambda o, e: no_display(o, e, ('DISPLAY="%s"' % stale,))),
            ('-display naming nobody', ['-display', stale], {}, 1,
             lambda o, e: no_display(o, e, ('-display "%s"' % stale,))),
            ('a Wayland display nobody serves', [],
             {'QT_QPA_PLATFORM': 'wayland', 'WAYLAND_DISPLAY': 'nobody-here'},
             1, lambda o, e: no_display(o, e, ('WAYLAND_DISPLAY="nobody-here"',))),
            ('--help', ['--help'], {}, 0, helps),
            ('-h', ['-h'], {}, 0, helps),
            ('--help after a Qt option', ['-style', 'fusion', '--help'], {}, 0,
             helps),
            ('--version', ['--version'], {}, 0, version_is),
            ('-v', ['-v'], {}, 0, version_is),
            ('an unknown option', ['--bogus'], {}, 2, wrong("'bogus'")),
            ('an argument', ['calc.txt'], {}, 2, wrong("'calc.txt'")),
            ("a Qt option's value missing", ['-platform'], {}, 2,
             wrong("'-platform'")),
        ]
        for name, arguments, extra, status, check in cases:
            run_env = dict(env, **extra)
            try:
                run = subprocess.run(emulator + [freijo] + arguments,
                                     env=run_env, capture_output=True,
                                     timeout=WAIT, stdin=subprocess.DEVNULL)
            except subprocess.TimeoutExpired:
                failures.append('%s: still running after %d s' % (name, WAIT))
                continue
            out = run.stdout.decode('utf-8', 'replace')
            err = run.stderr.decode('utf-8', 'replace')
            if run.returncode != status:
                failures.append('%s: status %d, expected %d (%r %r)' % (
                    name, run.returncode, status, out, err))
                continue
            problem = check(out, err)
            if problem:
                failures.append('%s: %s' % (name, problem))
            else:
                print('ok: %s: status %d' % (name, status))
    for failure in failures:
        print('FAILED: ' + failure)
    return 1 if failures else 0


if __name__ == '__main__':
    sys.exit(main(sys.argv[1:]))
