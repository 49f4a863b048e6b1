"""A megabyte of digits, tabs, line breaks and non-ASCII text pasted into
each field of the real window under X (long_input_check.py): the error
boxes, and the other fields as they were."""
import long_input_check


def test_long_input(freijo):
    assert long_input_check.main([freijo]) == 0
