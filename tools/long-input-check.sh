#!/usr/bin/env bash
# Long and strange input in the real window: starts freijo under Xvfb with a
# window manager and pastes through the X clipboard, as a user would.
#
#  1. A megabyte of digits ending in "x" pasted into Edit1; the button
#     pressed: the error box must appear, fit the screen, carry the whole
#     text in its message (selected in the box's text view with Ctrl+A
#     and read from the primary selection) and close with Enter on its OK button. The time the box took
#     is printed as a figure (bench/long-input-box.sh measures it).
#  2. Every field then still holds its text (selected with Ctrl+A, read back).
#  3. A tab, a line break, non-ASCII digits and trailing text pasted into a
#     field: each held as pasted and refused with an error box; a lone
#     separator as the stress read as zero ("0,00 kgf").
#
#   tools/long-input-check.sh FREIJO_BINARY
#
# Needs (Debian 12): xvfb openbox xdotool xclip x11-utils imagemagick, and
# the locale pt_BR.UTF-8. Every step waits for the state it needs (the
# clipboard serving our text, a field holding it, a box there or gone), for
# at most X_WAIT seconds (20 by default; the megabyte's own steps three
# times that); a time-out fails with what was seen and a screenshot kept in
# X_SHOTS (default build/screenshots). LONG_INPUT_BYTES changes the size.
set -euo pipefail
# One text handling whatever the caller's locale (there may be none).
export LC_ALL=C.UTF-8

