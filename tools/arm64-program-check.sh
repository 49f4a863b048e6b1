#!/usr/bin/env bash
# The whole program for arm64: in a fresh minimal Debian root (debootstrap,
# the running release by default) it adds the arm64 architecture, installs
# Debian's arm64 builds of Qt and the rest (multiarch) beside the build
# machine's Qt tools, cross-builds the program and every test with the
# aarch64-program preset, and then, all under qemu-aarch64:
#
#   1. runs the whole test suite (ctest: the number core, the exact model,
#      the window's tests on Qt's offscreen platform, the session tests);
#   2. starts the arm64 program in a real window under Xvfb with openbox
#      and puts it through tools/xcheck.sh (the error box for a span of 0,
#      the close with status 0), keeping the screenshots.
#
#   tools/arm64-program-check.sh [ROOT] [SCREENSHOT.png]
#        (as root; ROOT defaults to a new temporary folder, removed at the
#        end unless KEEP_ROOT=1; SUITE=bookworm|trixie picks the release)
#
# The emulator runs the program some ten times slower than the processor
# would, so the window's waits get X_WAIT=90 seconds each.
set -euo pipefail
# One text handling whatever the caller's locale (there may be none).
export LC_ALL=C.UTF-8

repo=$(cd "$(dirname "$0")/.." && pwd)
fail() { echo "arm64-program-check: FAIL: $*" >&2; exit 1; }
# shellcheck source=tools/debian-root.sh
source "$repo/tools/debian-root.sh"
# shellcheck source=tools/packages.sh
source "$repo/tools/packages.sh"

suite=${SUITE:-$(freijo_release)}
case $suite in bookworm | trixie) ;; *) suite=bookworm ;; esac

debian_root_choose arm64-program-check "${1:-}"
rootdir=$debian_root_dir
shot=${2:-}

start=$SECONDS
lap() { echo "   ($((SECONDS - start)) s since the start of the arm64 check)"; }

debian_root_open "$suite" || fail "no Debian $suite root at $rootdir"
lap
debian_root_copy_tree "$repo"

echo "== Debian $suite: the arm64 architecture and its packages"
in_root dpkg --add-architecture arm64
in_root bash -c 'cd /src && source tools/packages.sh &&
  freijo_install_packages arm64-program && freijo_generate_locales' ||
  fail "the arm64 packages do not install beside the build machine's on Debian $suite"
lap

echo "== cross build for arm64 (preset aarch64-program)"
# shellcheck disable=SC2016  # expanded inside the root, by its own bash
in_root bash -c 'cd /src && cmake --preset aarch64-program >/dev/null &&
  cmake --build --preset aarch64-program -j"$(nproc)"' || fail "the arm64 cross build"
file_says=$(in_root file -b /src/build/aarch64-program/ui/freijo)
echo "   build/aarch64-program/ui/freijo: $file_says"
[[ $file_says == *"ARM aarch64"* ]] || fail "the program built is not an arm64 executable"
lap

echo "== the arm64 test suite under qemu-aarch64"
# The window's tests on Qt's offscreen platform, as on the build machine.
# shellcheck disable=SC2016  # expanded inside the root, by its own bash
in_root bash -c 'cd /src && QT_QPA_PLATFORM=offscreen ctest --preset aarch64-program \
  -j"$(nproc)"' || fail "the arm64 test suite"
lap

echo "== the arm64 program in a real window under X (qemu-aarch64)"
# xcheck.sh names the box after the executable, so the emulator is started
# through a script of the program's own name; so is the error box test it
# runs after the program.
in_root bash -c 'mkdir -p /opt/arm64 && printf "%s\n" "#!/bin/sh" \
  "exec qemu-aarch64 /src/build/aarch64-program/ui/freijo \"\$@\"" >/opt/arm64/freijo &&
  printf "%s\n" "#!/bin/sh" \
  "exec qemu-aarch64 /src/build/aarch64-program/tests/ui/modal_box_test \"\$@\"" \
  >/opt/arm64/modal_box_test &&
  chmod 0755 /opt/arm64/freijo /opt/arm64/modal_box_test'
in_root bash -c 'cd /src && X_WAIT=90 X_SHOTS=/src/build/screenshots \
  FREIJO_BOX_TEST=/opt/arm64/modal_box_test \
  tools/xcheck.sh /opt/arm64/freijo /src/build/arm64-window.png' ||
  fail "the arm64 program in a real window"
if [[ -n $shot ]]; then
  cp "$rootdir/src/build/arm64-window.png" "$shot"
  cp "$rootdir/src/build/arm64-window-error.png" "${shot%.png}-error.png"
  echo "   screenshots: $shot ${shot%.png}-error.png"
fi
lap
echo "arm64-program-check: passed"
