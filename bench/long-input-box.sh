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
# figures, not a test). The figure includes xdotool's and the window
# manager's share, and grows when other work competes for the processor.
# Needs what tests/e2e/long_input_check.py needs.
set -euo pipefail
# One text handling whatever the caller's locale (there may be none).
export LC_ALL=C.UTF-8

if [[ $# -lt 1 || $# -gt 2 ]]; then
  echo "usage: $0 FREIJO_BINARY [RUNS]" >&2
  exit 2
fi
binary=$1
runs=${2:-7}
case $runs in ('' | *[!0-9]* | 0) echo "long-input-box.sh: RUNS must be a positive integer" >&2; exit 2 ;; esac
goal_ms=1000

fail() { echo "long-input-box.sh: $*" >&2; exit 1; }
root=$(cd "$(dirname -- "$0")/.." && pwd)
# shellcheck source=tools/x-session.sh
source "$root/tools/x-session.sh"

[[ -x $binary ]] || fail "no executable at $binary"
for tool in Xvfb openbox xdotool xclip xprop; do
  command -v "$tool" >/dev/null || fail "$tool is missing"
done
locale -a 2>/dev/null | grep -qix 'pt_BR.utf-\?8' || fail "the locale pt_BR.UTF-8 is missing"
box_title=$(box_title_for "$binary")

open_x_work
start_x_session 1280x800x24

env -u QT_QPA_PLATFORM -u WAYLAND_DISPLAY LC_ALL=pt_BR.UTF-8 "$binary" \
  >"$work/freijo.log" 2>&1 &
app_pid=$!
window=$(wait_for "the window '$title'" "" visible_window_named "$title")
xdotool windowactivate "$window" 2>/dev/null || true
wait_for "the window to have the focus" "" has_focus "$window" >/dev/null

head -c 1048576 /dev/zero | tr '\0' '9' >"$work/big"
printf 'x' >>"$work/big"
paste_file "$work/big" $((X_WAIT * 3))
xdotool key --delay 20 Tab Tab Tab Tab Tab    # Button1

times=()
for ((i = 0; i < runs; i++)); do
  start=$(now_ms)
  xdotool key Return
  box=$(wait_for "the error box" $((X_WAIT * 3)) visible_window_named "$box_title")
  times+=($(($(now_ms) - start)))
  wait_for "the error box to have the focus" "" has_focus "$box" >/dev/null
  xdotool key Return
  wait_for "the error box to close" "" no_window_named "$box_title"
  wait_for "the main window to have the focus back" "" has_focus "$window" >/dev/null
done

median=$(printf '%s\n' "${times[@]}" | sort -n |
  awk '{ v[NR] = $1 } END { if (NR % 2) print v[(NR + 1) / 2]; else print (v[NR / 2] + v[NR / 2 + 1]) / 2 }')
echo "error box for a pasted megabyte, key to box on the screen, $runs runs:"
echo "  each (ms): ${times[*]}"
echo "  median: ${median} ms (goal <= ${goal_ms} ms, $(awk -v m="$median" -v g="$goal_ms" 'BEGIN { print (m <= g ? "met" : "NOT met") }'))"
