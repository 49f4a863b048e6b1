#!/usr/bin/env bash
# The whole test suite under AddressSanitizer and UndefinedBehaviorSanitizer
# (preset asan-ubsan, window tests on Qt's offscreen platform), then the
# calc tests of a normal build (preset dev) under valgrind's memcheck.
# Exits non-zero on any failure of either.
#
# Valgrind runs the x87 instructions on 64-bit doubles and keeps no x87
# exception flags, so under it the number core computes other numbers than
# on the processor, and the calc tests' bit-exact assertions fail by design.
# What the valgrind run judges is memory: any memcheck error, any leak, a
# death by signal or a run that did not reach gtest's summary fails it. The
# assertions themselves count in the native and sanitizer runs.
#
#   tools/sanitizer-tests.sh [--no-valgrind]
#                            (--no-valgrind: the sanitizer run alone, as CI
#                            runs it in its Debian 13 root)
set -uo pipefail
# One text handling whatever the caller's locale (there may be none).
export LC_ALL=C.UTF-8

step() { echo "== $*"; }
fail() { echo "sanitizer-tests: $*" >&2; exit 1; }

valgrind=1
case ${1:-} in
  --no-valgrind) valgrind=0 ;;
  "") ;;
  *) echo "usage: $0 [--no-valgrind]" >&2; exit 2 ;;
esac

cd "$(dirname "$0")/.." || fail "cannot enter the top of the tree"
export QT_QPA_PLATFORM=offscreen

step "asan-ubsan: configure and build"
cmake --preset asan-ubsan >/dev/null || fail "asan-ubsan configure failed"
cmake --build --preset asan-ubsan -j"$(nproc)" || fail "asan-ubsan build failed"

step "asan-ubsan: tests"
ctest --preset asan-ubsan -j"$(nproc)" || fail "tests failed under AddressSanitizer/UBSan"
if [[ $valgrind -eq 0 ]]; then
  echo "sanitizer-tests: clean (valgrind not run)"
  exit 0
fi

step "dev: build the calc tests for valgrind"
cmake --preset dev >/dev/null || fail "dev configure failed"
cmake --build --preset dev --target calc_tests -j"$(nproc)" || fail "dev build failed"

step "valgrind memcheck: calc tests"
log=build/dev/valgrind-calc_tests.log
timeout 3600 valgrind --error-exitcode=1 --leak-check=full --show-leak-kinds=definite,indirect \
  --errors-for-leak-kinds=definite,indirect --track-origins=yes \
  --log-file="$log" build/dev/tests/calc/calc_tests --gtest_brief=1 \
  >build/dev/valgrind-calc_tests.out 2>&1
status=$?
summary=$(grep -E 'ERROR SUMMARY:' "$log" | tail -n 1)
echo "$summary"
grep -E 'definitely lost|indirectly lost' "$log" | sed 's/^==[0-9]*== /  /'
if ! grep -qE 'ERROR SUMMARY: 0 errors' "$log"; then
  grep -E -A20 'Invalid|uninitialised|Conditional jump|definitely lost' "$log" | head -n 80
  fail "valgrind found memory errors (log: $log)"
fi
if grep -q 'Process terminating with default action of signal' "$log"; then
  grep -A10 'Process terminating' "$log"
  fail "calc_tests died by a signal under valgrind (log: $log)"
fi
if ! grep -qE '^\[==========\] [0-9]+ tests? from .* ran' build/dev/valgrind-calc_tests.out; then
  tail -n 20 build/dev/valgrind-calc_tests.out
  fail "calc_tests did not run to its end under valgrind"
fi
if [ $status -ne 0 ]; then
  failed=$(grep -cE '^\[  FAILED  \]' build/dev/valgrind-calc_tests.out)
  echo "valgrind: no memory errors; $failed numeric assertions differ under" \
       "valgrind's 64-bit x87 emulation (expected, see the top of this script)"
fi
echo "sanitizer-tests: all clean"
