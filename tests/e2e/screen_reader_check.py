#!/usr/bin/env python3
"""The real program heard through Orca, keyboard alone, in Brazilian
Portuguese, on a headless desktop of its own (screen_reader.py).

Holds what a blind user hears:
- each field, reached by Tab (the first as the window opens), is read
  with its caption and role once, and its value once, whole, with its
  selection ("1,90 selecionado."), never a value one character short and
  never "não selecionado" for the field left;
- after the press of "Calcular a Carga", the result with its caption,
  once, while the focus stays on the button;
- a failed calculation opens the error box, read whole as it opens, and
  nothing more; Enter closes it and the focus is back on the button.

Usage: screen_reader_check.py PROGRAM
Exits 77 (skipped) where the session's tools or the pt_BR locale are
missing.
"""
import os
import re
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
import screen_reader as sr  # noqa: E402
from screen_reader import ERROR_MESSAGE, SKIP, check, is_button  # noqa: E402



def qt_version(program):
    """The version of the Qt Core the program loads, from its file name."""
    out = subprocess.run(['ldd', program], capture_output=True,
                         text=True).stdout
    m = re.search(r'libQt6Core\.so\.6 => (\S+)', out)
    if not m:
        return None
    real = os.path.realpath(m.group(1))
    v = re.search(r'\.so\.(\d+)\.(\d+)\.(\d+)$', real)
    return tuple(int(x) for x in v.groups()) if v else None


def focus_phrase(caption):
    return caption + ' texto.'


def visit(listener, caption, value):
    """Checks one field's visit, the phrases since the key that led there.
    Waits for the field's own reading, then for Orca to finish the visit
    (its next phrase would come from the next key)."""
    said = listener.wait_heard(
        lambda s: focus_phrase(caption) in s and
        s.index(focus_phrase(caption)) + 1 < len(s),
        'the reading of "%s"' % caption)
    said = listener.wait_quiet()
    check(said.count(focus_phrase(caption)) == 1,
          '"%s" read %d times' % (caption, said.count(focus_phrase(caption))),
          said)
    check(sum(value in p for p in said) == 1,
          '"%s": its value read %d times' %
          (caption, sum(value in p for p in said)), said)
    after = said[said.index(focus_phrase(caption)) + 1]
    check(after == value + ' selecionado.',
          '"%s": its value read as %r, not "%s selecionado."' %
          (caption, after, value), said)
    for short in (value[:-1] + ' selecionado.', value[:-1]):
        check(short not in said,
              '"%s": the value read one character short' % caption, said)
    check(not any('não selecionado' in p.lower() for p in said),
          'a field read as unselected on the way to "%s"' % caption, said)
    return said


def main(argv):
    if len(argv) != 1:
        print(__doc__, file=sys.stderr)
        return 2
    program = os.path.abspath(argv[0])
    locale = sr.locale_or_skip()
    if not locale:
        return SKIP
    version = qt_version(program)

    def session(desktop):
        print('the program on Qt %s' % '.'.join(map(str, version or ())))
        desktop.listener.mark()
        desktop.run([program], 'program',
                    {'QT_LINUX_ACCESSIBILITY_ALWAYS_ON': '1'})
        sr.walk(desktop, lambda caption, value:
                visit(desktop.listener, caption, value), error_read)

    return sr.run_check(locale, 'screen-reader-logs', session)


def error_read(said):
    """The desktop's box: read whole, as an alert, in order."""
    check('alerta freijo.' in said, 'the box not read as an alert', said)
    check(ERROR_MESSAGE in said, 'the message not read as a phrase', said)
    ok_at = [i for i, p in enumerate(said) if is_button(p, 'OK')][0]
    check(said.index('alerta freijo.') < said.index(ERROR_MESSAGE) < ok_at,
          'the box read out of order', said)


if __name__ == '__main__':
    sys.exit(main(sys.argv[1:]))
