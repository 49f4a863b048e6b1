#!/usr/bin/env bash
# The number core on arm64: cross-builds calc/, its GoogleTest suite and the
# exact-model driver with Debian's g++-aarch64-linux-gnu (preset aarch64,
# build/aarch64) and runs them under qemu-aarch64 from qemu-user: every
# calc test and the exact-model check, bit for bit as on x86-64. GoogleTest
# is built for arm64 from Debian's own sources (libgtest-dev ships them in
# /usr/src/googletest).
#
# Needs: cmake g++-aarch64-linux-gnu qemu-user libgtest-dev python3 file.
set -euo pipefail
# One text handling whatever the caller's locale (there may be none).
export LC_ALL=C.UTF-8
cd "$(dirname "$0")/.."

for tool in aarch64-linux-gnu-g++ qemu-aarch64 python3; do
  command -v "$tool" >/dev/null ||
    { echo "aarch64-check: $tool is missing" >&2; exit 1; }
done
[ -f /usr/src/googletest/CMakeLists.txt ] ||
  { echo "aarch64-check: /usr/src/googletest is missing (libgtest-dev)" >&2; exit 1; }

echo "== cross build (preset aarch64: build/aarch64)"
cmake --preset aarch64 >/dev/null
cmake --build --preset aarch64 -j"${JOBS:-2}"

# The binaries really are arm64: a host build would pass these tests too.
file build/aarch64/tests/calc/calc_tests | grep -q 'ARM aarch64' ||
  { echo "aarch64-check: calc_tests is not an arm64 program" >&2; exit 1; }

echo "== calc tests and the exact-model check under qemu-aarch64"
ctest --preset aarch64 | tee build/aarch64/ctest.log
