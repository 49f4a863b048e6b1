# shellcheck shell=bash
# shellcheck disable=SC2154  # `work` is set by the sourcing script
# What the scripts that drive a real X display share; sourced, not run.
#
# The sourcing script defines fail MESSAGE (prints it and exits non-zero)
# and sets `work` to a scratch folder before it starts a display.
#
# Waiting: a script never sleeps for a fixed time between an action and the
# check of its effect. It waits for the state it needs with wait_for, which
# polls a check until it holds, for at most X_WAIT seconds (20 by default),
# and on time-out fails saying what the check last saw and keeps a picture
# of the screen in X_SHOTS (default: build/screenshots at the top of the
# tree). Times are measured and printed as figures; no check fails on one.

# The tools' text handling is pinned: in the POSIX locale xdotool cannot
# match a title with an "ó", and awk would read a scale "1,5" in some
# locales. Each check starts the program with the locale it names.
export LC_ALL=C.UTF-8
x_session_top=$(cd "$(dirname -- "${BASH_SOURCE[0]}")/.." && pwd)
: "${X_WAIT:=20}"
: "${X_SHOTS:=$x_session_top/build/screenshots}"
xvfb_pid='' wm_pid=''
# What the layout decides, read from it: the main window's title (`title`).
layout_title=''
eval "$(python3 "$x_session_top/tests/e2e/layout_facts.py")"
[[ -n $layout_title ]] || { echo "x-session: cannot read the layout's title" >&2; exit 1; }
# shellcheck disable=SC2034  # read by the sourcing script
title=$layout_title
# Where failures are told even while a check's output is being captured.
exec {x_session_err}>&2

# The error box's caption for the executable $1, as the program makes it:
# asked of the build tree's window_rules (tests/e2e, beside the program $2,
# by default $1; or FREIJO_WINDOW_RULES), so the rule is written only once.
box_title_for() {
  local rules=${FREIJO_WINDOW_RULES:-$(dirname -- "${2:-$1}")/../tests/e2e/window_rules}
  local line
  [[ -x $rules ]] || {
    echo "x-session: no window_rules at $rules (build the tree's tests, or name it in FREIJO_WINDOW_RULES)" >&2
    return 1
  }
  line=$("$rules" "$1") || return 1
  [[ $line == box_title=?* ]] || { echo "x-session: window_rules printed '$line'" >&2; return 1; }
  echo "${line#box_title=}"
}

# Milliseconds of wall-clock time, for figures and deadlines (no process
# started: the waits poll often).
now_ms() { local t=${EPOCHREALTIME/[.,]/}; echo $((t / 1000)); }

# Ends a process of ours: politely, then, if it is still there after 5 s,
# for good.
stop_process() {
  local pid=$1
  if [[ -n $pid ]] && kill -0 "$pid" 2>/dev/null; then
    kill "$pid" 2>/dev/null || true
    local deadline=$(($(now_ms) + 5000))
    while kill -0 "$pid" 2>/dev/null && (($(now_ms) < deadline)); do sleep 0.05; done
    kill -9 "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
  fi
}

# The names of the windows on the screen, for failure messages.
visible_windows() {
  [[ -n ${DISPLAY:-} ]] || return 0
  local id names=()
  for id in $(xdotool search --onlyvisible --name '.' 2>/dev/null); do
    names+=("'$(xdotool getwindowname "$id" 2>/dev/null)'")
  done
  echo "${names[*]:-none}"
}

# Keeps a picture of the whole screen in X_SHOTS, named for the calling
# script, the time and $1; prints where it went.
keep_screenshot() {
  [[ -n ${DISPLAY:-} ]] || { echo "(no display to picture)"; return 0; }
  command -v import >/dev/null || { echo "(no screenshot: imagemagick's import is missing)"; return 0; }
  local slug file
  slug=$(tr -c 'A-Za-z0-9' '-' <<<"$1" | tr -s '-' | cut -c1-60)
  mkdir -p "$X_SHOTS"
  file="$X_SHOTS/$(basename -- "$0" .sh)-$(date +%H%M%S)-${slug%-}.png"
  if import -window root "$file" 2>/dev/null; then
    echo "screenshot: $file"
  else
    echo "(the screenshot failed)"
  fi
}

