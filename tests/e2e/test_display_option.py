"""The program given a display by Qt's own -display option, with no
DISPLAY in its environment (display_option.py): the window shows there,
and closing it ends the program with exit status 0."""
import display_option


def test_display_option(freijo):
    assert display_option.main([freijo]) == 0
