#!/usr/bin/env bash
# Shows that the package is reproducible: builds it twice with
# tools/build-deb.sh from two fresh clones of the last commit, in folders of
# different names and depths, one after the other (so at different times,
# with files checked out at different times), with a different umask, time
# zone and locale, and compares the two .deb files byte for byte.
#
#   tools/check-reproducible.sh [KEEPDIR]   (both packages are copied to
#                                            KEEPDIR/a and KEEPDIR/b if given)
#
# Only committed work is compared: the clones are of HEAD.
set -euo pipefail

repo=$(cd "$(dirname "$0")/.." && pwd)
fail() { echo "check-reproducible: FAIL: $*" >&2; exit 1; }
git -C "$repo" rev-parse --git-dir >/dev/null 2>&1 || fail "$repo is not a git checkout"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

build_in() {
  local name=$1 dir=$2 mask=$3 zone=$4 lang=$5 start
  start=$SECONDS
  git clone -q --no-hardlinks "$repo" "$dir"
  echo "== build $name: $dir (umask $mask, TZ=$zone, LANG=$lang)"
  (umask "$mask" && cd "$dir" && TZ=$zone LANG=$lang tools/build-deb.sh "$work/out-$name") \
    >"$work/build-$name.log" 2>&1 ||
    { cat "$work/build-$name.log" >&2; fail "build $name"; }
  echo "   $(ls "$work/out-$name"), $((SECONDS - start)) s"
}

build_in a "$work/a/freijo" 022 UTC C.UTF-8
# The second checkout's files get a later time stamp than the first's: wait
# until the clock has passed the first build's last second.
first_done=$(date +%s)
while (($(date +%s) <= first_done + 1)); do sleep 0.1; done
build_in b "$work/second/deeper/checkout-b" 077 America/Sao_Paulo pt_BR.UTF-8

deb_a=$(ls "$work"/out-a/*.deb)
deb_b=$(ls "$work"/out-b/*.deb)
if [[ -n ${1:-} ]]; then
  mkdir -p "$1/a" "$1/b"
  cp "$deb_a" "$1/a/"
  cp "$deb_b" "$1/b/"
fi
[[ $(basename "$deb_a") == "$(basename "$deb_b")" ]] || fail "the two builds name their packages differently"
if cmp -s "$deb_a" "$deb_b"; then
  echo "check-reproducible: the two packages are identical, $(stat -c %s "$deb_a") bytes," \
    "sha256 $(sha256sum "$deb_a" | cut -c1-16)..."
  exit 0
fi

# Where they differ, as far as dpkg's own tools can tell.
echo "check-reproducible: the packages differ" >&2
for d in a b; do
  deb=$work/out-$d/$(basename "$deb_a")
  dpkg-deb -c "$deb" >"$work/list-$d"
  mkdir "$work/x-$d"
  dpkg-deb -R "$deb" "$work/x-$d"
done
diff "$work/list-a" "$work/list-b" >&2 || true
diff -r "$work/x-a" "$work/x-b" >&2 || true
fail "the two packages differ"
