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
#  3. when the compositor goes away the program ends with exit status 0;
#  4. the error box is modal and stays over the main window: on a second
#     weston, tests/ui/modal_box_test (the program's entry routine and
#     window, driven through Qt's window-system interface, since headless
#     weston has no input devices) brings the box up with a span of 0 and
#     checks from inside that input to the main window is blocked until OK
#     and that the box is the main window's transient child; here the
#     protocol log must show the box's xdg_toplevel given the main window's
#     as its parent (set_parent), which keeps it above that window on the
#     desktop, and the pictures the box drawn over the main window.
#
#   tools/wayland-check.sh [--scale N] FREIJO_BINARY [SCREENSHOT.png]
#
# --scale N gives weston's output the scale N (device pixels per window
# pixel). With a screenshot path, the output is saved there with the window,
# and beside it (SCREENSHOT-box.png) with the error box over the window.
# The test program is looked for in the build tree FREIJO_BINARY comes
# from (../tests/ui/modal_box_test), or where FREIJO_BOX_TEST names it.
# Keys and clicks of a user's are tested under X (tests/e2e/xcheck.py). Needs
# (Debian 12): weston qt6-wayland imagemagick fontconfig. Every wait is
# bounded (20 s); any failure exits non-zero.
set -euo pipefail
# One text handling whatever the caller's locale (there may be none).
export LC_ALL=C.UTF-8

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

fail() { echo "wayland-check: $*" >&2; exit 1; }
# shellcheck source=tools/x-session.sh
source "$(dirname -- "${BASH_SOURCE[0]}")/x-session.sh"

[[ -x $binary ]] || fail "no executable at $binary"
box_test=${FREIJO_BOX_TEST:-$(dirname -- "$binary")/../tests/ui/modal_box_test}
[[ -x $box_test ]] ||
  fail "no modal_box_test at $box_test (build the tree's tests, or name it in FREIJO_BOX_TEST)"
for tool in weston weston-screenshooter convert compare identify timeout; do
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
# WIDTH x HEIGHT window pixels drawn by the CPU renderer (screenshots need
# one), --debug for the screenshooter. start_weston SOCKET WIDTH HEIGHT
# [WESTON.INI] sets weston_pid and WAYLAND_DISPLAY.
export XDG_RUNTIME_DIR=$work/runtime
mkdir -m 700 "$XDG_RUNTIME_DIR"
start_weston() {
  local socket=$1 width=$2 height=$3 config=()
  [[ -n ${4:-} ]] && config=(--config="$4")
  weston "${config[@]}" --backend=headless-backend.so --use-pixman \
    --width="$width" --height="$height" \
    --scale="$scale" --socket="$socket" --idle-time=0 --debug \
    >"$work/$socket.log" 2>&1 &
  weston_pid=$!
  wait_for "weston to open its socket" "" weston_listens "$socket"
  export WAYLAND_DISPLAY=$socket
}
weston_listens() {
  kill -0 "$weston_pid" 2>/dev/null || { echo "weston ended: $(cat "$work/$1.log")"; return 1; }
  [[ -S $XDG_RUNTIME_DIR/$1 ]] || { echo "no socket $1 yet"; return 1; }
}
start_weston wayland-freijo-check 1280 800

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
  made=$(find "$work/shots" -maxdepth 1 -name 'wayland-screenshot-*.png' -print -quit)
  [[ -n $made ]] && mv "$made" "$out"
}
# The bounding box (W H X Y) of the pixels of one exact colour, or nothing.
colour_box() {
  convert "$1" -fill black +opaque "$2" -fill white -opaque "$2" -trim \
    -format '%@' info: 2>/dev/null | sed -nE 's/^([0-9]+)x([0-9]+)\+([0-9]+)\+([0-9]+)$/\1 \2 \3 \4/p'
}

