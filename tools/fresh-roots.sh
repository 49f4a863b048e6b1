#!/usr/bin/env bash
# Runs the README's test command as a newcomer does, again and again: for
# each run a new minimal root of the release (debootstrap --variant=minbase
# from the archive this machine's apt uses), the tree copied in, and
# `tools/test.sh` run there as root with a clean environment (no LANG, no
# desktop session, no D-Bus session), after which the root is removed. A line
# per run says how it ended, how long it took and the load average; a failed
# run's log ends the output and the series.
#
#   tools/fresh-roots.sh [--load] [--cpus LIST] [--core] SUITE [COUNT]
#
#   SUITE    bookworm (Debian 12) or trixie (Debian 13)
#   COUNT    runs in a row (default 3)
#   --load   holds the run's processors busy all along, and the disk:
#            stress-ng --cpu N --io 2 --hdd 1 on the same processors
#            (stress-ng is installed on this machine where missing)
#   --cpus   runs everything on those processors only (taskset's list,
#            e.g. 0,1): a machine of two cores, on a larger one
#   --core   tools/test.sh --core instead of the whole command
#
# Each run's log goes to build/fresh-roots/SUITE-START-N.log
# (SUITE-loaded-START-N.log with --load), START the series' start in UTC. KEEP_ROOT=1 keeps each root (tools/debian-root.sh). Where
# the site needs something of its own in a new root before anything is
# installed there (a proxy's certificate authority for npm, say),
# FRESH_ROOT_SETUP names a script that is run with the root's path as its
# argument. As root; needs debootstrap.
set -euo pipefail
# One text handling whatever the caller's locale (there may be none).
export LC_ALL=C.UTF-8
repo=$(cd "$(dirname "$0")/.." && pwd)
cd "$repo"

usage() {
  echo "usage: $0 [--load] [--cpus LIST] [--core] bookworm|trixie [COUNT]" >&2
  exit 2
}
load=0
test_args=()
cpus=""
args=("$@")
while [[ ${1:-} == --* ]]; do
  case $1 in
    --load) load=1 ;;
    --core) test_args=(--core) ;;
    --cpus)
      [[ ${2:-} =~ ^[0-9][0-9,-]*$ ]] || usage
      cpus=$2
      shift ;;
    *) usage ;;
  esac
  shift
done
# The whole series, roots, builds and load alike, on those processors: what
# the script starts inherits the setting.
if [[ -n $cpus && ${FRESH_ROOTS_ON:-} != "$cpus" ]]; then
  FRESH_ROOTS_ON=$cpus exec taskset -c "$cpus" "$0" "${args[@]}"
fi
release=${1:-}
count=${2:-3}
[[ $release == bookworm || $release == trixie ]] || usage
[[ $count =~ ^[1-9][0-9]*$ ]] || usage
[[ $EUID -eq 0 ]] || { echo "$0: debootstrap and chroot need root" >&2; exit 1; }

logs=$repo/build/fresh-roots
mkdir -p "$logs"

stress_pid=""
stop_load() {
  if [[ -n $stress_pid ]]; then
    kill "$stress_pid" 2>/dev/null || true
    wait "$stress_pid" 2>/dev/null || true
    stress_pid=""
  fi
}
trap stop_load EXIT
if ((load)); then
  command -v stress-ng >/dev/null || {
    apt-get update -q >/dev/null
    DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends stress-ng >/dev/null
  }
  # Its scratch files on the disk the roots are made on.
  stress_dir=$(mktemp -d /var/tmp/freijo-stress.XXXXXX)
  (cd "$stress_dir" && exec stress-ng --cpu "$(nproc)" --io 2 --hdd 1 --quiet) &
  stress_pid=$!
  trap 'stop_load; rm -rf "$stress_dir"' EXIT
  echo "load: stress-ng --cpu $(nproc) --io 2 --hdd 1 (pid $stress_pid)${cpus:+, on processors $cpus}"
fi

# One run, in a subshell of its own: the root's clean-up (its EXIT trap)
# ends with it. Called as an `if` condition, where errexit does not hold, so
# each step says itself when it failed.
one_run() {
  local log=$1
  (
    # shellcheck source=tools/debian-root.sh
    source tools/debian-root.sh
    debian_root_choose "fresh-$release"
    debian_root_open "$release" || exit 1
    if [[ -n ${FRESH_ROOT_SETUP:-} ]]; then
      "$FRESH_ROOT_SETUP" "$debian_root_dir" || exit 1
    fi
    debian_root_copy_tree "$repo" || exit 1
    echo "== $release: tools/test.sh ${test_args[*]}"
    in_root bash -c "cd /src && tools/test.sh ${test_args[*]}"
  ) >"$log" 2>&1
}

# A series' logs are named for its start, so that series run side by side
# or one after another keep theirs.
tag=$release
((load)) && tag=$release-loaded
tag+=-$(date -u +%Y%m%dT%H%M%S)
for ((n = 1; n <= count; n++)); do
  log=$logs/$tag-$n.log
  start=$SECONDS
  if one_run "$log"; then outcome=passed; else outcome=FAILED; fi
  took=$((SECONDS - start))
  printf '%s run %d/%d: %s in %dm%02ds (%s), load %s\n' "$release" "$n" "$count" \
    "$outcome" $((took / 60)) $((took % 60)) \
    "$(grep -h '^tests: ' "$log" | tail -n 1 || true)" "$(cut -d' ' -f1-3 /proc/loadavg)"
  if [[ $outcome == FAILED ]]; then
    echo "-- the end of $log:"
    tail -n 60 "$log"
    exit 1
  fi
done
echo "$release: passed $count times in a row, each in a new root"
