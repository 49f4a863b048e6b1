#!/usr/bin/env bash
# Shows that the packages are reproducible: builds them twice with
# dpkg-buildpackage (tools/build-deb.sh) from two fresh clones of the last
# commit, in folders of different names and depths, one after the other (so
# at different times, with files checked out at different times), with a
# different umask, time zone and locale, and compares the .deb files, the
# program's and its -dbgsym package, byte for byte.
#
#   tools/check-reproducible.sh [KEEPDIR]   (the packages are copied to
#                                            KEEPDIR/a and KEEPDIR/b if given)
#
# The unit tests are not run (DEB_BUILD_OPTIONS=nocheck): they do not change
# what is packed.
#
# Only committed work is compared: the clones are of HEAD.
set -euo pipefail

repo=$(cd "$(dirname "$0")/.." && pwd)
fail() { echo "check-reproducible: FAIL: $*" >&2; exit 1; }
git -C "$repo" rev-parse --git-dir >/dev/null 2>&1 || fail "$repo is not a git checkout"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# tools/build-deb.sh builds in a copy of the clone under TMPDIR, which is
# put at a different depth for each build.
build_in() {
  local name=$1 dir=$2 mask=$3 zone=$4 lang=$5 start
  start=$SECONDS
  git clone -q --no-hardlinks "$repo" "$dir"
  mkdir -p "$dir.tmp"
  echo "== build $name: $dir (umask $mask, TZ=$zone, LANG=$lang)"
  (umask "$mask" && cd "$dir" && TMPDIR=$dir.tmp TZ=$zone LANG=$lang \
    DEB_BUILD_OPTIONS=nocheck tools/build-deb.sh "$work/out-$name") \
    >"$work/build-$name.log" 2>&1 ||
    { cat "$work/build-$name.log" >&2; fail "build $name"; }
  echo "   $(cd "$work/out-$name" && echo *.deb), $((SECONDS - start)) s"
}

build_in a "$work/a/freijo" 022 UTC C.UTF-8
# The second checkout's files get a later time stamp than the first's: wait
# until the clock has passed the first build's last second.
first_done=$(date +%s)
while (($(date +%s) <= first_done + 1)); do sleep 0.1; done
build_in b "$work/second/deeper/checkout-b" 077 America/Sao_Paulo pt_BR.UTF-8

if [[ -n ${1:-} ]]; then
  mkdir -p "$1/a" "$1/b"
  cp "$work"/out-a/*.deb "$1/a/"
  cp "$work"/out-b/*.deb "$1/b/"
fi
names_a=$(cd "$work/out-a" && echo *.deb)
names_b=$(cd "$work/out-b" && echo *.deb)
[[ $names_a == "$names_b" ]] || fail "the two builds made different packages: $names_a / $names_b"
[[ $names_a == *freijo-dbgsym_* ]] || fail "no -dbgsym package among $names_a"

differ=()
for name in $names_a; do
  if cmp -s "$work/out-a/$name" "$work/out-b/$name"; then
    echo "check-reproducible: $name identical, $(stat -c %s "$work/out-a/$name") bytes," \
      "sha256 $(sha256sum "$work/out-a/$name" | cut -c1-16)..."
    continue
  fi
  differ+=("$name")
  # Where they differ, as far as dpkg's own tools can tell.
  echo "check-reproducible: $name differs" >&2
  for d in a b; do
    dpkg-deb -c "$work/out-$d/$name" >"$work/list-$d"
    rm -rf "$work/x-$d"
    mkdir "$work/x-$d"
    dpkg-deb -R "$work/out-$d/$name" "$work/x-$d"
  done
  diff "$work/list-a" "$work/list-b" >&2 || true
  diff -r "$work/x-a" "$work/x-b" >&2 || true
done
((${#differ[@]} == 0)) || fail "the two builds differ: ${differ[*]}"
