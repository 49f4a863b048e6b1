#!/usr/bin/env bash
# Runs the project's own checks on a fresh Debian 13 (trixie): makes a
# minimal root with debootstrap from the Debian archive this machine's apt
# uses, copies the source tree into it and runs there, as root,
#
#   tools/test.sh --core     the build, the unit tests, the real-window
#                            check, the install check and the package
#                            checks (lintian, hardening, manual pages)
#   tools/run-freijo.sh      builds the program as a user would (it then
#                            stops for want of a display, as it should)
#
# The sanitizer, fuzz and valgrind runs stay on the machine's own release.
#
#   tools/debian13-check.sh [--full] [ROOT]
#                          (as root; ROOT defaults to a new temporary
#                          folder, removed at the end; --full runs the whole
#                          tools/test.sh there, sanitizers, fuzzing and the
#                          arm64 core included, instead of --core)
#
# Set KEEP_ROOT=1 to keep the root for a look inside afterwards.
set -euo pipefail

repo=$(cd "$(dirname "$0")/.." && pwd)
suite=trixie
fail() { echo "debian13-check: FAIL: $*" >&2; exit 1; }
[[ $EUID -eq 0 ]] || fail "debootstrap and chroot need root"
command -v debootstrap >/dev/null || {
  echo "== installing debootstrap"
  apt-get update -q >/dev/null
  DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends debootstrap >/dev/null
}

# The archive this machine's apt already uses: the first URI of a Debian
# source in deb822 form, or of a one-line `deb` entry.
mirror=""
for sources in /etc/apt/sources.list.d/*.sources; do
  [[ -f $sources ]] || continue
  mirror=$(awk '/^URIs:/ && $2 !~ /security/ {print $2; exit}' "$sources")
  [[ -n $mirror ]] && break
done
if [[ -z $mirror && -f /etc/apt/sources.list ]]; then
  mirror=$(awk '$1 == "deb" && $0 !~ /security/ {for (i = 2; i <= NF; i++) if ($i ~ /^[a-z]+:\/\//) {print $i; exit}}' /etc/apt/sources.list)
fi
[[ -n $mirror ]] || fail "no Debian archive found in this machine's apt sources"

test_args=--core
if [[ ${1:-} == --full ]]; then
  test_args=''
  shift
fi
if [[ $# -ge 1 ]]; then
  rootdir=$1
  mkdir -p "$rootdir"
  rootdir=$(cd "$rootdir" && pwd)
  made_root=0
else
  rootdir=$(mktemp -d /var/tmp/freijo-trixie.XXXXXX)
  made_root=1
fi

mounted=()
cleanup() {
  local rc=$? m
  for ((m = ${#mounted[@]} - 1; m >= 0; m--)); do
    umount -R "${mounted[m]}" 2>/dev/null || umount -lR "${mounted[m]}" 2>/dev/null || true
  done
  if [[ $made_root -eq 1 && ${KEEP_ROOT:-0} != 1 ]]; then
    rm -rf --one-file-system "$rootdir"
  elif [[ ${KEEP_ROOT:-0} == 1 ]]; then
    echo "debian13-check: root kept at $rootdir"
  fi
  exit "$rc"
}
trap cleanup EXIT

start=$SECONDS
lap() { echo "   ($((SECONDS - start)) s since the start of the Debian 13 stage)"; }

if [[ ! -x $rootdir/usr/bin/apt-get ]]; then
  echo "== debootstrap --variant=minbase $suite (from this machine's Debian archive)"
  debootstrap --variant=minbase "$suite" "$rootdir" "$mirror" >"$rootdir.debootstrap.log" 2>&1 ||
    { tail -n 30 "$rootdir.debootstrap.log" >&2; fail "debootstrap"; }
  rm -f "$rootdir.debootstrap.log"
  lap
fi
grep -q '^VERSION_CODENAME=trixie' "$rootdir/etc/os-release" || fail "$rootdir is not Debian 13"

# A root for checks, not a system to keep: no services are started by
# package scripts, and dpkg does not wait for each file to reach the disk.
printf '#!/bin/sh\nexit 101\n' >"$rootdir/usr/sbin/policy-rc.d"
chmod 0755 "$rootdir/usr/sbin/policy-rc.d"
echo force-unsafe-io >"$rootdir/etc/dpkg/dpkg.cfg.d/unsafe-io"
cp /etc/resolv.conf "$rootdir/etc/resolv.conf"

mount -t proc proc "$rootdir/proc" && mounted+=("$rootdir/proc")
mount -t sysfs sysfs "$rootdir/sys" && mounted+=("$rootdir/sys")
mount --rbind /dev "$rootdir/dev" && mount --make-rslave "$rootdir/dev" && mounted+=("$rootdir/dev")
mount -t tmpfs -o mode=1777 tmpfs "$rootdir/tmp" && mounted+=("$rootdir/tmp")

# The tree as committed plus what is changed in it; never build/.
echo "== copying the source tree into the root"
# A kept root keeps its build folders, so that a second run builds only
# what changed.
mkdir -p "$rootdir/src"
find "$rootdir/src" -mindepth 1 -maxdepth 1 ! -name build -exec rm -rf {} +
(cd "$repo" && git ls-files -z --cached --others --exclude-standard |
  while IFS= read -r -d '' f; do [[ -e $f ]] && printf '%s\0' "$f"; done |
  tar --null -T - -cf -) | tar -C "$rootdir/src" -xf -
# The package's time stamps come from the last commit; the root has no git.
sde=$(git -C "$repo" log -1 --format=%ct 2>/dev/null || true)

in_root() {
  chroot "$rootdir" /usr/bin/env -i PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin \
    HOME=/root LANG=C.UTF-8 TERM=dumb ${sde:+SOURCE_DATE_EPOCH=$sde} "$@"
}

echo "== Debian 13: tools/test.sh $test_args"
in_root bash -c "cd /src && tools/test.sh $test_args" || fail "tools/test.sh $test_args on Debian 13"
lap

echo "== Debian 13: tools/run-freijo.sh builds the program"
status=0
in_root bash -c 'cd /src && tools/run-freijo.sh' >"$rootdir/run-freijo.log" 2>&1 || status=$?
tail -n 3 "$rootdir/run-freijo.log"
# Without a display it must stop with status 1 after building, having said so.
[[ $status -eq 1 ]] && grep -q 'no display' "$rootdir/run-freijo.log" && [[ -x $rootdir/src/build/ui/freijo ]] ||
  { cat "$rootdir/run-freijo.log" >&2; fail "tools/run-freijo.sh on Debian 13 (status $status)"; }
lap
echo "debian13-check: passed"
