#!/usr/bin/env bash
# The number core on every Debian release architecture: for each one named
# (all seven by default) it builds calc/, its GoogleTest suite and the
# exact-model driver, with Debian's cross compiler g++-<triplet> where the
# architecture is not the build machine's own, and runs every calc test and
# the exact-model check, the foreign builds under qemu-user
# (cmake/cross-toolchain.cmake). GoogleTest is built for each architecture
# from the sources libgtest-dev ships in /usr/src/googletest.
#
#   tools/cross-check.sh [ARCH...]
#        ARCH: amd64 arm64 armhf i386 ppc64el riscv64 s390x
#
# Every architecture is tried even when one before it fails; the end is a
# line per architecture with its result, its counts and its times (wall
# clock, and the processor time of the build and of the tests, which a
# loaded machine does not inflate), and the status is non-zero when any
# failed. Builds go to build/cross-<arch> and are reused.
#
# Needs: cmake g++ make python3 file libgtest-dev qemu-user locales and, for each
# foreign architecture, g++-<triplet> (tools/packages.sh, set `cross`).
set -euo pipefail
cd "$(dirname "$0")/.."
# shellcheck source=tools/packages.sh
source tools/packages.sh

all=(amd64 arm64 armhf i386 ppc64el riscv64 s390x)
(($#)) || set -- "${all[@]}"
jobs=${JOBS:-2}

# What `file` says of an executable built for each: word size, byte order,
# machine.
file_pattern_of() {
  case $1 in
    amd64) echo '64-bit LSB .*x86-64' ;;
    arm64) echo '64-bit LSB .*ARM aarch64' ;;
    armhf) echo '32-bit LSB .*ARM, EABI5' ;;
    i386) echo '32-bit LSB .*Intel (80386|i386)' ;;
    ppc64el) echo '64-bit LSB .*PowerPC' ;;
    riscv64) echo '64-bit LSB .*RISC-V' ;;
    s390x) echo '64-bit MSB .*S/390' ;;
  esac
}
qemu_of() {
  case $1 in
    amd64) echo qemu-x86_64 ;;
    arm64) echo qemu-aarch64 ;;
    armhf) echo qemu-arm ;;
    i386) echo qemu-i386 ;;
    ppc64el) echo qemu-ppc64le ;;
    riscv64) echo qemu-riscv64 ;;
    s390x) echo qemu-s390x ;;
  esac
}

for arch in "$@"; do
  freijo_cross_triplet "$arch" >/dev/null 2>&1 ||
    { echo "cross-check: unknown architecture '$arch' (one of: ${all[*]})" >&2; exit 2; }
done
[ -f /usr/src/googletest/CMakeLists.txt ] ||
  { echo "cross-check: /usr/src/googletest is missing (libgtest-dev)" >&2; exit 1; }
for tool in cmake g++ python3 file; do
  command -v "$tool" >/dev/null || { echo "cross-check: $tool is missing" >&2; exit 1; }
done
host_triplet=$(g++ -dumpmachine)

# In CI every warning is an error, on every architecture: a 32-bit size_t
# or long shows up as a conversion warning first.
werror=OFF
if [ "${CI:-}" = true ]; then werror=ON; fi

host_byte_order() {
  python3 -c 'import sys; print(sys.byteorder)'
}
# make_locales ARCH DIR: the tests' locales, in ARCH's byte order, as
# folders under DIR (for LOCPATH).
make_locales() {
  local arch=$1 dir=$2 l order=--little-endian
  [[ $(file_pattern_of "$arch") == *MSB* ]] && order=--big-endian
  mkdir -p "$dir"
  for l in "${freijo_test_locales[@]}"; do
    [[ -f $dir/$l/LC_NUMERIC ]] ||
      localedef "$order" --no-archive -i "${l%%.*}" -f "${l#*.}" "$dir/$l" ||
      return 1
  done
}

# Sets `cpu` to the processor seconds (user and system) of every command
# this shell has waited for so far. `times` must run in this shell: a
# command substitution's subshell has waited for none of them.
cpu_file=$(mktemp)
trap 'rm -f "$cpu_file"' EXIT
cpu_now() {
  times >"$cpu_file"
  # The second line: children's user and system time, as 1m2.345s each.
  cpu=$(awk 'NR == 2 {
    s = 0
    for (i = 1; i <= 2; i++) { split($i, t, /[ms]/); s += t[1] * 60 + t[2] }
    printf "%d\n", s + 0.5 }' "$cpu_file")
}

