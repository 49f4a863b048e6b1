"""The real program's window under X (xcheck.py): its rectangle, a span of
0 typed as a user would, the error box and the focus, the close as the
desktop asks for it with exit status 0, and the error box test's box
stacked over its main window, as its transient. At 1:1, at Qt's scale 2,
and under GNOME's dark style through Qt's GTK platform theme."""
import pytest

import xcheck


@pytest.mark.parametrize('options', [[], ['--scale', '2'], ['--gtk-dark']],
                         ids=['1x', 'scale2', 'gtk_dark'])
def test_x_window(freijo, options):
    assert xcheck.main(options + [freijo]) == 0