# settled_screenshot OUT CHECK [ARG...]: takes pictures of the output into
# OUT until two in a row, half a second apart, are the same and CHECK passes
# on the picture (CHECK ARG... OUT), for at most 20 s. What CHECK printed
# last is left in $work/settle-saw.
settled_screenshot() {
  local out=$1 deadline=$(($(now_ms) + X_WAIT * 1000))
  shift
  rm -f "$work/previous.png"
  : >"$work/settle-saw"
  while (($(now_ms) < deadline)); do
    if screenshot "$out" && "$@" "$out" >"$work/settle-saw" 2>&1; then
      [[ -e $work/previous.png ]] &&
        cmp -s <(convert "$out" rgb:-) <(convert "$work/previous.png" rgb:-) && return 0
      cp "$out" "$work/previous.png"
    fi
    sleep 0.5
  done
  # The last picture seen, kept for whoever reads the failure.
  if [[ -e $out ]]; then
    mkdir -p "$X_SHOTS"
    cp "$out" "$X_SHOTS/wayland-check-$(date +%H%M%S)-$(basename -- "$out")" &&
      echo " (screenshot: $X_SHOTS/wayland-check-$(date +%H%M%S)-$(basename -- "$out"))" >>"$work/settle-saw"
  fi
  return 1
}

# The window is up once both its red and its blue texts are drawn.
blue='rgb(0,0,255)' red='rgb(255,0,0)'
blue_box='' red_box=''
window_drawn() {
  kill -0 "$app_pid" 2>/dev/null || fail "freijo ended early: $(grep -v '^\[' "$work/freijo.log" | tail -n 5)"
  blue_box=$(colour_box "$1" "$blue")
  red_box=$(colour_box "$1" "$red")
  [[ -n $blue_box && -n $red_box ]]
}
settled_screenshot "$work/screen.png" window_drawn || fail "no settled window drawn within 20 s"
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

# --- the error box over the main window -------------------------------------

# An output smaller than the main window, without the shell's panel: the
# window covers all of it, so the box, which weston places inside the output,
# lies over the window wherever it goes, and the plain background shows
# whether the window covers the output.
printf '%s\n' '[shell]' 'panel-position=none' 'background-color=0xff204060' \
  >"$work/box-weston.ini"
background='rgb(32,64,96)'
start_weston wayland-freijo-box 600 320 "$work/box-weston.ini"
mkdir "$work/pause"
env -u DISPLAY QT_QPA_PLATFORM=wayland WAYLAND_DEBUG=client FREIJO_TEST_PAUSE_DIR="$work/pause" \
  "${locale_env[@]}" "$box_test" >"$work/box-test.log" 2>&1 &
app_pid=$!
box_title=$(box_title_for "$box_test" "$binary")

# No pixel of the background shows in the picture $1, but for the window's
# rounded top corners.
covered() {
  local corner=$((4 * scale)) width uncovered
  width=$(identify -format '%w' "$1")
  # ImageMagick 7 (Debian 13) gives the picture an alpha channel when it
  # draws on it, which would count in the mean: only the colours count.
  uncovered=$(convert "$1" -fill black -draw "rectangle 0,0 $((corner - 1)),$((corner - 1))" \
    -draw "rectangle $((width - corner)),0 $((width - 1)),$((corner - 1))" \
    -fill black +opaque "$background" -fill white -opaque "$background" -alpha off \
    -precision 15 -format '%[fx:round(mean*w*h)]' info:)
  ((uncovered == 0)) || { echo "$uncovered pixels of the background show"; return 1; }
}
wait_for "the test's error box" "" test_paused_at "$app_pid" "$work/box-test.log" "$work/pause" box >/dev/null
read -r box_width box_height content_left content_top <"$work/pause/box.up"
settled_screenshot "$work/box.png" covered ||
  fail "no settled picture of the box within 20 s; last saw: $(head -c 300 "$work/settle-saw")"
touch "$work/pause/box.done"
wait_for "the test to close the box" "" test_paused_at "$app_pid" "$work/box-test.log" "$work/pause" gone >/dev/null
settled_screenshot "$work/gone.png" covered ||
  fail "no settled picture without the box within 20 s; last saw: $(head -c 300 "$work/settle-saw")"