# check_arch ARCH: builds and runs one architecture; leaves its summary in
# `line`.
check_arch() {
  local arch=$1 triplet dir log toolchain=() start build_s build_cpu test_s test_cpu
  local binary says total failures skipped model status=0
  triplet=$(freijo_cross_triplet "$arch")
  dir=build/cross-$arch
  log=$dir/ctest.log
  mkdir -p "$dir"

  if [[ $triplet != "$host_triplet" ]]; then
    for tool in "$triplet-g++" "$(qemu_of "$arch")"; do
      command -v "$tool" >/dev/null || { line="$tool is missing"; return 1; }
    done
    toolchain=(--toolchain "$PWD/cmake/cross-toolchain.cmake" -DFREIJO_CROSS_TRIPLET="$triplet")
  fi

  echo "== $arch ($triplet): build in $dir"
  start=$SECONDS
  cpu_now
  local cpu_start=$cpu
  # Debug information only slows the build here; the optimisation is the
  # one the program ships with.
  cmake -S . -B "$dir" "${toolchain[@]}" \
    -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_FLAGS_RELWITHDEBINFO='-O2 -DNDEBUG' \
    -DFREIJO_BUILD_UI=OFF -DFREIJO_BUILD_BENCH=OFF -DFREIJO_HARDENING=OFF \
    -DFREIJO_GTEST_FROM_SOURCE=ON -DFREIJO_WERROR=$werror >"$dir/configure.log" 2>&1 ||
    { tail -n 30 "$dir/configure.log"; line="configure failed ($dir/configure.log)"; return 1; }
  cmake --build "$dir" -j"$jobs" --target calc_tests conversion_driver >"$dir/build.log" 2>&1 ||
    { grep -E -B2 -A12 'error|warning' "$dir/build.log" | head -n 80; line="build failed ($dir/build.log)"; return 1; }
  build_s=$((SECONDS - start))
  cpu_now
  build_cpu=$((cpu - cpu_start))

  # The binaries really are built for the architecture: a build for the
  # build machine would pass these tests too.
  for binary in "$dir/tests/calc/calc_tests" "$dir/tests/model/conversion_driver"; do
    says=$(file -b "$binary")
    grep -Eq "$(file_pattern_of "$arch")" <<<"$says" ||
      { line="${binary##*/} is not an $arch program: $says"; return 1; }
  done
  echo "   calc_tests: $(file -b "$dir/tests/calc/calc_tests" | cut -d, -f1-2)"

  echo "== $arch: calc tests and the exact-model check"
  start=$SECONDS
  cpu_now
  cpu_start=$cpu
  # glibc's compiled locales are in the byte order of the machine that made
  # them, and qemu hands the program the build machine's: a big-endian C
  # library cannot read them and falls back to the C locale. Such an
  # architecture gets the tests' locales made in its own byte order.
  local locpath=()
  if [[ $(file_pattern_of "$arch") == *MSB* && $(host_byte_order) == little ]] ||
    [[ $(file_pattern_of "$arch") == *LSB* && $(host_byte_order) == big ]]; then
    make_locales "$arch" "$dir/locale" || { line="localedef failed"; return 1; }
    locpath=(env LOCPATH="$PWD/$dir/locale")
  fi
  "${locpath[@]}" ctest --test-dir "$dir" -L 'calc|model' -j"$jobs" --output-on-failure \
    --no-tests=error --timeout 600 >"$log" 2>&1 || status=$?
  test_s=$((SECONDS - start))
  cpu_now
  test_cpu=$((cpu - cpu_start))
  total=$(sed -nE 's/.*tests failed out of ([0-9]+).*/\1/p' "$log" | tail -n 1)
  failures=$(sed -nE 's/.*, ([0-9]+) tests failed out of.*/\1/p' "$log" | tail -n 1)
  skipped=$(grep -c ' (Skipped)$' "$log" || true)
  # The exact-model check's own count is in ctest's record of every test's
  # output.
  model=$(grep -Eo '^[0-9]+ passed, [0-9]+ failed' "$dir/Testing/Temporary/LastTest.log" 2>/dev/null |
    tail -n 1 || true)
  line=$(printf 'calc %s passed, %s skipped, %s failed; model %s; build %d s (%d s cpu), tests %d s (%d s cpu)' \
    "$((${total:-0} - ${failures:-0} - skipped))" "$skipped" "${failures:-?}" \
    "${model:-not run}" "$build_s" "$build_cpu" "$test_s" "$test_cpu")
  if ((status)) || [[ -z $total ]]; then
    sed -n '/tests passed/,$p' "$log"
    grep -E -A25 '\*\*\*Failed|\[  FAILED  \]' "$log" | head -n 80 || true
    return 1
  fi
  echo "   $(grep 'tests passed' "$log")"
}

summary=()
failed=0
all_start=$SECONDS
for arch in "$@"; do
  arch_start=$SECONDS
  line=""
  if check_arch "$arch"; then
    result=passed
  else
    result=FAILED
    failed=1
  fi
  summary+=("$(printf '%-8s %-6s %4d s  %s' "$arch" "$result" $((SECONDS - arch_start)) "$line")")
done

echo "== the number core on each architecture"
printf '  %s\n' "${summary[@]}"
echo "  all $# architectures: $((SECONDS - all_start)) s"
exit "$failed"
