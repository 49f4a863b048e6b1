#!/usr/bin/env bash
# Start-up benchmark: how much longer and how much more memory the program
# takes to show its window than a bare Qt 6 Widgets window of the same size
# with one label (bench/startup/bare_window.cpp), the floor of the toolkit.
#
#   bench/startup.sh [RUNS] [BUILD_DIR]
#
# RUNS (default 30) starts of each program, alternating, after one unmeasured
# warm-up start of each. BUILD_DIR (default build-startup at the top of the
# tree) is configured as Release; both programs are built in it.
#
# Time: from the exec of the program to the MapNotify of its top-level window
# on the server, taken by bench/startup/startup_probe, which listens to the
# root window's events (no polling; CLOCK_MONOTONIC in microseconds). Under
# Xvfb there is no window manager, so a mapped top-level window is viewable.
# Memory: VmHWM (peak resident set) of the process, read SETTLE_MS (default
# 300) after the map so the first frame is painted, just before the close.
# Both programs then get a WM_DELETE_WINDOW, as from a window manager.
#
# Prints the medians and the ratios freijo / bare; exits 0 when every start
# was measured, whatever the ratios (they are figures, not a test).
set -euo pipefail
# One text handling whatever the caller's locale (there may be none).
export LC_ALL=C.UTF-8

runs=${1:-30}
root=$(cd "$(dirname "$0")/.." && pwd)
build=${2:-$root/build-startup}
settle_ms=${SETTLE_MS:-300}

case $runs in (''|*[!0-9]*|0) echo "startup.sh: RUNS must be a positive integer" >&2; exit 2;; esac

for tool in cmake Xvfb; do
  command -v "$tool" >/dev/null || { echo "startup.sh: $tool is missing" >&2; exit 2; }
done

cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release \
  -DFREIJO_BUILD_UI=ON -DFREIJO_BUILD_BENCH=ON -DFREIJO_BUILD_TESTS=OFF >/dev/null
cmake --build "$build" --target freijo bare_window startup_probe >/dev/null

freijo="$build/ui/freijo"
bare="$build/bench/startup/bare_window"
probe="$build/bench/startup/startup_probe"
for f in "$freijo" "$bare" "$probe"; do
  [[ -x $f ]] || { echo "startup.sh: not built: $f" >&2; exit 2; }
done

fail() { echo "startup.sh: $*" >&2; exit 1; }
# shellcheck source=tools/x-session.sh
source "$root/tools/x-session.sh"

work=$(mktemp -d)
cleanup() {
  stop_x_session
  rm -rf "$work"
}
trap cleanup EXIT

start_xvfb 1280x1024x24
export QT_QPA_PLATFORM=xcb
export XDG_RUNTIME_DIR="$work/runtime"
mkdir -m 700 "$XDG_RUNTIME_DIR"

# start_once NAME TITLE PROGRAM: one start; appends "NAME map_us hwm_kb" to the results.
start_once() {
  local line
  if ! line=$("$probe" --name "$2" --settle-ms "$settle_ms" -- "$3" 2>>"$work/programs.log"); then
    echo "startup.sh: a start of $1 failed: ${line:-no window}" >&2
    tail -n 20 "$work/programs.log" >&2
    exit 1
  fi
  local map_us=${line#*map_us=}; map_us=${map_us%% *}
  local hwm_kb=${line#*hwm_kb=}; hwm_kb=${hwm_kb%% *}
  printf '%s\t%s\t%s\n' "$1" "$map_us" "$hwm_kb" >>"$work/results"
}

# Warm-up: the first start of each fills the file and font caches.
start_once bare bare "$bare"; start_once freijo "Escolha do Freijó" "$freijo"
: >"$work/results"

for ((i = 0; i < runs; i++)); do
  start_once bare bare "$bare"
  start_once freijo "Escolha do Freijó" "$freijo"
done
cp "$work/results" "$build/startup-results.tsv"

median() {  # median of column $2 for program $1
  awk -F'\t' -v p="$1" -v c="$2" '$1 == p { print $c }' "$work/results" | sort -n |
    awk '{ v[NR] = $1 } END { if (NR % 2) print v[(NR + 1) / 2]; else print (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}

bare_time=$(median bare 2); freijo_time=$(median freijo 2)
bare_mem=$(median bare 3); freijo_mem=$(median freijo 3)

awk -v n="$runs" -v bt="$bare_time" -v ft="$freijo_time" -v bm="$bare_mem" -v fm="$freijo_mem" \
    -v qt="$(qtpaths6 --qt-version 2>/dev/null || echo 6)" 'BEGIN {
  tr = ft / bt; mr = fm / bm
  printf "start-up, %d starts of each, alternating (Qt %s, Xvfb -dpi 96)\n", n, qt
  printf "  time = exec to top-level window mapped; memory = VmHWM after the first frame\n"
  printf "  %-12s time median %8.1f ms   memory median %7.1f MiB\n", "bare_window", bt / 1000, bm / 1024
  printf "  %-12s time median %8.1f ms   memory median %7.1f MiB\n", "freijo", ft / 1000, fm / 1024
  printf "  ratio freijo/bare: time %.3f (goal <= 1.25, %s), memory %.3f (goal <= 1.10, %s)\n",
         tr, (tr <= 1.25 ? "met" : "NOT met"), mr, (mr <= 1.10 ? "met" : "NOT met")
}'
echo "  each start: $build/startup-results.tsv"
