# What the scripts that drive the real window share; sourced, not run.
# The sourcing script defines fail() and sets `work` to a scratch folder
# before it calls start_x_session.

# The error box's caption: the executable's name cut at its first ".",
# lower-cased after the first character.
box_title_for() {
  local name rest
  name=$(basename -- "$1")
  name=${name%%.*}
  rest=${name:1}
  echo "${name:0:1}${rest,,}"
}

# Ends a process of ours: politely, then after 5 s for good.
stop_process() {
  local pid=$1
  if [[ -n $pid ]] && kill -0 "$pid" 2>/dev/null; then
    kill "$pid" 2>/dev/null || true
    for _ in $(seq 50); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
    kill -9 "$pid" 2>/dev/null || true
  fi
}

# A display of our own at 96 dpi (Xvfb picks a free number and writes it to
# fd 3) with openbox on it, so windows get frames and WM_DELETE_WINDOW.
# The screen is 1280x800 unless x_screen (WIDTHxHEIGHT) says otherwise.
# Sets DISPLAY, xvfb_pid and wm_pid.
start_x_session() {
  Xvfb -displayfd 3 -screen 0 "${x_screen:-1280x800}x24" -dpi 96 -nolisten tcp \
    3>"$work/display" >"$work/xvfb.log" 2>&1 &
  xvfb_pid=$!
  for _ in $(seq 100); do
    [[ -s $work/display ]] && break
    kill -0 "$xvfb_pid" 2>/dev/null || fail "Xvfb did not start: $(cat "$work/xvfb.log")"
    sleep 0.1
  done
  [[ -s $work/display ]] || fail "Xvfb gave no display within 10 s"
  export DISPLAY=":$(tr -d '\n' <"$work/display")"

  openbox --sm-disable >"$work/openbox.log" 2>&1 &
  wm_pid=$!
  for _ in $(seq 100); do
    xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && break
    sleep 0.1
  done
  xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' ||
    fail "the window manager did not start"
}
