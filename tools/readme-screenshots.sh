#!/usr/bin/env bash
# The README's pictures of the window: starts freijo under Xvfb with a small
# window manager, calculates the start values, tabs back to Edit1 and saves
# the window's client area once it has stopped changing, with Edit1's caret
# shown.
#
#   tools/readme-screenshots.sh [--scale FACTOR | --gtk-dark] FREIJO_BINARY OUT.png
#
# packaging/screenshot.png is taken without --scale, packaging/screenshot@2x.png
# with --scale 2 (Qt's device pixel ratio 2, QT_SCALE_FACTOR, on a 2560x1600
# screen), docs/dark-desktop.png with --gtk-dark (GNOME's dark style
# through Qt's GTK platform theme, Edit5's context menu open). The window is driven by tests/e2e/readme_screenshots.py, on the
# window checks' helpers; it needs what tests/e2e/xcheck.py needs.
set -euo pipefail
exec python3 "$(dirname -- "$0")/../tests/e2e/readme_screenshots.py" "$@"
