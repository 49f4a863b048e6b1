#!/usr/bin/env bash
# Sets up a fresh Debian 12 or 13 machine, builds everything and runs every
# test.
# Usage: tools/test.sh [--core]       (as root, or a user with sudo)
set -euo pipefail
cd "$(dirname "$0")/.."

# --core: the build, the unit tests, the real-window check, the install
# check and the package checks, without the long-input, sanitizer, fuzz and
# valgrind runs (and so without clang and valgrind); what CI runs in its
# Debian 13 root.
core_only=0
case ${1:-} in
  --core) core_only=1 ;;
  "") ;;
  *) echo "usage: $0 [--core]" >&2; exit 2 ;;
esac

SUDO=""
if [ "$(id -u)" != 0 ]; then SUDO=sudo; fi

source tools/packages.sh
if [ $core_only = 1 ]; then
  freijo_install_packages core
else
  freijo_install_packages core analysis desktops cross
fi

# The locales the tests switch between: Brazilian (comma), US (full stop),
# French (a three-byte thousands separator) and Pashto (two-byte separators).
LOCALES=(pt_BR.UTF-8 en_US.UTF-8 fr_FR.UTF-8 ps_AF.UTF-8)
need_gen=0
for l in "${LOCALES[@]}"; do
  norm=$(echo "$l" | sed 's/UTF-8/utf8/')
  locale -a 2>/dev/null | grep -qx "$norm" || need_gen=1
done
if [ $need_gen = 1 ]; then
  echo "== generating locales"
  for l in "${LOCALES[@]}"; do
    $SUDO sed -i -E "s/^# *(${l//./\\.} UTF-8)/\\1/" /etc/locale.gen
    grep -qE "^${l//./\\.} UTF-8" /etc/locale.gen || echo "$l UTF-8" | $SUDO tee -a /etc/locale.gen >/dev/null
  done
  $SUDO locale-gen >/dev/null
fi

echo "== build (preset dev: build/dev)"
# In CI every warning of the project's set is an error.
werror=OFF
if [ "${CI:-}" = true ]; then werror=ON; fi
cmake --preset dev -DFREIJO_WERROR=$werror >/dev/null
cmake --build --preset dev -j"$(nproc)"

echo "== unit tests"
mkdir -p build/dev
ctest --preset dev -j"$(nproc)" | tee build/dev/ctest.log

echo "== the real program under X"
timeout 300 tools/xcheck.sh build/dev/ui/freijo

if [ $core_only = 0 ]; then
  echo "== the real program at Qt's device pixel ratio 2, under X"
  timeout 300 tools/xcheck.sh --scale 2 build/dev/ui/freijo

  echo "== the real program as a native Wayland client (headless weston), at 1x and at output scale 2"
  timeout 300 tools/wayland-check.sh build/dev/ui/freijo
  timeout 300 tools/wayland-check.sh --scale 2 build/dev/ui/freijo

  echo "== session end under X: the X server gone, a log-out through the session manager"
  timeout 300 tools/session-end-check.sh build/dev/ui/freijo build/dev/tests/session/logout_session_manager

  echo "== the number core on arm64 (cross build, run under qemu-aarch64)"
  timeout 1800 tools/aarch64-check.sh
fi

echo "== desktop entry, AppStream record, .deb install"
timeout 1200 tools/check-install.sh build/dev

if [ $core_only = 0 ]; then
  echo "== long and strange input in the real window"
  timeout 600 tools/long-input-check.sh build/dev/ui/freijo

  echo "== memory over long use in the real window (short soak)"
  timeout 1200 tools/soak.sh build/dev/ui/freijo

  echo "== sanitizers and valgrind"
  timeout 2400 tools/sanitizer-tests.sh

  echo "== bounded fuzz run"
  FUZZ_SECONDS=${FUZZ_SECONDS:-60} timeout 1200 fuzz/run.sh
fi

echo "== the package: hardening, lintian, manual pages"
timeout 1200 tools/check-deb.sh

# One closing line for whoever reads the end of this log: the unit tests'
# count (every later check above has passed, or this line is not reached).
# CTest counts a skipped test among those out of which it reports failures.
total=$(sed -nE 's/.*tests passed, ([0-9]+) tests failed out of ([0-9]+).*/\2/p' build/dev/ctest.log | tail -n 1)
failed=$(sed -nE 's/.*tests passed, ([0-9]+) tests failed out of ([0-9]+).*/\1/p' build/dev/ctest.log | tail -n 1)
skipped=$(grep -c ' (Skipped)$' build/dev/ctest.log || true)
echo "== all checks passed"
echo "tests: $((total - failed - skipped)) passed, ${skipped} skipped, ${failed} failed"
