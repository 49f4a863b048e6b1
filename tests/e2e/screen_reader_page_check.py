#!/usr/bin/env python3
"""The web edition heard through Orca in Firefox ESR, keyboard alone, in
Brazilian Portuguese, on a headless desktop of its own (screen_reader.py).
Firefox runs on the X server, not headless: headless Firefox exposes no
accessibility tree. Orca starts first; Firefox gets a fresh profile whose
user.js asks for pt-BR, and GNOME_ACCESSIBILITY=1.

Holds what a blind user hears:
- each field, reached by Tab, read once with its caption, role and whole
  value, selected;
- after the press of "Calcular a Carga", the result with its caption;
- a failed calculation's box heard as it opens: its OK button, which has
  the focus, and its message; Enter closes it.

Usage: screen_reader_page_check.py SITE     (the folder tools/build-web.sh
made). Exits 77 (skipped) where the tools or the pt_BR locale are missing.
"""
import functools
import http.server
import os
import shutil
import sys
import threading
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
import screen_reader as sr  # noqa: E402

TOP = os.path.normpath(os.path.join(HERE, '..', '..'))
SKIP = 77
FIREFOX = 'firefox-esr'

FIELDS = [
    ('Distância entre apoios em cm', '63,00'),
    ('Largura do sarrafo em cm', '1,90'),
    ('Altura do sarrafo em cm', '1,90'),
    ('Tensão de tração do sarrafo', '975,00'),
]
ENTRY = ' entrada '
RESULT_CAPTION = 'Carga de ruptura'
RESULT = '70,77 kgf'
# Orca's word for a push button: "botão de apertar" (Orca 43, Debian 12),
# "botão" (Orca 48, Debian 13).
BUTTON_ROLES = (' botão de apertar.', ' botão.')


def is_button(phrase, name):
    return any(phrase == name + role for role in BUTTON_ROLES)


def heard_button(said, name):
    return any(is_button(p, name) for p in said)


BUTTON = 'Calcular a Carga'
OK_BUTTON = 'OK'
BAD_INPUT = 'abc'
ERROR_MESSAGE = "'abc' is not a valid floating point value."

USER_JS = '''\
user_pref("intl.accept_languages", "pt-BR");
user_pref("intl.locale.requested", "pt-BR");
user_pref("browser.shell.checkDefaultBrowser", false);
user_pref("browser.startup.homepage_override.mstone", "ignore");
user_pref("browser.aboutwelcome.enabled", false);
user_pref("datareporting.policy.dataSubmissionEnabled", false);
user_pref("toolkit.telemetry.reportingpolicy.firstRun", false);
user_pref("browser.tabs.warnOnClose", false);
user_pref("app.update.enabled", false);
user_pref("browser.sessionstore.resume_from_crash", false);
'''


class Failure(AssertionError):
    pass


def check(condition, message, heard):
    if not condition:
        raise Failure('%s\n  heard: %r' % (message, heard))


def field_phrase(caption, value):
    return caption + ENTRY + value + ' selecionado.'


def visit(listener, caption, value):
    """One field's visit: read once, whole, selected."""
    phrase = field_phrase(caption, value)
    listener.wait_heard(lambda s: any(phrase in p for p in s),
                        'the reading of "%s"' % caption)
    said = listener.wait_quiet()
    readings = [p for p in said if caption in p]
    check(len(readings) == 1, '"%s" read %d times' %
          (caption, len(readings)), said)
    check(value[:-1] + ' selecionado' not in ' '.join(said),
          '"%s": its value read one character short' % caption, said)
    return said


class Quiet(http.server.SimpleHTTPRequestHandler):
    def log_message(self, *args):
        pass


def serve(site):
    handler = functools.partial(Quiet, directory=site)
    server = http.server.ThreadingHTTPServer(('127.0.0.1', 0), handler)
    threading.Thread(target=server.serve_forever, daemon=True).start()
    return server


