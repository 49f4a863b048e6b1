#!/usr/bin/env bash
# Runs the project's own checks on a fresh Debian 13 (trixie): makes a
# minimal root with debootstrap from the Debian archive this machine's apt
# uses, copies the source tree into it and runs there, as root,
#
#   tools/test.sh --core     the build, the unit tests, the real-window
#                            checks, the install check and the package
#                            checks (lintian, hardening, manual pages)
#   autopkgtest              the package's own tests (debian/tests) on the
#                            package built there, installed in the root
#   tools/sanitizer-tests.sh --no-valgrind
#                            the whole test suite under AddressSanitizer,
#                            LeakSanitizer and UBSan: Qt 6.8's plugins are
#                            not Debian 12's
#   tools/run-freijo.sh      builds the program as a user would (it then
#                            stops for want of a display, as it should)
#
# The fuzz and valgrind runs stay on the machine's own release.
#
#   tools/debian13-check.sh [--full] [ROOT]
#                          (as root; ROOT defaults to a new temporary
#                          folder, removed at the end; --full runs the whole
#                          tools/test.sh there, sanitizers, fuzzing and the
#                          number core on seven architectures included,
#                          instead of --core)
#
# Set KEEP_ROOT=1 to keep the root for a look inside afterwards.
set -euo pipefail
# One text handling whatever the caller's locale (there may be none).
export LC_ALL=C.UTF-8

repo=$(cd "$(dirname "$0")/.." && pwd)
fail() { echo "debian13-check: FAIL: $*" >&2; exit 1; }
# shellcheck source=tools/debian-root.sh
source "$repo/tools/debian-root.sh"

test_args=--core
if [[ ${1:-} == --full ]]; then
  test_args=''
  shift
fi
debian_root_choose debian13-check "${1:-}"
rootdir=$debian_root_dir

start=$SECONDS
lap() { echo "   ($((SECONDS - start)) s since the start of the Debian 13 stage)"; }

debian_root_open trixie || fail "no Debian 13 root at $rootdir"
lap
debian_root_copy_tree "$repo"

echo "== Debian 13: tools/test.sh $test_args"
in_root bash -c "cd /src && tools/test.sh $test_args" || fail "tools/test.sh $test_args on Debian 13"
lap

# The package tools/test.sh built (build/deb, from the source package with
# dpkg-buildpackage), tested as Debian tests an installed package: its
# debian/tests through autopkgtest, the root itself being the testbed (null
# runner).
echo "== Debian 13: autopkgtest (null runner) on the package tools/test.sh built"
in_root bash -c 'cd /src && source tools/packages.sh && freijo_install_packages debian-package' ||
  fail "autopkgtest does not install"
in_root bash -c 'cd /src/build/deb && rm -rf /tmp/autopkgtest &&
  autopkgtest --output-dir /tmp/autopkgtest freijo_*.changes -- null' \
  >"$rootdir/autopkgtest.log" 2>&1 ||
  { tail -n 60 "$rootdir/autopkgtest.log" >&2; fail "autopkgtest on Debian 13"; }
autopkgtest_verdicts "$rootdir/autopkgtest.log"
lap

if [[ -n $test_args ]]; then
  echo "== Debian 13: tools/sanitizer-tests.sh --no-valgrind"
  in_root bash -c 'cd /src && tools/sanitizer-tests.sh --no-valgrind' ||
    fail "the sanitizer suite on Debian 13"
  lap
fi

echo "== Debian 13: tools/run-freijo.sh builds the program"
status=0
in_root bash -c 'cd /src && tools/run-freijo.sh' >"$rootdir/run-freijo.log" 2>&1 || status=$?
tail -n 3 "$rootdir/run-freijo.log"
# Without a display it must stop with status 1 after building, having said so.
if ! [[ $status -eq 1 && -x $rootdir/src/build/ui/freijo ]] ||
  ! grep -q 'no display' "$rootdir/run-freijo.log"; then
  cat "$rootdir/run-freijo.log" >&2
  fail "tools/run-freijo.sh on Debian 13 (status $status)"
fi
lap
echo "debian13-check: passed"