if [[ $# -ne 1 ]]; then
  echo "usage: $0 FREIJO_BINARY" >&2
  exit 2
fi
binary=$1

fail() { echo "long-input-check: FAILED: $*" >&2; exit 1; }
note() { echo "long-input-check: $*"; }
# shellcheck source=tools/x-session.sh
source "$(dirname -- "${BASH_SOURCE[0]}")/x-session.sh"

[[ -x $binary ]] || fail "no executable at $binary"
for tool in Xvfb openbox xdotool xclip xprop import timeout; do
  command -v "$tool" >/dev/null ||
    fail "$tool is missing (apt-get install xvfb openbox xdotool xclip x11-utils imagemagick)"
done
locale -a 2>/dev/null | grep -qix 'pt_BR.utf-\?8' ||
  fail "the locale pt_BR.UTF-8 is missing (locale-gen): the checks need a comma as separator"

box_title=$(box_title_for "$binary")
# A megabyte is laid out, copied and compared in each of its steps: those
# waits get three times the usual bound on a loaded machine.
big_wait=$((X_WAIT * 3))

open_x_work
start_x_session 1280x800x24
screen_w=1280 screen_h=800

env -u QT_QPA_PLATFORM -u WAYLAND_DISPLAY LC_ALL=pt_BR.UTF-8 "$binary" \
  >"$work/freijo.log" 2>&1 &
app_pid=$!

app_running() { kill -0 "$app_pid" 2>/dev/null || { echo "freijo ended: $(cat "$work/freijo.log")"; return 1; }; }
main_window() { app_running && visible_window_named "$title"; }
window=$(wait_for "the window '$title'" "" main_window)
xdotool windowactivate "$window" 2>/dev/null || true
wait_for "the window to have the focus" "" has_focus "$window" >/dev/null

# Focus moves: Tab order Edit1, Edit2, Edit3, Edit4, Edit5, Button1. Keys
# reach the program in the order sent, so a move needs no wait of its own;
# the next read-back or box shows where it landed.
keys_n() { local keys=(); for _ in $(seq "$2"); do keys+=("$1"); done; xdotool key --delay 20 "${keys[@]}"; }
tabs() { keys_n Tab "$1"; }
back_tabs() { keys_n shift+Tab "$1"; }

# Presses the focused button and waits for the error box; sets `box` and
# `took` (milliseconds from the key to the box on the screen).
press_expecting_box() {
  local start
  start=$(now_ms)
  xdotool key Return
  box=$(wait_for "an error box '$box_title' ($1)" "${2:-}" visible_window_named "$box_title")
  took=$(($(now_ms) - start))
}
# Closes the box with Enter on its OK button and waits until it is gone and
# the main window has the focus back.
close_box() {
  wait_for "the error box to have the focus" "" has_focus "$box" >/dev/null
  xdotool key Return
  wait_for "the error box to close" "" no_window_named "$box_title"
  wait_for "the main window to have the focus back" "" has_focus "$window" >/dev/null
}

# 1. A megabyte in Edit1 (focused at start, its text selected).
wait_for "Edit1 to hold its start text" "" focused_holds "63,00" >/dev/null
big="$work/big"
head -c "${LONG_INPUT_BYTES:-1048576}" /dev/zero | tr '\0' '9' >"$big"
printf 'x' >>"$big"
start=$(now_ms)
paste_file "$big" "$big_wait"
note "$(wc -c <"$big") bytes pasted into Edit1 and read back in $(($(now_ms) - start)) ms"
tabs 5
press_expecting_box "1 MB in Edit1" "$big_wait"
note "box for the 1 MB text after ${took} ms (a figure; the goal is bench/long-input-box.sh's)"
eval "$(xdotool getwindowgeometry --shell "$box")"
note "box ${WIDTH}x${HEIGHT} at ${X},${Y} on a ${screen_w}x${screen_h} screen"
((X >= 0 && Y >= 0 && X + WIDTH <= screen_w && Y + HEIGHT <= screen_h)) ||
  fail "the box ${WIDTH}x${HEIGHT} at ${X},${Y} does not fit the ${screen_w}x${screen_h} screen; $(keep_screenshot box-too-large)"

# The long message sits in a scrolling text view filling the box's middle:
# a click there gives it the focus, Ctrl+A selects it. The view cuts
# the text into lines; the message itself has no line break.
wait_for "the error box to have the focus" "" has_focus "$box" >/dev/null
xdotool mousemove $((X + WIDTH / 2)) $((Y + HEIGHT / 2)) click 1
copy_focused_to "$work/boxtext" "$big_wait"
printf "'%s' is not a valid floating point value." "$(cat "$big")" >"$work/message"
tr -d '\n' <"$work/boxtext" | cmp -s - "$work/message" ||
  fail "the box's message is not the whole refusal: $(wc -c <"$work/boxtext") bytes copied, starting '$(head -c 60 "$work/boxtext")'; $(keep_screenshot box-message)"
note "the box's message quotes all $(wc -c <"$big") bytes"
close_box

# 2. Every field keeps its text. After the box the focus is back on the
# button: five back-tabs reach Edit1.
back_tabs 5
wait_for "Edit1 to hold the megabyte still" "$big_wait" focused_holds_file "$big" "$big_wait" >/dev/null
expected=("1,90" "1,90" "975,00")
for i in 0 1 2; do
  tabs 1
  wait_for "Edit$((i + 2)) to hold '${expected[$i]}'" "" focused_holds "${expected[$i]}" >/dev/null
done
note "Edit1 to Edit4 kept their texts"

# 3. Strange texts in Edit2, each refused. Edit1 gets its start text back
# first.
back_tabs 3
paste_text "63,00"
for strange in $'1,90\t' $'1,90\n2' $'\xef\xbc\x91,90' ' 1,90 x'; do
  tabs 1                      # Edit2
  paste_text "$strange"
  tabs 4                      # Button1
  press_expecting_box "Edit2 = $(printf '%q' "$strange")"
  close_box
  back_tabs 5                 # Edit1
  note "Edit2 = $(printf '%q' "$strange"): held as pasted, refused, box after ${took} ms"
done

# A lone separator as the stress reads as zero. After Enter on the button a
# back-tab reaches Edit5 and its text is copied; a box instead means the
# input was refused.
tabs 1                        # Edit2
paste_text "1,90"
tabs 2                        # Edit4
paste_text ","
tabs 2                        # Button1
xdotool key Return shift+Tab
printf 'marker-%s' "$RANDOM$RANDOM" >"$work/marker"
offer primary "$work/marker"
xdotool key --clearmodifiers ctrl+a
box_or_result() {
  if window_named "$box_title" >/dev/null; then echo box; return 0; fi
  selection_taken primary >/dev/null && { echo result; return 0; }
  echo "no box, and Edit5 selected nothing yet"
  return 1
}
outcome=$(wait_for "a result in Edit5 or an error box" "" box_or_result)
[[ $outcome == result ]] || fail "a lone separator as the stress was refused; $(keep_screenshot lone-separator)"
primary_pid=''
result=$(selection_text primary)
[[ $result == "0,00 kgf" ]] || fail "a lone separator as the stress gave '$result', not '0,00 kgf'"
note "a lone separator reads as zero: $result"

app_running >/dev/null || fail "freijo ended during the checks"
note "all checks passed"
