#!/usr/bin/env bash
# The real-X check: starts freijo under Xvfb with a small window manager,
# waits for its window, shows the error box for a span of 0 (typed as a user
# would), closes the box and then the window as the window manager does
# (WM_DELETE_WINDOW), and checks that the program ends with exit status 0.
# Then, on the same display, tests/ui/modal_box_test (the program's entry
# routine and window, driven through Qt's window-system interface) checks
# that the box blocks input to the main window until OK and is its
# transient child; meanwhile the window manager must have the box as
# transient for the main window (WM_TRANSIENT_FOR) and stacked above it.
# The test is looked for in the build tree FREIJO_BINARY comes from
# (../tests/ui/modal_box_test), or where FREIJO_BOX_TEST names it.
#
#   tools/xcheck.sh [--scale FACTOR] [--gtk-dark] FREIJO_BINARY [SCREENSHOT.png]
#
# With a screenshot path, the screen is saved there with the main window,
# and beside it (SCREENSHOT-error.png) with the error box, each once the
# screen has stopped changing.
# --scale FACTOR (1.25, 1.5, 2, 3...) runs the window with Qt's device pixel
# ratio FACTOR (QT_SCALE_FACTOR) on a 2560x1600 screen: instead of the outer
# rectangle at 96 dpi, the window's client area must then hold the
# controls' area, FACTOR times as many pixels on screen. Both as the layout
# has them (tests/e2e/layout_facts.py).
# --gtk-dark runs both under GNOME's dark style, as a GNOME user with Qt's
# GTK platform theme has it (QT_QPA_PLATFORMTHEME=gtk3,
# GTK_THEME=Adwaita:dark; needs qt6-gtk-platformtheme).
# Needs (Debian 12): xvfb openbox wmctrl xdotool xclip x11-utils fontconfig
# imagemagick. Every step waits for the state it needs, for at most X_WAIT
# seconds (20 by default); a time-out fails with what was seen and a
# screenshot kept in X_SHOTS (default build/screenshots).
set -euo pipefail
# One text handling whatever the caller's locale (there may be none).
export LC_ALL=C.UTF-8

