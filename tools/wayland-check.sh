#!/usr/bin/env bash
# The real-Wayland check: starts freijo as a native Wayland client of a
# headless weston (Qt's wayland platform, Qt's own title bar) and checks, from
# the protocol log and from screenshots of the compositor's output:
#
#  1. the window announces the app id "freijo" (so the desktop finds
#     freijo.desktop and its icon) and the title "Escolha do Freijó";
#  2. at start the whole layout shows: the last line of advice (blue) is
#     drawn below the first (red), which a client area too low for the
#     controls (scroll bars) hides;
#  3. when the compositor goes away the program ends with exit status 0.
#
#   tools/wayland-check.sh [--scale N] FREIJO_BINARY [SCREENSHOT.png]
#
# --scale N gives weston's output the scale N (device pixels per window
# pixel). With a screenshot path, the output is saved there with the window.
# Headless weston has no input devices, so keys and clicks are tested under
# X (tools/xcheck.sh). Needs (Debian 12): weston qt6-wayland imagemagick
# fontconfig. Every wait is bounded (20 s); any failure exits non-zero.
set -euo pipefail

scale=1
if [[ ${1:-} == --scale ]]; then
  [[ $# -ge 2 && $2 =~ ^[1-4]$ ]] || { echo "$0: --scale takes 1 to 4" >&2; exit 2; }
  scale=$2
  shift 2
fi
if [[ $# -lt 1 || $# -gt 2 ]]; then
  echo "usage: $0 [--scale N] FREIJO_BINARY [SCREENSHOT.png]" >&2
  exit 2
fi
binary=$1
shot=${2:-}
title='Escolha do Freijó'

fail() { echo "wayland-check: $*" >&2; exit 1; }
# shellcheck source=tools/x-session.sh
source "$(dirname -- "${BASH_SOURCE[0]}")/x-session.sh"

[[ -x $binary ]] || fail "no executable at $binary"
for tool in weston weston-screenshooter convert timeout; do
  command -v "$tool" >/dev/null || fail "$tool is missing (apt-get install weston imagemagick)"
done
[[ -n $(find /usr/lib -path '*/qt6/plugins/platforms/libqwayland-generic.so' 2>/dev/null | head -n 1) ]] ||
  fail "Qt's wayland platform is missing (apt-get install qt6-wayland)"

work=$(mktemp -d)
chmod 700 "$work"
weston_pid='' app_pid=''
cleanup() {
  stop_process "$app_pid"; stop_process "$weston_pid"
  rm -rf "$work"
}
trap cleanup EXIT

# A compositor of our own: a private runtime folder, a headless output of
# 1280 x 800 window pixels drawn by the CPU renderer (screenshots need one),
# --debug for the screenshooter.
export XDG_RUNTIME_DIR=$work/runtime
mkdir -m 700 "$XDG_RUNTIME_DIR"
socket=wayland-freijo-check
weston --backend=headless-backend.so --use-pixman --width=1280 --height=800 \
  --scale="$scale" --socket="$socket" --idle-time=0 --debug \
  >"$work/weston.log" 2>&1 &
weston_pid=$!
for _ in $(seq 200); do
  [[ -S $XDG_RUNTIME_DIR/$socket ]] && break
  kill -0 "$weston_pid" 2>/dev/null || fail "weston did not start: $(cat "$work/weston.log")"
  sleep 0.1
done
[[ -S $XDG_RUNTIME_DIR/$socket ]] || fail "weston gave no socket within 20 s"
export WAYLAND_DISPLAY=$socket

locale_env=()
if locale -a 2>/dev/null | grep -qix 'pt_BR.utf-\?8'; then
  locale_env=(LC_ALL=pt_BR.UTF-8)
fi
env -u DISPLAY QT_QPA_PLATFORM=wayland WAYLAND_DEBUG=client "${locale_env[@]}" \
  "$binary" >"$work/freijo.log" 2>&1 &
app_pid=$!

# The output as a picture; weston-screenshooter writes it into the current
# folder under a name of its own.
screenshot() {
  local out=$1 made
  rm -f "$work"/shots/wayland-screenshot-*.png
  mkdir -p "$work/shots"
  (cd "$work/shots" && timeout 10 weston-screenshooter >/dev/null 2>&1) || return 1
  made=$(ls "$work"/shots/wayland-screenshot-*.png 2>/dev/null | head -n 1)
  [[ -n $made ]] && mv "$made" "$out"
}
# The bounding box (W H X Y) of the pixels of one exact colour, or nothing.
colour_box() {
  convert "$1" -fill black +opaque "$2" -fill white -opaque "$2" -trim \
    -format '%@' info: 2>/dev/null | sed -nE 's/^([0-9]+)x([0-9]+)\+([0-9]+)\+([0-9]+)$/\1 \2 \3 \4/p'
}

# The window is up once both its red and its blue texts are drawn, and
# drawn whole once two screenshots in a row are the same.
blue='rgb(0,0,255)' red='rgb(255,0,0)'
blue_box='' red_box='' settled=0
for _ in $(seq 40); do
  kill -0 "$app_pid" 2>/dev/null || fail "freijo ended early: $(grep -v '^\[' "$work/freijo.log" | tail -n 5)"
  if screenshot "$work/screen.png"; then
    blue_box=$(colour_box "$work/screen.png" "$blue")
    red_box=$(colour_box "$work/screen.png" "$red")
    if [[ -n $blue_box && -n $red_box && -e $work/previous.png ]] &&
      cmp -s <(convert "$work/screen.png" rgb:-) <(convert "$work/previous.png" rgb:-); then
      settled=1
      break
    fi
    mv "$work/screen.png" "$work/previous.png"
  fi
  sleep 0.5
done
((settled)) || fail "no settled window drawn within 20 s"
[[ -n $shot ]] && cp "$work/screen.png" "$shot"

# libwayland writes an object as xdg_toplevel@25 up to 1.22 (Debian 12) and
# as xdg_toplevel#25 from 1.23 on (Debian 13).
grep -q 'xdg_toplevel[@#][0-9]*\.set_app_id("freijo")' "$work/freijo.log" ||
  fail "the window did not announce the app id freijo"
grep -qF "set_title(\"$title\")" "$work/freijo.log" ||
  fail "the window did not announce the title '$title'"

# The last line of advice (blue, 304..323) lies wholly below the first line
# (red, 275..297): it is hidden whenever the client area is too low.
read -r _ bh _ by <<<"$blue_box"
read -r _ rh _ ry <<<"$red_box"
blue_bottom=$((by + bh)) red_bottom=$((ry + rh))
((blue_bottom >= red_bottom + 12 * scale)) ||
  fail "the last line of advice is not shown (blue ends at $blue_bottom, red at $red_bottom)"

# The desktop going away: the compositor ends, the program ends with 0.
stop_process "$weston_pid"
weston_pid=''
wait_for_exit "$app_pid" "the compositor ended"
app_pid=''
[[ $status -eq 0 ]] ||
  fail "freijo ended with status $status when the compositor went away: $(grep -v '^\[' "$work/freijo.log" | tail -n 3)"
echo "wayland-check: scale $scale: window '$title' (app id freijo) shows the whole layout; exit status 0 when the compositor ends"
