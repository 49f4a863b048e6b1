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
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
import screen_reader as sr  # noqa: E402

TOP = os.path.normpath(os.path.join(HERE, '..', '..'))
SKIP = 77

# The fields in tab order: caption (the field's accessible name) and start
# text.
FIELDS = [
    ('Distância entre apoios em cm', '63,00'),
    ('Largura do sarrafo em cm', '1,90'),
    ('Altura do sarrafo em cm', '1,90'),
    ('Tensão de tração do sarrafo', '975,00'),
]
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
BAD_INPUT = 'abc'
ERROR_MESSAGE = "'abc' is not a valid floating point value."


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


class Failure(AssertionError):
    pass


def check(condition, message, heard):
    if not condition:
        raise Failure('%s\n  heard: %r' % (message, heard))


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


def main():
    if len(sys.argv) != 2:
        print(__doc__, file=sys.stderr)
        return 2
    program = os.path.abspath(sys.argv[1])
    missing = sr.missing_tools()
    if missing:
        print('SKIPPED: missing ' + ', '.join(missing))
        return SKIP
    locale = sr.pt_br_locale()
    if not locale:
        print('SKIPPED: no pt_BR.UTF-8 locale')
        return SKIP
    version = qt_version(program)

    started = time.monotonic()
    desktop = sr.Desktop(locale)
    ok = False
    try:
        desktop.start()
        listener = desktop.listener
        print('desktop and Orca up in %.1f s; the program on Qt %s' %
              (time.monotonic() - started, '.'.join(map(str, version or ()))))
        listener.mark()
        desktop.run([program], 'program',
                    {'QT_LINUX_ACCESSIBILITY_ALWAYS_ON': '1'})

        # The first field has the focus as the window opens.
        caption, value = FIELDS[0]
        said = visit(listener, caption, value)
        print('window opened: %s' % ' | '.join(said))

        for caption, value in FIELDS[1:]:
            listener.mark()
            desktop.xdotool('key', 'Tab')
            said = visit(listener, caption, value)
            print('Tab: %s' % ' | '.join(said))

        listener.mark()
        desktop.xdotool('key', 'Tab')
        listener.wait_heard(lambda s: focus_phrase(RESULT_CAPTION) in s,
                            'the result field')
        listener.mark()
        desktop.xdotool('key', 'Tab')
        listener.wait_heard(lambda s: heard_button(s, BUTTON), 'the button')
        listener.wait_quiet()

        announcement = '%s: %s' % (RESULT_CAPTION, RESULT)
        listener.mark()
        desktop.xdotool('key', 'space')
        said = listener.wait_heard(
            lambda s: any(announcement in p for p in s),
            'the result after the press')
        said = listener.wait_quiet()
        check(sum(announcement in p for p in said) == 1,
              'the result not said once', said)
        print('press: %s' % ' | '.join(said))

        # A value that is not a number: the box, read whole, and nothing
        # else.
        listener.mark()
        desktop.xdotool('key', 'shift+Tab', 'shift+Tab')
        listener.wait_heard(
            lambda s: focus_phrase(FIELDS[3][0]) in s, 'back in the last field')
        listener.wait_quiet()
        desktop.xdotool('type', BAD_INPUT)
        desktop.xdotool('key', 'Tab', 'Tab')
        listener.mark()
        listener.wait_heard(lambda s: heard_button(s, BUTTON), 'the button again')
        listener.wait_quiet()
        listener.mark()
        desktop.xdotool('key', 'space')
        said = listener.wait_heard(
            lambda s: heard_button(s, 'OK'), 'the error box')
        said = listener.wait_quiet()
        print('error: %s' % ' | '.join(said))
        check('alerta freijo.' in said, 'the box not read as an alert', said)
        check(ERROR_MESSAGE in said, 'the message not read', said)
        ok_at = [i for i, p in enumerate(said) if is_button(p, 'OK')][0]
        check(said.index('alerta freijo.') < said.index(ERROR_MESSAGE) < ok_at,
              'the box read out of order', said)
        check(not any(RESULT_CAPTION + ':' in p for p in said),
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
        if not ok:
            keep = os.path.join(TOP, 'build', 'screen-reader-logs')
            desktop.keep_logs(keep)
            print('logs kept in ' + keep)
        desktop.cleanup()


if __name__ == '__main__':
    sys.exit(main())