def main():
    if len(sys.argv) != 2:
        print(__doc__, file=sys.stderr)
        return 2
    site = os.path.abspath(sys.argv[1])
    if not os.path.isfile(os.path.join(site, 'index.html')):
        print('no site in %s (tools/build-web.sh makes it)' % site)
        return 2
    missing = sr.missing_tools()
    if shutil.which(FIREFOX) is None:
        missing.append(FIREFOX)
    if missing:
        print('SKIPPED: missing ' + ', '.join(missing))
        return SKIP
    locale = sr.pt_br_locale()
    if not locale:
        print('SKIPPED: no pt_BR.UTF-8 locale')
        return SKIP

    started = time.monotonic()
    server = serve(site)
    url = 'http://127.0.0.1:%d/index.html' % server.server_address[1]
    desktop = sr.Desktop(locale)
    ok = False
    try:
        desktop.start()
        listener = desktop.listener
        profile = os.path.join(desktop.dir, 'profile')
        os.makedirs(profile)
        with open(os.path.join(profile, 'user.js'), 'w') as f:
            f.write(USER_JS)
        listener.mark()
        desktop.run([FIREFOX, '--no-remote', '--new-instance', '--profile',
                     profile, url], 'firefox',
                    {'GNOME_ACCESSIBILITY': '1', 'MOZ_CRASHREPORTER_DISABLE': '1'})

        caption, value = FIELDS[0]
        said = visit(listener, caption, value)
        print('page opened: %s' % ' | '.join(said))

        for caption, value in FIELDS[1:]:
            listener.mark()
            desktop.xdotool('key', 'Tab')
            said = visit(listener, caption, value)
            print('Tab: %s' % ' | '.join(said))

        listener.mark()
        desktop.xdotool('key', 'Tab')
        listener.wait_heard(lambda s: any(p.startswith(RESULT_CAPTION + ENTRY.rstrip())
                                          for p in s), 'the result field')
        listener.wait_quiet()
        listener.mark()
        desktop.xdotool('key', 'Tab')
        listener.wait_heard(lambda s: heard_button(s, BUTTON), 'the button')
        listener.wait_quiet()

        announcement = '%s: %s' % (RESULT_CAPTION, RESULT)
        listener.mark()
        desktop.xdotool('key', 'space')
        said = listener.wait_heard(lambda s: any(announcement in p for p in s),
                                   'the result after the press')
        print('press: %s' % ' | '.join(said))
        listener.wait_quiet()

        listener.mark()
        desktop.xdotool('key', 'shift+Tab', 'shift+Tab')
        listener.wait_heard(lambda s: any(FIELDS[3][0] in p for p in s),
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
            lambda s: heard_button(s, OK_BUTTON) and
            any(ERROR_MESSAGE in p for p in s), 'the error box and its message')
        said = listener.wait_quiet()
        print('error: %s' % ' | '.join(said))
        text = ' '.join(said)
        # Orca 48 reads the opening box itself, and the message again as
        # its alert region receives it; Orca 43 reads the region only.
        check(ERROR_MESSAGE in text, 'the message not read', said)
        check(announcement not in text,
              'a result announced for a failed calculation', said)

        listener.mark()
        desktop.xdotool('key', 'Return')
        said = listener.wait_heard(lambda s: heard_button(s, BUTTON),
                                   'the focus back on the button')
        print('Enter: %s' % ' | '.join(said))
        ok = True
        print('PASSED in %.1f s' % (time.monotonic() - started))
        return 0
    except (Failure, sr.Timeout, RuntimeError) as e:
        print('FAILED: %s' % e)
        return 1
    finally:
        desktop.stop()
        server.shutdown()
        if not ok:
            keep = os.path.join(TOP, 'build', 'screen-reader-page-logs')
            desktop.keep_logs(keep)
            print('logs kept in ' + keep)
        desktop.cleanup()


if __name__ == '__main__':
    sys.exit(main())
