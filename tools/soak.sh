#!/usr/bin/env bash
# Memory over long use, in the real window: starts freijo under Xvfb with
# openbox and prints its resident memory (VmRSS) as it goes.
#
#  1. Calculations: Enter on the button with the start values, the first
#     alone, then the rest as one stream of keys; the result read back from
#     Edit5 after each stage (it must be "70,77 kgf").
#  2. Error boxes: a distance of 0, then Enter on the button and Enter on
#     the box's OK, one box after the other (each waited for, each waited
#     gone).
#
#   tools/soak.sh FREIJO_BINARY [--long]
#
# Counts: 1,000 calculations and 200 boxes by default, 10,000 and 2,000
# with --long; SOAK_CALCS and SOAK_BOXES override them. Prints the figures
# and, for the boxes, the growth after the first one, with the goal (within
# 1 MiB); the figures are not a test: the script fails only when the window
# does not behave or the program does not end with status 0 when closed
# (a LeakSanitizer build ends otherwise when it finds a leak).
# Needs what tests/e2e/long_input_check.py needs, and wmctrl.
# SOAK_WRAP="heaptrack -o FILE" (say) runs the program under a tool; the
# window then gets three times the usual wait to appear.
set -euo pipefail
# One text handling whatever the caller's locale (there may be none).
export LC_ALL=C.UTF-8

