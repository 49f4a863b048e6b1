"""Many calculations and error boxes in one run of the real window under X
(soak.py), the resident memory printed along the way, exit status 0 at the
end."""
import soak


def test_soak(freijo):
    assert soak.main([freijo]) == 0
