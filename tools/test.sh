#!/usr/bin/env bash
# Sets up a fresh Debian 12 or 13 machine, builds everything and runs every
# test.
# Usage: tools/test.sh [--core]       (as root, or a user with sudo)
set -euo pipefail
# One text handling whatever the caller's locale (there may be none).
export LC_ALL=C.UTF-8
cd "$(dirname "$0")/.."

# --core: the build, the unit tests, the real-window checks under X, the
# install check and the package checks, without the long-input, soak,
# sanitizer, fuzz and valgrind runs (and so without clang and valgrind);
# what CI runs in its Debian 13 root.
core_only=0
case ${1:-} in
  --core) core_only=1 ;;
  "") ;;
  *) echo "usage: $0 [--core]" >&2; exit 2 ;;
esac

# Each stage's header says how long the one before it took, so a slow
# machine shows where its time goes.
stage_start=$SECONDS
stage() {
  echo "   ($((SECONDS - stage_start)) s)"
  stage_start=$SECONDS
  echo "== $*"
}

source tools/packages.sh
if [ $core_only = 1 ]; then
  freijo_install_packages core screen-reader
else
  freijo_install_packages core screen-reader analysis desktops cross
fi

freijo_generate_locales

# A time limit guards only what runs the program or its tests, where a hang
# could stop the run: each test and real-window check (CTest's limits), each
# fuzz and valgrind run. Builds and package steps have none,
# so that a heavily loaded machine is slow, never failed.
stage "build (preset dev: build/dev)"
# In CI every warning of the project's set is an error.
werror=OFF
if [ "${CI:-}" = true ]; then werror=ON; fi
cmake --preset dev -DFREIJO_WERROR=$werror >/dev/null
cmake --build --preset dev -j"$(nproc)"

stage "the tests: unit tests and the real program's windows (ctest)"
# CTest's verdict is its exit status; its JUnit report gives the closing
# line's counts. The window checks (Python drivers in tests/e2e) start X
# servers and weston compositors of their own and run one at a time; --core
# leaves out the long ones (a megabyte pasted into each field, the soak),
# and the Debian 13 root has no weston or GTK theme, so its window checks
# are X at 1x and 2x.
labels=()
if [ $core_only = 1 ]; then labels=(-LE long); fi
rm -f build/dev/ctest-junit.xml
ctest --preset dev -j"$(nproc)" "${labels[@]}" --output-junit "$PWD/build/dev/ctest-junit.xml"

if [ $core_only = 0 ]; then
  stage "the number core on the seven release architectures (cross builds, run under qemu-user)"
  tools/cross-check.sh
fi

stage "the Debian packages: dpkg-buildpackage from debian/ (build/deb)"
tools/build-deb.sh build/deb

stage "desktop entry, AppStream record, .deb install"
tools/check-install.sh build/dev build/deb

if [ $core_only = 0 ]; then
  stage "sanitizers and valgrind"
  tools/sanitizer-tests.sh

  stage "bounded fuzz run"
  FUZZ_SECONDS=${FUZZ_SECONDS:-60} fuzz/run.sh
fi

if [ $core_only = 0 ]; then
  stage "the web edition: the number core in WebAssembly under Node.js, the page in Chromium, Firefox and WebKit"
  tools/web-check.sh build/web-site
else
  stage "the web edition: the number core in WebAssembly under Node.js"
  tools/web-check.sh --no-browser build/web-site
fi

stage "the package: hardening, lintian, manual pages"
tools/check-deb.sh build/deb

# One closing line for whoever reads the end of this log: the unit tests'
# count, from CTest's JUnit report (every later check above has passed, or
# this line is not reached).
stage "all checks passed"
summary=$(python3 tools/ctest-summary.py build/dev/ctest-junit.xml)
echo "tests: $summary"
