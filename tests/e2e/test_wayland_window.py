"""The real program as a native Wayland client of a headless weston
(wayland_check.py): the app id, the whole layout drawn, exit status 0 when
the compositor ends, and the error box test's box as the main window's
child, drawn over it. At 1:1 and at weston's scale 2."""
import pytest

import wayland_check


@pytest.mark.parametrize('options', [[], ['--scale', '2']], ids=['1x', 'scale2'])
def test_wayland_window(freijo, options):
    assert wayland_check.main(options + [freijo]) == 0
