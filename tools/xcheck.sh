#!/usr/bin/env bash
# The real-X check: starts freijo under Xvfb with a small window manager,
# waits for its window, shows the error box for a span of 0 (typed as a user
# would), closes the box and then the window as the window manager does
# (WM_DELETE_WINDOW), and checks that the program ends with exit status 0.
#
#   tools/xcheck.sh [--scale FACTOR] FREIJO_BINARY [SCREENSHOT.png]
#
# With a screenshot path, the screen is saved there with the main window,
# and beside it (SCREENSHOT-error.png) with the error box.
# --scale FACTOR (1.25, 1.5, 2, 3...) runs the window with Qt's device pixel
# ratio FACTOR (QT_SCALE_FACTOR) on a 2560x1600 screen: instead of the outer
# rectangle at 96 dpi, the window's client area must then hold the
# controls' area, 625 x 323 window pixels, FACTOR times as many on screen.
# Needs (Debian 12): xvfb openbox wmctrl xdotool x11-utils fontconfig, and imagemagick
# for screenshots. Every wait is bounded; any failure exits non-zero.
set -euo pipefail

scale=''
if [[ ${1:-} == --scale ]]; then
  [[ $# -ge 2 && $2 =~ ^[0-9]+(\.[0-9]+)?$ ]] || { echo "$0: --scale takes a number" >&2; exit 2; }
  scale=$2
  shift 2
fi
if [[ $# -lt 1 || $# -gt 2 ]]; then
  echo "usage: $0 [--scale FACTOR] FREIJO_BINARY [SCREENSHOT.png]" >&2
  exit 2
fi
binary=$1
shot=${2:-}
title='Escolha do Freijó'

fail() { echo "xcheck: $*" >&2; exit 1; }
# shellcheck source=tools/x-session.sh
source "$(dirname -- "${BASH_SOURCE[0]}")/x-session.sh"

[[ -x $binary ]] || fail "no executable at $binary"
for tool in Xvfb openbox wmctrl xdotool xprop xwininfo fc-match timeout; do
  command -v "$tool" >/dev/null || fail "$tool is missing (apt-get install xvfb openbox wmctrl xdotool x11-utils fontconfig)"
done
if [[ -n $shot ]]; then
  command -v import >/dev/null || fail "import is missing (apt-get install imagemagick)"
fi

# The window's faces: Times New Roman must come out as its metric twin.
serif=$(fc-match -f '%{family}' 'Times New Roman')
[[ $serif == *"Liberation Serif"* ]] ||
  fail "Times New Roman resolves to '$serif', not Liberation Serif (apt-get install fonts-liberation)"

# The error box is captioned with the title made from the executable's name.
box_title=$(box_title_for "$binary")

work=$(mktemp -d)
xvfb_pid='' wm_pid='' app_pid=''
cleanup() {
  stop_process "$app_pid"; stop_process "$wm_pid"; stop_process "$xvfb_pid"
  rm -rf "$work"
}
trap cleanup EXIT
scale_env=()
if [[ -n $scale ]]; then
  x_screen=2560x1600
  scale_env=(QT_SCALE_FACTOR="$scale")
fi
start_x_session

# With a comma as decimal separator, as the start texts are written, when
# that locale is there: the box then reports the division by zero.
locale_env=()
if locale -a 2>/dev/null | grep -qix 'pt_BR.utf-\?8'; then
  locale_env=(LC_ALL=pt_BR.UTF-8)
fi
env -u QT_QPA_PLATFORM -u WAYLAND_DISPLAY -u QT_SCALE_FACTOR "${locale_env[@]}" "${scale_env[@]}" "$binary" \
  >"$work/freijo.log" 2>&1 &
app_pid=$!

window=$(timeout 20 xdotool search --sync --onlyvisible --name "^${title}\$" | head -n 1) ||
  fail "no window '$title' within 20 s; freijo said: $(cat "$work/freijo.log")"
[[ -n $window ]] || fail "no window '$title'"
timeout 10 xdotool windowactivate --sync "$window" || fail "cannot activate the window"

# The stored outer rectangle, frame and title bar included: 192,109 643x353.
outer_geometry() {
  local extents x y w h
  extents=$(xprop -id "$window" _NET_FRAME_EXTENTS 2>/dev/null | sed -n 's/.*= *//p' | tr -d ',')
  [[ -n $extents ]] || return 0
  read -r l r t b <<<"$extents"
  x=$(xwininfo -id "$window" | awk '/Absolute upper-left X/ {print $4}')
  y=$(xwininfo -id "$window" | awk '/Absolute upper-left Y/ {print $4}')
  w=$(xwininfo -id "$window" | awk '/^ *Width:/ {print $2}')
  h=$(xwininfo -id "$window" | awk '/^ *Height:/ {print $2}')
  echo "$((x - l)),$((y - t)) $((w + l + r))x$((h + t + b))"
}
# The client area, in screen pixels.
client_size() {
  xwininfo -id "$window" | awk '/^ *Width:/ {w = $2} /^ *Height:/ {h = $2} END {print w "x" h}'
}
# Whether the client area holds 625 x 323 window pixels at the scale.
holds_controls() {
  awk -v size="$1" -v s="$scale" 'BEGIN {split(size, a, "x"); exit !(a[1] >= 625 * s && a[2] >= 323 * s)}'
}
if [[ -z $scale ]]; then
  geometry=''
  for _ in $(seq 50); do
    geometry=$(outer_geometry)
    [[ $geometry == '192,109 643x353' ]] && break
    sleep 0.1
  done
  [[ $geometry == '192,109 643x353' ]] ||
    fail "the window's outer rectangle is '$geometry', not '192,109 643x353'"
else
  size=''
  for _ in $(seq 50); do
    size=$(client_size)
    holds_controls "$size" && break
    sleep 0.1
  done
  holds_controls "$size" ||
    fail "at scale $scale the client area is $size, too small for the controls' area"
fi
sleep 0.3
if [[ -n $shot ]]; then
  import -window root "$shot" || fail "screenshot failed"
fi

# Edit1 has the focus with its text selected: type 0 over it, Tab to the
# button (five times) and press Enter.
timeout 10 xdotool type --delay 20 0
timeout 10 xdotool key --delay 50 Tab Tab Tab Tab Tab Return
box=$(timeout 20 xdotool search --sync --onlyvisible --name "^${box_title}\$" | head -n 1) ||
  fail "no error box '$box_title' within 20 s"
sleep 0.5
if [[ -n $shot ]]; then
  import -window root "${shot%.png}-error.png" || fail "screenshot failed"
fi
timeout 10 xdotool windowactivate --sync "$box" || true
timeout 10 xdotool key Return
for _ in $(seq 100); do
  xdotool search --onlyvisible --name "^${box_title}\$" >/dev/null 2>&1 || break
  sleep 0.1
done
xdotool search --onlyvisible --name "^${box_title}\$" >/dev/null 2>&1 &&
  fail "the error box did not close"

# Close as the desktop does: the window manager sends WM_DELETE_WINDOW.
timeout 10 wmctrl -i -c "$window" || fail "wmctrl could not ask the window to close"
status=''
for _ in $(seq 200); do
  if ! kill -0 "$app_pid" 2>/dev/null; then
    set +e
    wait "$app_pid"
    status=$?
    set -e
    break
  fi
  sleep 0.1
done
[[ -n $status ]] || fail "freijo still running 20 s after the close request"
app_pid=''
[[ $status -eq 0 ]] || fail "freijo ended with status $status: $(cat "$work/freijo.log")"
echo "xcheck: ${scale:+scale $scale: }window '$title' shown, error box '$box_title' shown and closed, exit status 0"
