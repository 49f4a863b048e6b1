#!/usr/bin/env bash
# Start-up benchmark: how much longer and how much more memory the program
# takes to show its window than a bare Qt 6 Widgets window of the same size
# with one label (bench/startup/bare_window.cpp), the floor of the toolkit.
#
#   bench/startup.sh [RUNS] [BUILD_DIR]
#
# RUNS (default 31) starts of each program, alternating, after one unmeasured
# warm-up start of each, on each platform: X11 (Xvfb) and, when weston is
# installed, Wayland (a headless weston). BUILD_DIR (default build-startup at
# the top of the tree) is configured as Release; both programs are built in
# it. Both run in Brazilian settings (STARTUP_LOCALE, default pt_BR.UTF-8),
# where Qt's catalogue qtbase_pt_BR is there to be read.
#
# Time on X11: from the exec of the program to the MapNotify of its
# top-level window on the server, taken by bench/startup/startup_probe,
# which listens to the root window's events (no polling; CLOCK_MONOTONIC in
# microseconds). Under Xvfb there is no window manager, so a mapped
# top-level window is viewable. On Wayland: from the exec to the first
# buffer committed to a surface, read from the client's protocol log (both
# programs write it, so both pay for it).
# Memory: VmHWM (peak resident set) of the process, read SETTLE_MS (default
# 300) after the window shows so the first frame is painted.
# The error box (X11): after the memory is read, the probe empties the first
# edit box and clicks "Calcular a Carga" through XTEST; the figure is the
# time from the button's release to the box's MapNotify, the first box of
# the run.
#
# STARTUP_PLATFORMS (default "x11 wayland") chooses the platforms;
# STARTUP_FREIJO another build of the program to measure (an older tree's).
# STARTUP_COLD_RUNS (default 0): that many more starts of each on X11, each
# after the page cache is dropped (echo 3 > /proc/sys/vm/drop_caches, as
# root): the cold start, reported without a goal.
#
# Prints the medians, the spread (quartiles) and the ratios freijo / bare;
# exits 0 when every start was measured, whatever the ratios (they are
# figures, not a test).
set -euo pipefail
# One text handling whatever the caller's locale (there may be none).
export LC_ALL=C.UTF-8

runs=${1:-31}
root=$(cd "$(dirname "$0")/.." && pwd)
build=${2:-$root/build-startup}
settle_ms=${SETTLE_MS:-300}

case $runs in (''|*[!0-9]*|0) echo "startup.sh: RUNS must be a positive integer" >&2; exit 2;; esac

platforms=${STARTUP_PLATFORMS:-x11 wayland}
cold_runs=${STARTUP_COLD_RUNS:-0}
startup_locale=${STARTUP_LOCALE:-pt_BR.UTF-8}
case $cold_runs in (''|*[!0-9]*) echo "startup.sh: STARTUP_COLD_RUNS must be a whole number" >&2; exit 2;; esac

for tool in cmake Xvfb; do
  command -v "$tool" >/dev/null || { echo "startup.sh: $tool is missing" >&2; exit 2; }
done

cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release \
  -DFREIJO_BUILD_UI=ON -DFREIJO_BUILD_BENCH=ON -DFREIJO_BUILD_TESTS=OFF >/dev/null
cmake --build "$build" --target freijo bare_window startup_probe >/dev/null

# STARTUP_FREIJO measures another build of the program (an older tree's)
# against the same bare window.
freijo=${STARTUP_FREIJO:-$build/ui/freijo}
bare="$build/bench/startup/bare_window"
probe="$build/bench/startup/startup_probe"
for f in "$freijo" "$bare" "$probe"; do
  [[ -x $f ]] || { echo "startup.sh: not built: $f" >&2; exit 2; }
done

# The displays are the window checks' own (tests/e2e/display.py): started
# and waited for there, their environment taken in here, ended there.
display() { python3 "$root/tests/e2e/display.py" "$@"; }