scale=''
if [[ ${1:-} == --scale ]]; then
  [[ $# -ge 2 && $2 =~ ^[0-9]+(\.[0-9]+)?$ ]] || { echo "$0: --scale takes a number" >&2; exit 2; }
  scale=$2
  shift 2
fi
theme_env=()
if [[ ${1:-} == --gtk-dark ]]; then
  theme_env=(QT_QPA_PLATFORMTHEME=gtk3 GTK_THEME=Adwaita:dark)
  shift
fi
if [[ $# -lt 1 || $# -gt 2 ]]; then
  echo "usage: $0 [--scale FACTOR] [--gtk-dark] FREIJO_BINARY [SCREENSHOT.png]" >&2
  exit 2
fi
binary=$1
shot=${2:-}

fail() { echo "xcheck: FAILED: $*" >&2; exit 1; }
# shellcheck source=tools/x-session.sh
source "$(dirname -- "${BASH_SOURCE[0]}")/x-session.sh"

[[ -x $binary ]] || fail "no executable at $binary"
box_test=${FREIJO_BOX_TEST:-$(dirname -- "$binary")/../tests/ui/modal_box_test}
[[ -x $box_test ]] ||
  fail "no modal_box_test at $box_test (build the tree's tests, or name it in FREIJO_BOX_TEST)"
for tool in Xvfb openbox wmctrl xdotool xclip xprop xwininfo fc-match import timeout; do
  command -v "$tool" >/dev/null ||
    fail "$tool is missing (apt-get install xvfb openbox wmctrl xdotool xclip x11-utils fontconfig imagemagick)"
done

if ((${#theme_env[@]})) && ! compgen -G '/usr/lib/*/qt6/plugins/platformthemes/libqgtk3.so' >/dev/null; then
  fail "Qt's GTK platform theme is missing (apt-get install qt6-gtk-platformtheme)"
fi

# The window's faces: Times New Roman must come out as its metric twin.
serif=$(fc-match -f '%{family}' 'Times New Roman')
[[ $serif == *"Liberation Serif"* ]] ||
  fail "Times New Roman resolves to '$serif', not Liberation Serif (apt-get install fonts-liberation)"

# The error box is captioned with the title made from the executable's name.
box_title=$(box_title_for "$binary")

open_x_work
scale_env=()
if [[ -n $scale ]]; then
  x_screen=2560x1600
  scale_env=(QT_SCALE_FACTOR="$scale")
fi
start_x_session ""

# With a comma as decimal separator, as the start texts are written, when
# that locale is there: the box then reports the division by zero.
locale_env=()
if locale -a 2>/dev/null | grep -qix 'pt_BR.utf-\?8'; then
  locale_env=(LC_ALL=pt_BR.UTF-8)
fi
env -u QT_QPA_PLATFORM -u WAYLAND_DISPLAY -u QT_SCALE_FACTOR "${locale_env[@]}" "${scale_env[@]}" "${theme_env[@]}" "$binary" \
  >"$work/freijo.log" 2>&1 &
app_pid=$!

app_running() { kill -0 "$app_pid" 2>/dev/null || { echo "freijo ended: $(cat "$work/freijo.log")"; return 1; }; }
main_window() { app_running && visible_window_named "$title"; }
window=$(wait_for "the window '$title'" "" main_window)
xdotool windowactivate "$window" 2>/dev/null || true
wait_for "the window to have the focus" "" has_focus "$window" >/dev/null

# The stored outer rectangle, frame and title bar included.
outer_geometry_is() {
  local extents l r t b x y w h
  extents=$(xprop -id "$window" _NET_FRAME_EXTENTS 2>/dev/null | sed -n 's/.*= *//p' | tr -d ',')
  [[ -n $extents ]] || { echo "no frame extents yet"; return 1; }
  read -r l r t b <<<"$extents"
  eval "$(xwininfo -id "$window" | awk '
    /Absolute upper-left X/ { print "x=" $4 } /Absolute upper-left Y/ { print "y=" $4 }
    /^ *Width:/ { print "w=" $2 } /^ *Height:/ { print "h=" $2 }')"
  local got="$((x - l)),$((y - t)) $((w + l + r))x$((h + t + b))"
  [[ $got == "$1" ]] || { echo "outer rectangle $got"; return 1; }
}
# At a scale: the client area, in screen pixels, holds the controls' area.
holds_controls() {
  local size
  size=$(xwininfo -id "$window" | awk '/^ *Width:/ {w = $2} /^ *Height:/ {h = $2} END {print w "x" h}')
  awk -v size="$size" -v s="$scale" -v w="$layout_extent_w" -v h="$layout_extent_h" \
    'BEGIN {split(size, a, "x"); exit !(a[1] >= w * s && a[2] >= h * s)}' ||
    { echo "client area $size"; return 1; }
}
if [[ -z $scale ]]; then
  wait_for "the window's outer rectangle to be $layout_outer" "" outer_geometry_is "$layout_outer"
else
  wait_for "the client area to hold the controls at scale $scale" "" holds_controls
fi
if [[ -n $shot ]]; then
  wait_for "the screen to settle" "" screen_still
  import -window root "$shot" || fail "screenshot failed"
fi

# Edit1 has the focus with its text selected: type 0 over it, wait until the
# field holds it, Tab to the button (five times) and press Enter.
wait_for "Edit1 to hold its start text" "" focused_holds "63,00" >/dev/null
xdotool type 0
wait_for "Edit1 to hold '0'" "" focused_holds 0 >/dev/null
xdotool key --delay 20 Tab Tab Tab Tab Tab Return
box=$(wait_for "an error box '$box_title'" "" visible_window_named "$box_title")
if [[ -n $shot ]]; then
  wait_for "the screen to settle" "" screen_still
  import -window root "${shot%.png}-error.png" || fail "screenshot failed"
fi
wait_for "the error box to have the focus" "" has_focus "$box" >/dev/null
xdotool key Return
# Only shown windows count: Qt's GTK platform theme leaves GTK's hidden
# client leader window, named after the program as the box is.
box_closed() { ! visible_window_named "$box_title" >/dev/null || { echo "the box still shows"; return 1; }; }
wait_for "the error box to close" "" box_closed
wait_for "the main window to have the focus back" "" has_focus "$window" >/dev/null

# Close as the desktop does: the window manager sends WM_DELETE_WINDOW.
timeout 10 wmctrl -i -c "$window" || fail "wmctrl could not ask the window to close"
app_ended() { ! kill -0 "$app_pid" 2>/dev/null || { echo "freijo still running"; return 1; }; }
wait_for "freijo to end after the close request" "" app_ended
status=0
wait "$app_pid" || status=$?
app_pid=''
[[ $status -eq 0 ]] || fail "freijo ended with status $status: $(cat "$work/freijo.log")"

# The error box over the main window, from the test program.
mkdir "$work/pause"
env -u QT_QPA_PLATFORM -u WAYLAND_DISPLAY -u QT_SCALE_FACTOR FREIJO_TEST_PAUSE_DIR="$work/pause" \
  "${locale_env[@]}" "${scale_env[@]}" "${theme_env[@]}" "$box_test" >"$work/box-test.log" 2>&1 &
app_pid=$!
wait_for "the test's error box" "" test_paused_at "$app_pid" "$work/box-test.log" "$work/pause" box >/dev/null
test_window=$(visible_window_named "$title") || fail "the test's main window is not there"
test_box=$(visible_window_named "$(box_title_for "$box_test" "$binary")") || fail "the test's error box is not there"
transient_for=$(xprop -id "$test_box" WM_TRANSIENT_FOR | sed -n 's/.*window id # //p')
if [[ -z $transient_for ]] || ((transient_for != test_window)); then
  fail "the box is transient for '${transient_for:-nothing}', not the main window $(printf '0x%x' "$test_window")"
fi
# The window manager's stacking order, bottom to top: the box above the
# main window.
stacking=$(xprop -root _NET_CLIENT_LIST_STACKING | sed -n 's/.*# //p' | tr -d ',')
above=$(for id in $stacking; do
  if ((id == test_window)); then echo window; elif ((id == test_box)); then echo box; fi
done | tr '\n' ' ')
[[ $above == 'window box ' ]] || fail "stacking, bottom to top: '$above' (the box belongs above the window)"
touch "$work/pause/box.done"
wait_for "the test to close the box" "" test_paused_at "$app_pid" "$work/box-test.log" "$work/pause" gone >/dev/null
touch "$work/pause/gone.done"
wait_for_exit "$app_pid" "the test's box was closed"
app_pid=''
test_passed "$status" "$work/box-test.log" ModalBoxTest::boxBlocksAndStaysOverTheMainWindow

echo "xcheck: ${scale:+scale $scale: }${theme_env[*]:+${theme_env[*]}: }window '$title' shown, error box '$box_title' shown and closed, exit status 0; the test's box blocked its main window, stacked above it as its transient"
