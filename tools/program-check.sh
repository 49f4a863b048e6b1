#!/usr/bin/env bash
# The whole program for another Debian architecture (arm64, armhf, ...): in
# a fresh minimal Debian root (debootstrap, the running release by default)
# it adds the architecture, installs Debian's builds of Qt and the rest for
# it (multiarch) beside the build machine's Qt tools, cross-builds the
# program and every test with Debian's cross compiler
# (cmake/cross-toolchain.cmake, FREIJO_CROSS_MULTIARCH=ON) into
# build/program-ARCH, and then, all under qemu-user:
#
#   1. runs the whole test suite (ctest: the number core, the exact model,
#      the window's tests on Qt's offscreen platform, the session tests);
#   2. starts the program in a real window under Xvfb with openbox and puts
#      it through tests/e2e/xcheck.py (the error box for a span of 0, the close
#      with status 0), keeping the screenshots.
#
#   tools/program-check.sh ARCH [ROOT] [SCREENSHOT.png]
#        (as root; ARCH is a Debian architecture other than the build
#        machine's: arm64, armhf, i386, ppc64el, riscv64, s390x; ROOT
#        defaults to a new temporary folder, removed at the end unless
#        KEEP_ROOT=1; SUITE=bookworm|trixie picks the release)
#
# The emulator runs the program some ten times slower than the processor
# would, so the window's waits get X_WAIT=90 seconds each and each window
# test 30 minutes.
set -euo pipefail

repo=$(cd "$(dirname "$0")/.." && pwd)
arch=${1:-}
fail() { echo "program-check${arch:+ $arch}: FAIL: $*" >&2; exit 1; }
# shellcheck source=tools/debian-root.sh
source "$repo/tools/debian-root.sh"
# shellcheck source=tools/packages.sh
source "$repo/tools/packages.sh"

# dpkg-architecture (dpkg-dev) names the architecture's triplet.
if [[ -z $arch || $arch == "$(dpkg --print-architecture)" ]] ||
  ! triplet=$(freijo_arch_query "$arch" DEB_HOST_GNU_TYPE 2>/dev/null); then
  echo "usage: $0 ARCH [ROOT] [SCREENSHOT.png]  (ARCH, not this machine's: ${freijo_architectures[*]})" >&2
  exit 2
fi
shift

suite=${SUITE:-$(freijo_release)}
case $suite in bookworm | trixie) ;; *) suite=bookworm ;; esac

debian_root_choose "program-check-$arch" "${1:-}"
rootdir=$debian_root_dir
shot=${2:-}
build=build/program-$arch

start=$SECONDS
lap() { echo "   ($((SECONDS - start)) s since the start of the $arch check)"; }

debian_root_open "$suite" || fail "no Debian $suite root at $rootdir"
lap
debian_root_copy_tree "$repo"

echo "== Debian $suite: the $arch architecture and its packages"
in_root dpkg --add-architecture "$arch"
in_root bash -c "cd /src && source tools/packages.sh &&
  freijo_install_packages program-$arch && freijo_generate_locales" ||
  fail "the $arch packages do not install beside the build machine's on Debian $suite"
lap

echo "== cross build for $arch ($triplet, $build)"
in_root bash -c "cd /src && cmake -S . -B $build \
  --toolchain /src/cmake/cross-toolchain.cmake -DFREIJO_CROSS_ARCH=$arch \
  -DFREIJO_CROSS_MULTIARCH=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo -DFREIJO_BUILD_BENCH=OFF \
  -DFREIJO_HARDENING=OFF -DFREIJO_GTEST_FROM_SOURCE=ON -DFREIJO_UI_TEST_TIMEOUT=1800 \
  -DFREIJO_DISPLAY_TESTS=OFF \
  >/dev/null && cmake --build $build -j\"\$(nproc)\"" || fail "the $arch cross build"
file_says=$(in_root file -b "/src/$build/ui/freijo")
echo "   $build/ui/freijo: $file_says"
# The program's ELF header says what the C library of the architecture's
# compiler says.
libc=$rootdir$(in_root "$triplet-g++" -print-file-name=libc.so.6)
[[ $(freijo_elf_kind "$rootdir/src/$build/ui/freijo") == "$(freijo_elf_kind "$libc")" ]] ||
  fail "the program built is not an $arch executable"
# The emulator the toolchain file found for the architecture.
qemu=$(sed -n 's/^FREIJO_CROSS_QEMU:FILEPATH=//p' "$rootdir/src/$build/CMakeCache.txt")
[[ -n $qemu ]] || fail "no FREIJO_CROSS_QEMU in $build/CMakeCache.txt"
lap

echo "== the $arch test suite under $qemu"
# The window's tests on Qt's offscreen platform, as on the build machine.
# The display fixtures' drivers start the tests' programs from this side,
# not through the emulator (FREIJO_DISPLAY_TESTS=OFF above); the real window
# below covers what they check.
in_root bash -c "cd /src && QT_QPA_PLATFORM=offscreen ctest --test-dir $build \
  -j\"\$(nproc)\" --output-on-failure --no-tests=error --timeout 300" ||
  fail "the $arch test suite"
lap

echo "== the $arch program in a real window under X ($qemu)"
# xcheck.py names the box after the executable, so the emulator is started
# through a script of the program's own name; so is the error box test it
# runs after the program, the rule naming it, and the layout reader's dump
# the window's facts come from.
in_root bash -c "mkdir -p /opt/$arch && printf '%s\n' '#!/bin/sh' \
  'exec $qemu /src/$build/ui/freijo \"\$@\"' >/opt/$arch/freijo &&
  printf '%s\n' '#!/bin/sh' \
  'exec $qemu /src/$build/tests/ui/shell/modal_box_test \"\$@\"' >/opt/$arch/modal_box_test &&
  printf '%s\n' '#!/bin/sh' \
  'exec $qemu /src/$build/tests/e2e/window_rules \"\$@\"' >/opt/$arch/window_rules &&
  printf '%s\n' '#!/bin/sh' \
  'exec $qemu /src/$build/ui/dump/layout_dump \"\$@\"' >/opt/$arch/layout_dump &&
  chmod 0755 /opt/$arch/freijo /opt/$arch/modal_box_test /opt/$arch/window_rules \
    /opt/$arch/layout_dump"
in_root bash -c "cd /src && X_WAIT=90 X_SHOTS=/src/build/screenshots \
  FREIJO_BOX_TEST=/opt/$arch/modal_box_test FREIJO_WINDOW_RULES=/opt/$arch/window_rules \
  FREIJO_LAYOUT_DUMP=/opt/$arch/layout_dump \
  python3 tests/e2e/xcheck.py /opt/$arch/freijo /src/build/$arch-window.png" ||
  fail "the $arch program in a real window"
if [[ -n $shot ]]; then
  cp "$rootdir/src/build/$arch-window.png" "$shot"
  cp "$rootdir/src/build/$arch-window-error.png" "${shot%.png}-error.png"
  echo "   screenshots: $shot ${shot%.png}-error.png"
fi
lap
echo "program-check $arch: passed in $((SECONDS - start)) s"
