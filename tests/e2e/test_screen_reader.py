"""The real program heard through Orca, keyboard alone, in pt_BR
(screen_reader_check.py): each field's caption, role and whole value once
on entry, the result after the press, the error box read as it opens.
Skipped where Orca's session pieces or the locale are missing."""
import pytest

import screen_reader_check
from screen_reader import SKIP


def test_screen_reader(freijo):
    status = screen_reader_check.main([freijo])
    if status == SKIP:
        pytest.skip("Orca's session pieces or the pt_BR.UTF-8 locale are missing")
    assert status == 0
