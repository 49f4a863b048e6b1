#!/usr/bin/env bash
# Runs the whole test command again and again with every core held busy,
# until it has passed COUNT times in a row or fails once: the proof that the
# tests wait on states and not on a quiet machine.
#
#   tools/under-load.sh [COUNT]        (default 10; as tools/test.sh needs)
#
# The load is stress-ng with one CPU worker per core (apt-get install
# stress-ng). Each run's log goes to build/under-load/run-N.log; a line per
# run says how it ended, how long it took and the load average at its end.
set -euo pipefail
# One text handling whatever the caller's locale (there may be none).
export LC_ALL=C.UTF-8
cd "$(dirname "$0")/.."

count=${1:-10}
[[ $count =~ ^[1-9][0-9]*$ ]] || { echo "usage: $0 [COUNT]" >&2; exit 2; }
command -v stress-ng >/dev/null || { echo "stress-ng is missing (apt-get install stress-ng)" >&2; exit 1; }

logs=build/under-load
mkdir -p "$logs"

stress-ng --cpu "$(nproc)" --quiet &
stress_pid=$!
trap 'kill "$stress_pid" 2>/dev/null; wait "$stress_pid" 2>/dev/null || true' EXIT

for ((n = 1; n <= count; n++)); do
  start=$(date +%s)
  if tools/test.sh >"$logs/run-$n.log" 2>&1; then outcome=passed; else outcome=FAILED; fi
  took=$(($(date +%s) - start))
  printf 'run %d/%d: %s in %dm%02ds, load %s\n' "$n" "$count" "$outcome" \
    $((took / 60)) $((took % 60)) "$(cut -d' ' -f1-3 /proc/loadavg)"
  if [[ $outcome == FAILED ]]; then
    echo "-- the end of $logs/run-$n.log:"
    tail -n 30 "$logs/run-$n.log"
    exit 1
  fi
done
echo "passed $count times in a row under load"
