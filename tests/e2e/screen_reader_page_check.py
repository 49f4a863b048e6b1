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
import sys
import threading

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
import screen_reader as sr  # noqa: E402
from screen_reader import SKIP, check  # noqa: E402

FIREFOX = 'firefox-esr'

ENTRY = ' entrada '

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
    locale = sr.locale_or_skip([FIREFOX])
    if not locale:
        return SKIP
    server = serve(site)
    url = 'http://127.0.0.1:%d/index.html' % server.server_address[1]

    def session(desktop):
        profile = os.path.join(desktop.dir, 'profile')
        os.makedirs(profile)
        with open(os.path.join(profile, 'user.js'), 'w') as f:
            f.write(USER_JS)
        desktop.listener.mark()
        desktop.run([FIREFOX, '--no-remote', '--new-instance', '--profile',
                     profile, url], 'firefox',
                    {'GNOME_ACCESSIBILITY': '1',
                     'MOZ_CRASHREPORTER_DISABLE': '1'})
        # Orca 48 reads the opening box itself, and the message again as its
        # alert region receives it; Orca 43 reads the region only: the walk's
        # own checks (OK and the message heard) are all there is to hold.
        sr.walk(desktop, lambda caption, value:
                visit(desktop.listener, caption, value), lambda said: None)

    try:
        return sr.run_check(locale, 'screen-reader-page-logs', session)
    finally:
        server.shutdown()


if __name__ == '__main__':
    sys.exit(main())