# wait_for DESCRIPTION TIMEOUT CHECK [ARG...]
# Runs CHECK until it succeeds, for at most TIMEOUT seconds (empty: X_WAIT),
# and prints what its successful run printed. CHECK prints what it sees,
# so that a time-out can tell it: "waited 20 s for DESCRIPTION; last saw: …".
wait_for() {
  local what=$1 limit=${2:-$X_WAIT}
  shift 2
  local seen="$work/wait-seen.$BASHPID.${#FUNCNAME[@]}" now=${EPOCHREALTIME/[.,]/}
  local deadline=$((now + limit * 1000000))
  while :; do
    if "$@" >"$seen" 2>&1; then
      [[ -s $seen ]] && cat "$seen"
      return 0
    fi
    now=${EPOCHREALTIME/[.,]/}
    ((now < deadline)) || break
    sleep 0.02
  done
  local saw
  saw=$(head -c 400 "$seen" | tr '\n' ' ')
  fail "waited ${limit} s for $what; last saw: ${saw:-nothing}; windows: $(visible_windows); $(keep_screenshot "$what")" 2>&"$x_session_err"
}

# A display of our own at 96 dpi, without a window manager: Xvfb picks a
# free number and writes it to fd 3. $1 is the screen (WIDTHxHEIGHTxDEPTH);
# without it, x_screen (WIDTHxHEIGHT, default 1280x800) at depth 24.
# -noreset: by default the server resets whenever its last client leaves, and
# a client that connects during that reset is dropped. Our polls (xprop,
# xdotool) come and go while openbox or the program is still connecting, so
# on a busy machine openbox once failed to open the display that way.
# Sets DISPLAY and xvfb_pid.
start_xvfb() {
  local screen=${1:-${x_screen:-1280x800}x24}
  : >"$work/display"
  Xvfb -displayfd 3 -screen 0 "$screen" -dpi 96 -nolisten tcp -noreset \
    3>"$work/display" >"$work/xvfb.log" 2>&1 &
  xvfb_pid=$!
  wait_for "Xvfb to name its display" "" xvfb_display_named
  DISPLAY=":$(tr -d '\n' <"$work/display")"
  export DISPLAY
}
xvfb_display_named() {
  kill -0 "$xvfb_pid" 2>/dev/null || { echo "Xvfb ended: $(cat "$work/xvfb.log")"; return 1; }
  grep -qx '[0-9][0-9]*' "$work/display" || { echo "no display number yet"; return 1; }
}

# The same display with openbox on it, so windows get frames and
# WM_DELETE_WINDOW. Sets DISPLAY, xvfb_pid and wm_pid.
start_x_session() {
  start_xvfb "$@"
  openbox --sm-disable >"$work/openbox.log" 2>&1 &
  wm_pid=$!
  wait_for "the window manager to start" "" window_manager_running
}
window_manager_running() {
  kill -0 "$wm_pid" 2>/dev/null || { echo "openbox ended: $(cat "$work/openbox.log")"; return 1; }
  xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' ||
    { echo "no _NET_SUPPORTING_WM_CHECK on the root window"; return 1; }
}

stop_x_session() {
  stop_offers
  stop_process "$wm_pid"; wm_pid=''
  stop_process "$xvfb_pid"; xvfb_pid=''
}

# A scratch folder in `work` for a script that drives the program, and the
# clean-up when it exits: the program (its PID in `app_pid`) stopped, the
# display and window manager gone, the folder removed.
open_x_work() {
  work=$(mktemp -d)
  app_pid=''
  trap close_x_work EXIT
}
close_x_work() {
  stop_process "$app_pid"
  stop_x_session
  rm -rf "$work"
}

# --- windows ---------------------------------------------------------------