work=$(mktemp -d)
cleanup() {
  display stop "$work/x11"
  display stop "$work/wayland"
  rm -rf "$work"
}
trap cleanup EXIT

export XDG_RUNTIME_DIR="$work/runtime"
mkdir -m 700 "$XDG_RUNTIME_DIR"
# Brazilian settings for both programs; the figures are printed in C's.
wanted=${startup_locale,,}
if locale -a 2>/dev/null | tr '[:upper:]' '[:lower:]' | grep -qxF "${wanted//utf-8/utf8}"; then
  export LANG=$startup_locale LC_ALL=$startup_locale
else
  echo "startup.sh: the locale $startup_locale is not generated; measuring in ${LANG:-C}" >&2
fi
catalogue=$(qtpaths6 --query QT_INSTALL_TRANSLATIONS 2>/dev/null || true)/qtbase_${startup_locale%%.*}.qm
[[ -f $catalogue ]] || echo "startup.sh: no $catalogue: Qt's texts stay English" >&2

# Where a user empties the first edit box and clicks the button: the
# centres of Edit1 and Button1 in the main window's layout.
error_box_points=228,144,520,76

# start_once PLATFORM NAME TITLE PROGRAM: one start; appends
# "PLATFORM NAME map_us hwm_kb box_us" to the results.
start_once() {
  local line args=(--settle-ms "$settle_ms")
  case $1 in
    wayland) args+=(--wayland) ;;
    *) args+=(--name "$3")
       [[ $2 == freijo* ]] && args+=(--error-box "$error_box_points") ;;
  esac
  if ! line=$("$probe" "${args[@]}" -- "$4" 2>>"$work/programs.log"); then
    echo "startup.sh: a start of $2 on $1 failed: ${line:-no window}" >&2
    tail -n 20 "$work/programs.log" >&2
    exit 1
  fi
  local map_us=${line#*map_us=}; map_us=${map_us%% *}
  local hwm_kb=${line#*hwm_kb=}; hwm_kb=${hwm_kb%% *}
  local box_us=-
  [[ $line == *box_us=* ]] && { box_us=${line#*box_us=}; box_us=${box_us%% *}; }
  printf '%s\t%s\t%s\t%s\t%s\n' "$1" "$2" "$map_us" "$hwm_kb" "$box_us" >>"$work/results"
}

drop_caches() {
  sync
  echo 3 >/proc/sys/vm/drop_caches
}

# run_platform PLATFORM: the warm-up, then the alternating starts.
run_platform() {
  # Warm-up: the first start of each fills the file and font caches.
  local keep
  keep=$(cat "$work/results" 2>/dev/null || true)
  start_once "$1" bare bare "$bare"; start_once "$1" freijo "Escolha do Freijó" "$freijo"
  printf '%s' "${keep:+$keep$'\n'}" >"$work/results"
  for ((i = 0; i < runs; i++)); do
    start_once "$1" bare bare "$bare"
    start_once "$1" freijo "Escolha do Freijó" "$freijo"
  done
}

: >"$work/results"
for platform in $platforms; do
  case $platform in
    x11)
      display start xvfb "$work/x11" 1280x1024 >/dev/null
      (
        eval "$(display env "$work/x11")"
        export QT_QPA_PLATFORM=xcb
        run_platform x11
        if ((cold_runs > 0)); then
          if [[ -w /proc/sys/vm/drop_caches ]]; then
            for ((i = 0; i < cold_runs; i++)); do
              drop_caches; start_once x11-cold bare bare "$bare"
              drop_caches; start_once x11-cold freijo "Escolha do Freijó" "$freijo"
            done
          else
            echo "startup.sh: cold starts need root (to drop the page cache); skipped" >&2
          fi
        fi
      )
      display stop "$work/x11" ;;
    wayland)
      if ! command -v weston >/dev/null; then
        echo "startup.sh: weston is missing; no Wayland figures" >&2
        continue
      fi
      display start wayland "$work/wayland" 1280x1024 >/dev/null
      (
        eval "$(display env "$work/wayland")"
        run_platform wayland
      )
      display stop "$work/wayland" ;;
    *) echo "startup.sh: unknown platform $platform" >&2; exit 2 ;;
  esac
