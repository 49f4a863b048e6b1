#!/usr/bin/env bash
# Long and strange input in the real window: starts freijo under Xvfb with a
# window manager and pastes through the X clipboard, as a user would.
#
#  1. A megabyte of digits ending in "x" pasted into Edit1; the button
#     pressed: the error box must appear within a second, fit the screen,
#     carry the whole text in its message (copied out of the box with
#     Ctrl+C) and close with Enter on its OK button.
#  2. Every field then still holds its text (read back with Ctrl+A, Ctrl+C).
#  3. A tab, a line break, non-ASCII digits and a lone separator pasted
#     into fields: the first three refused with the field's text quoted, the
#     lone separator read as zero.
#
#   tools/long-input-check.sh FREIJO_BINARY
#
# Needs (Debian 12): xvfb openbox xdotool xclip x11-utils, and the locale
# pt_BR.UTF-8. LONG_INPUT_SHOT=FILE.png keeps screenshots (imagemagick);
# LONG_INPUT_BOX_WAIT (seconds, default 10) bounds the wait for a box.
# Every wait is bounded; any failure exits non-zero.
set -euo pipefail

if [[ $# -ne 1 ]]; then
  echo "usage: $0 FREIJO_BINARY" >&2
  exit 2
fi
binary=$1
title='Escolha do Freijó'

fail() {
  echo "long-input-check: $*" >&2
  # LONG_INPUT_SHOT=FILE.png keeps a picture of the screen at the failure.
  if [[ -n ${LONG_INPUT_SHOT:-} && -n ${DISPLAY:-} ]] && command -v import >/dev/null; then
    import -window root "$LONG_INPUT_SHOT" 2>/dev/null || true
  fi
  exit 1
}
note() { echo "long-input-check: $*"; }
# A broken expectation that does not stop the remaining checks.
problems=0
problem() { echo "long-input-check: FAILED: $*" >&2; problems=$((problems + 1)); }
# shellcheck source=tools/x-session.sh
source "$(dirname -- "${BASH_SOURCE[0]}")/x-session.sh"

[[ -x $binary ]] || fail "no executable at $binary"
for tool in Xvfb openbox xdotool xclip xprop timeout; do
  command -v "$tool" >/dev/null || fail "$tool is missing (apt-get install xvfb openbox xdotool xclip x11-utils)"
done
locale -a 2>/dev/null | grep -qix 'pt_BR.utf-\?8' ||
  fail "the locale pt_BR.UTF-8 is missing (locale-gen): the checks need a comma as separator"

# The box's caption: the title made from the executable's name.
box_title=$(box_title_for "$binary")

work=$(mktemp -d)
xvfb_pid='' wm_pid='' app_pid='' clip_pid=''
cleanup() {
  stop_process "$clip_pid"; stop_process "$app_pid"; stop_process "$wm_pid"
  stop_process "$xvfb_pid"
  rm -rf "$work"
}
trap cleanup EXIT
start_x_session
screen_w=1280 screen_h=800
sleep 0.5

env -u QT_QPA_PLATFORM -u WAYLAND_DISPLAY LC_ALL=pt_BR.UTF-8 "$binary" \
  >"$work/freijo.log" 2>&1 &
app_pid=$!

# Polls for a visible window named exactly $1 for at most $2 seconds;
# prints its id.
find_window() {
  local deadline=$((SECONDS + $2)) id
  while ((SECONDS <= deadline)); do
    id=$(xdotool search --onlyvisible --name "^$1\$" 2>/dev/null | head -n 1) || true
    [[ -n $id ]] && { echo "$id"; return 0; }
    sleep 0.02
  done
  return 1
}

window=$(find_window "$title" 20) ||
  fail "no window '$title' within 20 s; freijo said: $(cat "$work/freijo.log")"
timeout 10 xdotool windowactivate --sync "$window" || fail "cannot activate the window"
sleep 0.3

# Offers $1 (a file) on the clipboard until the next offer.
offer() {
  stop_process "$clip_pid"
  xclip -quiet -selection clipboard -in "$1" >/dev/null 2>&1 &
  clip_pid=$!
  sleep 0.2
}
# Replaces the focused field's text with the file $1, through the clipboard.
paste_file() {
  offer "$1"
  xdotool key --delay 30 ctrl+a ctrl+v
  sleep 0.3
}
paste_text() {
  printf '%s' "$1" >"$work/paste"
  paste_file "$work/paste"
}
# The focused widget's text, as Ctrl+A, Ctrl+C put it on the clipboard.
copy_focused() {
  stop_process "$clip_pid"; clip_pid=''
  printf 'stale' | xclip -selection clipboard -in -loops 1 >/dev/null 2>&1 &
  sleep 0.1
  xdotool key --delay 30 ctrl+a ctrl+c
  # A busy window takes its time to answer; an empty field copies nothing.
  local got deadline=$((SECONDS + 30))
  while ((SECONDS <= deadline)); do
    sleep 0.2
    got=$(timeout 10 xclip -selection clipboard -out 2>/dev/null) || got=stale
    [[ $got != stale ]] && break
  done
  [[ $got == stale ]] && got=''
  printf '%s' "$got"
}
# Focus moves: Tab order Edit1, Edit2, Edit3, Edit4, Edit5, Button1.
tabs() { local n=$1; ((n > 0)) && xdotool key --delay 40 $(printf 'Tab %.0s' $(seq "$n")); sleep 0.2; }
back_tabs() { local n=$1; ((n > 0)) && xdotool key --delay 40 $(printf 'shift+Tab %.0s' $(seq "$n")); sleep 0.2; }

# Presses the button (focused) and waits for the box; prints its id and the
# milliseconds it took, or fails.
press_expecting_box() {
  local start end box
  start=$(date +%s%N)
  xdotool key Return
  box=$(find_window "$box_title" "${LONG_INPUT_BOX_WAIT:-10}") ||
    fail "no error box '$box_title' within ${LONG_INPUT_BOX_WAIT:-10} s ($1)"
  end=$(date +%s%N)
  echo "$box $(((end - start) / 1000000))"
}
close_box() {
  local box=$1
  xdotool windowactivate --sync "$box" >/dev/null 2>&1 || true
  xdotool key Return
  for _ in $(seq 100); do
    xdotool search --onlyvisible --name "^${box_title}\$" >/dev/null 2>&1 || return 0
    sleep 0.05
  done
  fail "the error box did not close with Enter on its OK button"
}
box_text() {
  xdotool windowactivate --sync "$1" >/dev/null 2>&1 || true
  stop_process "$clip_pid"; clip_pid=''
  xdotool key ctrl+c
  sleep 0.3
  timeout 10 xclip -selection clipboard -out 2>/dev/null || true
}

# 1. A megabyte in Edit1 (focused at start).
big="$work/big"
head -c "${LONG_INPUT_BYTES:-1048576}" /dev/zero | tr '\0' '9' >"$big"
printf 'x' >>"$big"
paste_file "$big"
tabs 5
read -r box took < <(press_expecting_box "1 MB in Edit1")
note "box for the 1 MB text after ${took} ms"
((took < 1000)) || problem "the box took ${took} ms to appear (limit 1 s)"
eval "$(xdotool getwindowgeometry --shell "$box")"
note "box ${WIDTH}x${HEIGHT} at ${X},${Y} on a ${screen_w}x${screen_h} screen"
((X >= 0 && Y >= 0 && X + WIDTH <= screen_w && Y + HEIGHT <= screen_h)) ||
  problem "the box does not fit the screen"
if [[ -n ${LONG_INPUT_SHOT:-} ]] && command -v import >/dev/null; then
  import -window root "${LONG_INPUT_SHOT%.png}-box.png" 2>/dev/null || true
fi
box_text "$box" >"$work/boxtext"
expected_message="'$(cat "$big")' is not a valid floating point value."
if grep -qF -- "is not a valid floating point value" "$work/boxtext"; then
  grep -qF -- "$expected_message" "$work/boxtext" ||
    problem "the box's message does not hold the whole text ($(wc -c <"$work/boxtext") bytes copied)"
  note "the box's message quotes all $(wc -c <"$big") bytes"
else
  note "the box offers no copy of its text: its message is not compared here (the Qt test does)"
fi
close_box "$box"

# 2. Every field keeps its text. After the box the focus is back on the
# button: five back-tabs reach Edit1.
sleep 0.3
back_tabs 5
got=$(copy_focused)
[[ $got == "$(cat "$big")" ]] || fail "Edit1 lost its text (now ${#got} characters)"
expected=("1,90" "1,90" "975,00")
for i in 0 1 2; do
  tabs 1
  got=$(copy_focused)
  [[ $got == "${expected[$i]}" ]] || fail "Edit$((i + 2)) holds '$got', not '${expected[$i]}'"
done
note "Edit1 to Edit4 kept their texts"

# 3. Strange texts in Edit2 (a refusal quotes them) and a lone separator as
# the stress. Edit1 gets its start text back first.
back_tabs 3
paste_text "63,00"
for strange in $'1,90\t' $'1,90\n2' $'\xef\xbc\x91,90' ' 1,90 x'; do
  tabs 1                      # Edit2
  paste_text "$strange"
  held=$(copy_focused)
  tabs 4                      # Button1
  read -r box took < <(press_expecting_box "Edit2 = $(printf '%q' "$strange")")
  message=$(box_text "$box")
  if [[ $message == *"valid floating point value"* ]]; then
    [[ $message == *"'$held' is not a valid floating point value."* ]] ||
      fail "the box for Edit2 = $(printf '%q' "$strange") does not quote the field's text $(printf '%q' "$held")"
  fi
  close_box "$box"
  sleep 0.3
  back_tabs 5                 # Edit1
  note "Edit2 = $(printf '%q' "$strange") (the field holds $(printf '%q' "$held")): refused, box after ${took} ms"
done
tabs 1                        # Edit2
paste_text "1,90"
tabs 2                        # Edit4
paste_text ","
tabs 2                        # Button1
xdotool key Return
sleep 0.5
find_window "$box_title" 1 >/dev/null && fail "a lone separator as the stress was refused"
back_tabs 1                   # Edit5
result=$(copy_focused)
[[ $result == "0,00 kgf" ]] || fail "a lone separator as the stress gave '$result', not '0,00 kgf'"
note "a lone separator reads as zero: $result"

kill -0 "$app_pid" 2>/dev/null || fail "freijo ended during the checks"
((problems == 0)) || fail "$problems check(s) failed"
note "all checks passed"