touch "$work/pause/gone.done"
wait_for_exit "$app_pid" "its pictures were taken"
app_pid=''
test_passed "$status" "$work/box-test.log" ModalBoxTest::boxBlocksAndStaysOverTheMainWindow
[[ -n $shot ]] && cp "$work/box.png" "${shot%.png}-box.png"

# The pictures: the main window covers the whole output, with the box and
# without. What the box changed fits in a rectangle of the box's outer size
# (the box may look like the window beneath in places), and at one of the
# places this leaves for the box, the output shows the box's contents exactly
# as the test drew them: the whole box drawn over the main window.
changed=$(convert "$work/box.png" "$work/gone.png" -compose difference -composite \
  -threshold 0 -format '%@' info: 2>/dev/null |
  sed -nE 's/^([0-9]+)x([0-9]+)\+([0-9]+)\+([0-9]+)$/\1 \2 \3 \4/p')
[[ -n $changed ]] || fail "the box does not show over the main window"
read -r cw ch cx cy <<<"$changed"
((cw <= box_width && ch <= box_height)) ||
  fail "more changed (${cw}x${ch}+${cx}+${cy}) than the box covers (${box_width}x${box_height})"
read -r content_width content_height < <(identify -format '%w %h\n' "$work/pause/box-content.png")
left=$((cx + cw - box_width + content_left)) top=$((cy + ch - box_height + content_top))
((left >= 0)) || left=0
((top >= 0)) || top=0
convert "$work/box.png" -crop "$((content_width + box_width - cw))x$((content_height + box_height - ch))+${left}+${top}" \
  +repage "$work/box-area.png"
found=$(compare -metric AE -subimage-search "$work/box-area.png" "$work/pause/box-content.png" null: 2>&1 || true)
[[ $found =~ ^0\ @\ ([0-9]+),([0-9]+) ]] ||
  fail "the box's contents are not on the output where it changed the picture (${cw}x${ch}+${cx}+${cy}): $found"
box_at="$((left + BASH_REMATCH[1] - content_left)),$((top + BASH_REMATCH[2] - content_top))"

# The protocol log: the box's toplevel got the main window's as its parent.
# Object ids are used again once freed, so each get_toplevel starts a new
# toplevel; the titles tell the box from the main window.
parents=$({ grep -F -- '-> xdg_' "$work/box-test.log" || true; } | awk -v box="$box_title" '
  function object(text) { match(text, /xdg_toplevel[@#][0-9]+/); return substr(text, RSTART + 13, RLENGTH - 13) }
  function quoted(text) { sub(/^[^"]*"/, "", text); sub(/"\)$/, "", text); return text }
  /get_toplevel\(new id xdg_toplevel[@#][0-9]+\)/ { current[object($0)] = ++n; next }
  /xdg_toplevel[@#][0-9]+\.set_title\(/ { title[current[object($0)]] = quoted($0); next }
  /xdg_toplevel[@#][0-9]+\.set_parent\(/ {
    child = current[object($0)]; argument = $0; sub(/^.*set_parent\(/, "", argument)
    parent[child] = argument ~ /^xdg_toplevel[@#]/ ? current[object(argument)] : 0
  }
  END { for (i = 1; i <= n; i++) if (title[i] == box) print (parent[i] ? title[parent[i]] : "(none)") }')
[[ -n $parents ]] || fail "no toplevel titled '$box_title' in the protocol log"
[[ $(sort -u <<<"$parents") == "$title" ]] ||
  fail "the box's toplevel has the parent '$(tr '\n' ' ' <<<"$parents")', not the main window '$title'"
stop_process "$weston_pid"
weston_pid=''
echo "wayland-check: scale $scale: window '$title' (app id freijo) shows the whole layout; exit status 0 when the compositor ends; the error box blocks the main window, is drawn whole over it (at $box_at) and has its toplevel as parent"