done
cp "$work/results" "$build/startup-results.tsv"

# quantile PLATFORM PROGRAM COLUMN Q: the Q-quantile (0.5: the median) of a
# column over the starts of one program on one platform.
quantile() {
  awk -F'\t' -v p="$1" -v n="$2" -v c="$3" '$1 == p && $2 == n && $c != "-" { print $c }' \
    "$work/results" | sort -n |
    LC_ALL=C awk -v q="$4" '{ v[NR] = $1 } END {
      if (NR == 0) { print "nan"; exit }
      x = 1 + (NR - 1) * q; i = int(x); f = x - i
      print (i < NR ? v[i] + f * (v[i + 1] - v[i]) : v[NR]) }'
}

report() {  # PLATFORM TITLE
  local bt bm ft fm
  bt=$(quantile "$1" bare 3 0.5); ft=$(quantile "$1" freijo 3 0.5)
  bm=$(quantile "$1" bare 4 0.5); fm=$(quantile "$1" freijo 4 0.5)
  [[ $bt == nan ]] && return 0
  LC_ALL=C awk -v title="$2" -v bt="$bt" -v ft="$ft" -v bm="$bm" -v fm="$fm" \
      -v bq1="$(quantile "$1" bare 3 0.25)" -v bq3="$(quantile "$1" bare 3 0.75)" \
      -v fq1="$(quantile "$1" freijo 3 0.25)" -v fq3="$(quantile "$1" freijo 3 0.75)" \
      -v box="$(quantile "$1" freijo 5 0.5)" -v boxq3="$(quantile "$1" freijo 5 0.75)" \
      -v boxmax="$(quantile "$1" freijo 5 1)" -v cold="$([[ $1 == *cold ]] && echo 1)" 'BEGIN {
    tr = ft / bt; mr = fm / bm
    printf "%s\n", title
    printf "  %-12s time median %7.1f ms (quartiles %.1f-%.1f)   memory median %6.1f MiB\n",
           "bare_window", bt / 1000, bq1 / 1000, bq3 / 1000, bm / 1024
    printf "  %-12s time median %7.1f ms (quartiles %.1f-%.1f)   memory median %6.1f MiB\n",
           "freijo", ft / 1000, fq1 / 1000, fq3 / 1000, fm / 1024
    if (cold)
      printf "  ratio freijo/bare: time %.3f, memory %.3f (cold: no goal)\n", tr, mr
    else
      printf "  ratio freijo/bare: time %.3f (goal <= 1.15, %s), memory %.3f (goal <= 1.10, %s)\n",
             tr, (tr <= 1.15 ? "met" : "NOT met"), mr, (mr <= 1.10 ? "met" : "NOT met")
    if (box != "nan" && cold)
      printf "  first error box: %.1f ms after the click, median (3rd quartile %.1f, max %.1f)\n",
             box / 1000, boxq3 / 1000, boxmax / 1000
    else if (box != "nan")
      printf "  first error box: %.1f ms after the click, median (3rd quartile %.1f, max %.1f; goal <= 30, %s)\n",
             box / 1000, boxq3 / 1000, boxmax / 1000, (box / 1000 <= 30 ? "met" : "NOT met")
  }'
}

qt=$(qtpaths6 --qt-version 2>/dev/null || echo 6)
echo "start-up, $runs starts of each, alternating (Qt $qt, ${LC_ALL:-${LANG:-C}}, 1280x1024 at 96 dpi)"
echo "  time = exec to the window shown; memory = VmHWM after the first frame"
report x11 "X11 (Xvfb), exec to MapNotify"
report wayland "Wayland (headless weston), exec to the first committed buffer"
report x11-cold "X11, cold: the page cache dropped before each start ($cold_runs of each)"
echo "  each start: $build/startup-results.tsv"