# The top-level windows named exactly $1, mapped or not (a box still being
# mapped by the window manager counts as there). Only windows with a
# WM_CLASS count: Qt names a 1x1 helper window of its own after the program.
# (xdotool search takes one pattern for all the fields it is told to match,
# so the class is asked of each window found by name.)
top_levels_named() {
  local id
  for id in $(xdotool search --name "^$1\$" 2>/dev/null); do
    xprop -id "$id" WM_CLASS 2>/dev/null | grep -q '= "' && echo "$id"
  done
  return 0
}
no_window_named() {
  local ids
  ids=$(top_levels_named "$1" | tr '\n' ' ')
  [[ -z $ids ]] || { echo "window '$1' still there ($ids)"; return 1; }
}
# The id of a viewable window named exactly $1.
visible_window_named() {
  local id
  id=$(xdotool search --onlyvisible --name "^$1\$" 2>/dev/null | head -n 1) || true
  [[ -n $id ]] || { echo "no visible window '$1'"; return 1; }
  echo "$id"
}
# The window $1 has the keyboard focus.
has_focus() {
  local focused
  focused=$(xdotool getwindowfocus 2>/dev/null) || { echo "no focus"; return 1; }
  [[ $focused == "$1" ]] || { echo "focus on $focused ('$(xdotool getwindowname "$focused" 2>/dev/null)'), not $1"; return 1; }
}

# --- the clipboard and the selection --------------------------------------

# Pastes go through the clipboard (Ctrl+V); read-backs through the primary
# selection, which a field takes with the text Ctrl+A selects. Two channels,
# so a read-back never races a paste still waiting for its turn.

# offer SELECTION FILE [TIMEOUT]: offers the file on the clipboard or the
# primary selection (an xclip of ours, until the next offer there) and waits
# until that selection serves exactly the file's text.
offer() {
  local pid_var=${1}_pid
  stop_process "${!pid_var}"
  xclip -quiet -selection "$1" -in "$2" >/dev/null 2>&1 &
  printf -v "$pid_var" '%s' "$!"
  wait_for "the $1 to serve $(wc -c <"$2") bytes of ours" "${3:-}" selection_serves "$1" "$2"
}
clipboard_pid='' primary_pid=''
selection_serves() {
  if timeout 10 xclip -selection "$1" -out 2>/dev/null | cmp -s - "$2"; then return 0; fi
  echo "the $1 serves '$(timeout 10 xclip -selection "$1" -out 2>/dev/null | head -c 80)'"
  return 1
}
selection_text() { timeout 10 xclip -selection "$1" -out 2>/dev/null || true; }
# Our xclip has lost the selection $1 to someone else (it ends then).
selection_taken() {
  local pid_var=${1}_pid
  ! kill -0 "${!pid_var}" 2>/dev/null || { echo "our marker still owns the $1"; return 1; }
}
stop_offers() {
  stop_process "$clipboard_pid"; clipboard_pid=''
  stop_process "$primary_pid"; primary_pid=''
}

# Selects the focused widget's whole text (Ctrl+A) over a marker of ours in
# the primary selection and writes it to the file $1 once the selection has
# come. An empty field selects nothing. $2 bounds the wait (default X_WAIT).
copy_focused_to() {
  printf 'marker-%s' "$RANDOM$RANDOM" >"$work/marker"
  offer primary "$work/marker"
  xdotool key --clearmodifiers ctrl+a
  wait_for "the focused widget's text in the primary selection" "${2:-}" selection_taken primary >/dev/null
  primary_pid=''
  selection_text primary >"$1"
}
# Succeeds when the focused field holds exactly the text of the file $1;
# $2 bounds the wait for the read-back (default X_WAIT).
focused_holds_file() {
  copy_focused_to "$work/copied" "${2:-}"
  cmp -s "$work/copied" "$1" && return 0
  echo "the field holds '$(head -c 80 "$work/copied")' ($(wc -c <"$work/copied") bytes)"
  return 1
}
focused_holds() {
  printf '%s' "$1" >"$work/expected"
  focused_holds_file "$work/expected"
}

# Replaces the focused field's text with the file $1 through the clipboard,
# and waits until the field holds it; $2 bounds each wait (default X_WAIT).
paste_file() {
  offer clipboard "$1" "${2:-}"
  xdotool key --clearmodifiers ctrl+a ctrl+v
  wait_for "the field to hold the pasted $(wc -c <"$1") bytes" "${2:-}" \
    focused_holds_file "$1" "${2:-}" >/dev/null
}
