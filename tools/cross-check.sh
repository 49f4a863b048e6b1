#!/usr/bin/env bash
# The number core on every Debian release architecture: for each one named
# (all seven by default) it builds calc/, its GoogleTest suite and the
# exact-model driver, with Debian's cross compiler g++-<triplet> where the
# architecture is not the build machine's own (the triplet as
# dpkg-architecture names it), and runs every calc test and the exact-model
# check, the foreign builds under qemu-user (cmake/cross-toolchain.cmake). GoogleTest is built for each architecture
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
# Needs: cmake g++ make python3 file dpkg-dev libgtest-dev qemu-user locales
# and, for each foreign architecture, g++-<its triplet>
# (tools/packages.sh, set `cross`).
set -euo pipefail
cd "$(dirname "$0")/.."
# shellcheck source=tools/packages.sh
source tools/packages.sh
# shellcheck source=tools/architecture.sh
source tools/architecture.sh

(($#)) || set -- "${freijo_architectures[@]}"
jobs=${JOBS:-2}

for tool in cmake g++ python3 file dpkg-architecture readelf; do
  command -v "$tool" >/dev/null || { echo "cross-check: $tool is missing" >&2; exit 1; }
done
for arch in "$@"; do
  freijo_arch_query "$arch" DEB_HOST_GNU_TYPE >/dev/null 2>&1 ||
    { echo "cross-check: unknown architecture '$arch' (one of: ${freijo_architectures[*]})" >&2; exit 2; }
done
[ -f /usr/src/googletest/CMakeLists.txt ] ||
  { echo "cross-check: /usr/src/googletest is missing (libgtest-dev)" >&2; exit 1; }
build_arch=$(dpkg --print-architecture)
build_endian=$(freijo_arch_query "$build_arch" DEB_HOST_ARCH_ENDIAN)

# In CI every warning is an error, on every architecture: a 32-bit size_t
# or long shows up as a conversion warning first.
werror=OFF
if [ "${CI:-}" = true ]; then werror=ON; fi

# make_locales ENDIAN DIR: the tests' locales, in that byte order (big or
# little), as folders under DIR (for LOCPATH).
make_locales() {
  local order=--$1-endian dir=$2 l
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
  local binary says libc endian total failures skipped model status=0
  triplet=$(freijo_arch_query "$arch" DEB_HOST_GNU_TYPE)
  endian=$(freijo_arch_query "$arch" DEB_HOST_ARCH_ENDIAN)
  dir=build/cross-$arch
  log=$dir/ctest.log
  mkdir -p "$dir"

  command -v "$triplet-g++" >/dev/null || { line="$triplet-g++ is missing"; return 1; }
  if [[ $arch != "$build_arch" ]]; then
    # The toolchain file finds qemu-user's program for the architecture.
    toolchain=(--toolchain "$PWD/cmake/cross-toolchain.cmake" -DFREIJO_CROSS_ARCH="$arch")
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
  # build machine would pass these tests too. Their ELF headers say what
  # the C library of the architecture's compiler says.
  libc=$(freijo_libc_of "$triplet")
  for binary in "$dir/tests/calc/calc_tests" "$dir/tests/model/conversion_driver"; do
    says=$(freijo_elf_kind "$binary")
    [[ $says == "$(freijo_elf_kind "$libc")" ]] ||
      { line="${binary##*/} is not an $arch program: $(tr '\n' ' ' <<<"$says")"; return 1; }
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
  if [[ $endian != "$build_endian" ]]; then
    make_locales "$endian" "$dir/locale" || { line="localedef failed"; return 1; }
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
