#!/usr/bin/env bash
# How long the error box for a pasted megabyte takes to appear in the real
# window: starts freijo under Xvfb with openbox, pastes a megabyte of digits
# ending in "x" into Edit1 through the X clipboard, and RUNS times presses
# the button and measures from the key to the box being on the screen
# (viewable), then closes the box.
#
#   bench/long-input-box.sh FREIJO_BINARY [RUNS]
#
# RUNS defaults to 7. Prints each time, the median and the goal (at most
# 1 s); exits 0 when every run was measured, whatever the times (they are
# figures, not a test). The window is driven by
# tests/e2e/long_input_box.py, on the window checks' helpers.
set -euo pipefail
exec python3 "$(dirname -- "$0")/../tests/e2e/long_input_box.py" "$@"
