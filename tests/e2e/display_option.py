"""The program started with Qt's own -display option and no DISPLAY in its
environment: the window shows on the display named, and closing it as the
desktop does ends the program with exit status 0.

    display_option.py FREIJO
"""
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
from xsession import PROGRAM_UNSET, Check  # noqa: E402


def main(argv):
    binary = argv[0]
    with Check('display-option') as c:
        c.require_executable(binary)
        c.require_tools(['Xvfb', 'openbox', 'wmctrl', 'xdotool', 'xprop'],
                        'xvfb openbox wmctrl xdotool x11-utils')
        c.start_x_session()
        name = c.env['DISPLAY']
        app_env = c.program_env({}, PROGRAM_UNSET + ('DISPLAY',))
        c.start_app([binary, '-display', name], app_env)
        window = c.wait_for("the window '%s'" % c.title, c.main_window)
        c.close_expecting_zero(window)
        print("display-option: window '%s' shown on -display %s with no "
              "DISPLAY set, closed, exit status 0" % (c.title, name))
    return 0


if __name__ == '__main__':
    sys.exit(main(sys.argv[1:]))
