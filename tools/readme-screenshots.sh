#!/usr/bin/env bash
# The README's pictures of the window: starts freijo under Xvfb with a small
# window manager, calculates the start values (Tab to the button, Enter),
# tabs back to Edit1 and saves the window's client area once the screen has
# stopped changing, with Edit1's caret shown.
#
#   tools/readme-screenshots.sh [--scale FACTOR] FREIJO_BINARY OUT.png
#
# packaging/screenshot.png is taken without --scale, packaging/screenshot@2x.png
# with --scale 2 (Qt's device pixel ratio 2, QT_SCALE_FACTOR, on a 2560x1600
# screen). Needs what tests/e2e/xcheck.py needs. Every step waits for the state
# it needs, for at most X_WAIT seconds (20 by default).
set -euo pipefail
# One text handling whatever the caller's locale (there may be none).
export LC_ALL=C.UTF-8

scale=''
if [[ ${1:-} == --scale ]]; then
  [[ $# -ge 2 && $2 =~ ^[0-9]+(\.[0-9]+)?$ ]] || { echo "$0: --scale takes a number" >&2; exit 2; }
  scale=$2
  shift 2
fi
if [[ $# -ne 2 ]]; then
  echo "usage: $0 [--scale FACTOR] FREIJO_BINARY OUT.png" >&2
  exit 2
fi
binary=$1
out=$2

fail() { echo "readme-screenshots: FAILED: $*" >&2; exit 1; }
# shellcheck source=tools/x-session.sh
source "$(dirname -- "${BASH_SOURCE[0]}")/x-session.sh"

[[ -x $binary ]] || fail "no executable at $binary"
serif=$(fc-match -f '%{family}' 'Times New Roman')
[[ $serif == *"Liberation Serif"* ]] ||
  fail "Times New Roman resolves to '$serif', not Liberation Serif (apt-get install fonts-liberation)"
locale -a 2>/dev/null | grep -qix 'pt_BR.utf-\?8' || fail "the locale pt_BR.UTF-8 is missing"

open_x_work
scale_env=()
if [[ -n $scale ]]; then
  x_screen=2560x1600
  scale_env=(QT_SCALE_FACTOR="$scale")
fi
start_x_session ""

env -u QT_QPA_PLATFORM -u WAYLAND_DISPLAY -u QT_SCALE_FACTOR LC_ALL=pt_BR.UTF-8 "${scale_env[@]}" "$binary" \
  >"$work/freijo.log" 2>&1 &
app_pid=$!
app_running() { kill -0 "$app_pid" 2>/dev/null || { echo "freijo ended: $(cat "$work/freijo.log")"; return 1; }; }
main_window() { app_running && visible_window_named "$title"; }
window=$(wait_for "the window '$title'" "" main_window)
xdotool windowactivate "$window" 2>/dev/null || true
wait_for "the window to have the focus" "" has_focus "$window" >/dev/null
wait_for "Edit1 to hold its start text" "" focused_holds "63,00" >/dev/null

# Calculate, then back to Edit1 (its text selected) and read the result
# there: Shift+Tab from Edit1 is Button1, once more Edit5.
xdotool key --delay 20 Tab Tab Tab Tab Tab Return Tab
wait_for "Edit1 to have the focus again" "" focused_holds "63,00" >/dev/null
xdotool key --delay 20 shift+Tab shift+Tab
wait_for "Edit5 to hold the load" "" focused_holds "70,77 kgf" >/dev/null
xdotool key --delay 20 Tab Tab
wait_for "Edit1 to have the focus again" "" focused_holds "63,00" >/dev/null

# Edit1's caret blinks: the picture is taken with it shown, the darker of
# two settled pictures of the window a blink apart. A picture is settled
# when the next one is the same; $1, when given, is one it must differ from.
window_settled() {
  import -window "$window" "$work/now.ppm" 2>/dev/null || { echo "import failed"; return 1; }
  if [[ -f $work/last.ppm ]] && cmp -s "$work/now.ppm" "$work/last.ppm"; then
    [[ -n ${1:-} ]] && cmp -s "$work/now.ppm" "$1" && { echo "the picture has not changed"; return 1; }
    return 0
  fi
  mv "$work/now.ppm" "$work/last.ppm"
  echo "the window is still changing"
  return 1
}
wait_for "the window to settle" "" window_settled
mv "$work/now.ppm" "$work/a.ppm"
rm -f "$work/last.ppm"
wait_for "the caret to blink" "" window_settled "$work/a.ppm"
mv "$work/now.ppm" "$work/b.ppm"
darker=$(awk -v a="$(convert "$work/a.ppm" -format '%[fx:mean]' info:)" \
             -v b="$(convert "$work/b.ppm" -format '%[fx:mean]' info:)" 'BEGIN { print (a <= b) ? "a" : "b" }')
convert "$work/$darker.ppm" "$out" || fail "could not write $out"
echo "readme-screenshots: ${scale:+scale $scale: }window saved in $out ($(identify -format '%wx%h' "$out"))"
