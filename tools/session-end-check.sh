#!/usr/bin/env bash
# The session ending under X, two ways; each time freijo must end with exit
# status 0:
#
#  1. the X server goes away under the running program (Qt's xcb platform
#     then ends the process on its own);
#  2. a log-out through the session manager: freijo runs under Xvfb with a
#     window manager and a session manager (tests/session/
#     logout_session_manager, which speaks XSMP as a desktop's does), the
#     error box is opened as a user would, then the session manager asks
#     for a save for the shutdown and then tells the program to die.
#
#   tools/session-end-check.sh FREIJO_BINARY SESSION_MANAGER_BINARY
#
# Needs (Debian 12): xvfb openbox xdotool x11-utils, libsm-dev libice-dev (to
# build the session manager). Every wait is bounded (20 s); any failure exits
# non-zero.
set -euo pipefail
# One text handling whatever the caller's locale (there may be none).
export LC_ALL=C.UTF-8

if [[ $# -ne 2 ]]; then
  echo "usage: $0 FREIJO_BINARY SESSION_MANAGER_BINARY" >&2
  exit 2
fi
binary=$1
manager=$2
title='Escolha do Freijó'

fail() { echo "session-end-check: $*" >&2; exit 1; }
# shellcheck source=tools/x-session.sh
source "$(dirname -- "${BASH_SOURCE[0]}")/x-session.sh"

[[ -x $binary ]] || fail "no executable at $binary"
[[ -x $manager ]] || fail "no session manager at $manager (needs libsm-dev libice-dev)"
for tool in Xvfb openbox xdotool xprop timeout; do
  command -v "$tool" >/dev/null || fail "$tool is missing (apt-get install xvfb openbox xdotool x11-utils)"
done
box_title=$(box_title_for "$binary")

work=$(mktemp -d)
xvfb_pid='' wm_pid='' app_pid='' sm_pid=''
cleanup() {
  exec 5>&- 2>/dev/null || true
  stop_process "$app_pid"; stop_process "$sm_pid"; stop_process "$wm_pid"; stop_process "$xvfb_pid"
  rm -rf "$work"
}
trap cleanup EXIT

# Waits for freijo to end; sets status.
wait_for_end() {
  wait_for_exit "$app_pid" "$1"
  app_pid=''
}

# 1. The X server goes away.
start_x_session ""
env -u QT_QPA_PLATFORM -u WAYLAND_DISPLAY -u SESSION_MANAGER "$binary" >"$work/lost.log" 2>&1 &
app_pid=$!
timeout 20 xdotool search --sync --onlyvisible --name "^${title}\$" >/dev/null ||
  fail "no window '$title' within 20 s; freijo said: $(cat "$work/lost.log")"
stop_process "$wm_pid"
stop_process "$xvfb_pid"
wm_pid='' xvfb_pid=''
wait_for_end "the X server ended"
[[ $status -eq 0 ]] || fail "freijo ended with status $status when the X server went away: $(cat "$work/lost.log")"
echo "session-end-check: X server gone: exit status 0"

# 2. A log-out through the session manager, with the error box open.
rm -f "$work/display"
start_x_session ""

# The session manager takes the user's "log out" as a line on its input.
mkfifo "$work/logout"
"$manager" <"$work/logout" >"$work/manager.log" 2>&1 &
sm_pid=$!
exec 5>"$work/logout"
wait_for_line() {  # wait_for_line TEXT: in the session manager's log
  for _ in $(seq 200); do
    grep -qx "$1" "$work/manager.log" && return 0
    kill -0 "$sm_pid" 2>/dev/null || break
    sleep 0.1
  done
  grep -qx "$1" "$work/manager.log"
}
for _ in $(seq 200); do
  grep -q '^SESSION_MANAGER=' "$work/manager.log" && break
  kill -0 "$sm_pid" 2>/dev/null || fail "the session manager did not start: $(cat "$work/manager.log")"
  sleep 0.1
done
address=$(sed -n 's/^SESSION_MANAGER=//p' "$work/manager.log")
[[ -n $address ]] || fail "the session manager gave no address within 20 s"

locale_env=()
if locale -a 2>/dev/null | grep -qix 'pt_BR.utf-\?8'; then
  locale_env=(LC_ALL=pt_BR.UTF-8)
fi
env -u QT_QPA_PLATFORM -u WAYLAND_DISPLAY SESSION_MANAGER="$address" "${locale_env[@]}" \
  "$binary" >"$work/freijo.log" 2>&1 &
app_pid=$!

window=$(timeout 20 xdotool search --sync --onlyvisible --name "^${title}\$" | head -n 1) ||
  fail "no window '$title' within 20 s; freijo said: $(cat "$work/freijo.log")"
wait_for_line registered || fail "freijo did not register with the session manager"
timeout 10 xdotool windowactivate --sync "$window" || fail "cannot activate the window"

# An error box open at log-out time: a span of 0, the button pressed.
timeout 10 xdotool type --delay 20 0
timeout 10 xdotool key --delay 50 Tab Tab Tab Tab Tab Return
timeout 20 xdotool search --sync --onlyvisible --name "^${box_title}\$" >/dev/null ||
  fail "no error box '$box_title' within 20 s"

echo logout >&5
wait_for_line 'saved for the shutdown' ||
  fail "freijo did not save for the shutdown: $(cat "$work/manager.log")"
wait_for_line 'telling it to die' || fail "the session manager did not go on: $(cat "$work/manager.log")"
wait_for_end "the session manager told it to die"
[[ $status -eq 0 ]] || fail "freijo ended with status $status at log-out: $(cat "$work/freijo.log")"
echo "session-end-check: log-out with an error box open: saved, died, exit status 0"