if [[ $# -lt 1 || $# -gt 2 || ($# -eq 2 && $2 != --long) ]]; then
  echo "usage: $0 FREIJO_BINARY [--long]" >&2
  exit 2
fi
binary=$1
if [[ ${2:-} == --long ]]; then
  calcs=${SOAK_CALCS:-10000} boxes=${SOAK_BOXES:-2000}
else
  calcs=${SOAK_CALCS:-1000} boxes=${SOAK_BOXES:-200}
fi

fail() { echo "soak: FAILED: $*" >&2; exit 1; }
note() { echo "soak: $*"; }
# shellcheck source=tools/x-session.sh
source "$(dirname -- "${BASH_SOURCE[0]}")/x-session.sh"

[[ -x $binary ]] || fail "no executable at $binary"
for tool in Xvfb openbox wmctrl xdotool xclip xprop; do
  command -v "$tool" >/dev/null || fail "$tool is missing (apt-get install xvfb openbox wmctrl xdotool xclip x11-utils)"
done
locale -a 2>/dev/null | grep -qix 'pt_BR.utf-\?8' || fail "the locale pt_BR.UTF-8 is missing (locale-gen)"
box_title=$(box_title_for "$binary")

open_x_work
start_x_session 1280x800x24

# shellcheck disable=SC2086  # SOAK_WRAP is a command line
env -u QT_QPA_PLATFORM -u WAYLAND_DISPLAY LC_ALL=pt_BR.UTF-8 ${SOAK_WRAP:-} "$binary" \
  >"$work/freijo.log" 2>&1 &
app_pid=$!

app_running() { kill -0 "$app_pid" 2>/dev/null || { echo "freijo ended: $(cat "$work/freijo.log")"; return 1; }; }
main_window() { app_running && visible_window_named "$title"; }
window=$(wait_for "the window '$title'" $((X_WAIT * 3)) main_window)
xdotool windowactivate "$window" 2>/dev/null || true
wait_for "the window to have the focus" "" has_focus "$window" >/dev/null

# The program's resident memory in kB, from the process that owns the window
# (under a wrapping tool, the one started may be the tool's).
program_pid=$(xdotool getwindowpid "$window")
rss_kb() { awk '/^VmRSS:/ { print $2 }' "/proc/$program_pid/status"; }
mib() { awk -v k="$1" 'BEGIN { printf "%.1f MiB", k / 1024 }'; }
signed_mib() { awk -v k="$1" 'BEGIN { printf "%+.2f MiB", k / 1024 }'; }

# Tab order: Edit1, Edit2, Edit3, Edit4, Edit5, Button1.
wait_for "Edit1 to hold its start text" "" focused_holds "63,00" >/dev/null
xdotool key --delay 20 Tab Tab Tab Tab Tab

# Reads Edit5 (one back-tab from the button) and returns to the button; the
# read-back comes after every key sent before it, so it also marks them all
# handled.
result_is() {
  xdotool key shift+Tab
  wait_for "Edit5 to hold '$1'" "" focused_holds "$1" >/dev/null
  xdotool key Tab
}

# 1. Calculations.
xdotool key Return
result_is "70,77 kgf"
calc_first=$(rss_kb)
note "after the first calculation: $(mib "$calc_first")"
done_calcs=1
for stage in 10 100 1000 10000 100000; do
  ((stage <= calcs)) || stage=$calcs
  ((stage > done_calcs)) || break
  start=$(now_ms)
  xdotool key --delay 0 --repeat $((stage - done_calcs)) --repeat-delay 0 Return
  result_is "70,77 kgf"
  note "after $stage calculations: $(mib "$(rss_kb)") ($(($(now_ms) - start)) ms for the last $((stage - done_calcs)))"
  done_calcs=$stage
done
calc_last=$(rss_kb)

# 2. Error boxes: Edit1 = 0 is a division by zero.
box_has_focus() {
  local name
  name=$(xdotool getwindowfocus getwindowname 2>/dev/null) || true
  [[ $name == "$box_title" ]] || { echo "focus on '$name', not on a box '$box_title'"; return 1; }
}
one_box() {
  xdotool key Return
  wait_for "error box $1 to have the focus" "" box_has_focus >/dev/null
  xdotool key Return
  wait_for "error box $1 to close" "" no_window_named "$box_title"
  wait_for "the main window to have the focus back after box $1" "" has_focus "$window" >/dev/null
}
xdotool key --delay 20 shift+Tab shift+Tab shift+Tab shift+Tab shift+Tab
paste_text "0"
xdotool key --delay 20 Tab Tab Tab Tab Tab
before_boxes=$(rss_kb)
one_box 1
box_first=$(rss_kb)
note "after the first error box: $(mib "$box_first") (before it: $(mib "$before_boxes"))"
done_boxes=1
start=$(now_ms)
for stage in 10 100 200 500 1000 2000 5000 10000; do
  ((stage <= boxes)) || stage=$boxes
  ((stage > done_boxes)) || break
  for ((i = done_boxes + 1; i <= stage; i++)); do one_box "$i"; done
  note "after $stage error boxes: $(mib "$(rss_kb)")"
  done_boxes=$stage
done
box_last=$(rss_kb)
box_ms=$(($(now_ms) - start))
# An error leaves the last result in place.
result_is "70,77 kgf"

# Closed as the desktop does; a build with LeakSanitizer reports its leaks
# now, and ends with a status other than 0 if it found any.
app_running >/dev/null || fail "freijo ended during the soak"
timeout 10 wmctrl -i -c "$window" || fail "wmctrl could not ask the window to close"
app_ended() { ! kill -0 "$app_pid" 2>/dev/null || { echo "freijo still running"; return 1; }; }
wait_for "freijo to end after the close request" $((X_WAIT * 3)) app_ended
status=0
wait "$app_pid" || status=$?
app_pid=''
[[ $status -eq 0 ]] || fail "freijo ended with status $status: $(tail -n 60 "$work/freijo.log")"

growth=$((box_last - box_first))
echo "soak: resident memory (VmRSS) of freijo"
echo "  calculations: after 1 $(mib "$calc_first"), after $done_calcs $(mib "$calc_last") ($(signed_mib $((calc_last - calc_first))))"
echo "  error boxes:  before the first $(mib "$before_boxes"), after 1 $(mib "$box_first"), after $done_boxes $(mib "$box_last") ($(signed_mib "$growth") after the first; goal within 1 MiB: $( ((growth <= 1024)) && echo met || echo 'NOT met'))"
echo "  $((done_boxes - 1)) boxes after the first in $box_ms ms"
