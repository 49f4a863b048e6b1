#!/usr/bin/env bash
# Bounded fuzz run of every target: builds the fuzz preset, then fuzzes each
# target from its committed seed corpus for FUZZ_SECONDS (default 60) with a
# fixed seed, one process at a time. Prints executions and coverage per
# target; exits non-zero if any target crashed, hung, leaked or broke a
# property. The inputs found go to build/fuzz/fuzz-work/<target>/ (new
# corpus entries) and build/fuzz/fuzz-artifacts/<target>/ (crashes), never
# into the committed seeds.
#
#   fuzz/run.sh                  all targets, 60 s each
#   FUZZ_SECONDS=20 fuzz/run.sh parse_decimal
set -uo pipefail
# One text handling whatever the caller's locale (there may be none).
export LC_ALL=C.UTF-8

cd "$(dirname "$0")/.." || { echo "fuzz: cannot enter the source tree" >&2; exit 1; }
seconds=${FUZZ_SECONDS:-60}
seed=${FUZZ_SEED:-20261215}

# The compiler is found, not named: the first clang++ on the PATH (or
# FUZZ_CXX) that links a libFuzzer target, whatever LLVM the release ships.
find_fuzz_compiler() {
  local candidate probe
  probe=$(mktemp -d)
  printf '%s\n' '#include <cstddef>' '#include <cstdint>' \
    'extern "C" int LLVMFuzzerTestOneInput(const uint8_t *, size_t) { return 0; }' \
    >"$probe/probe.cpp"
  for candidate in ${FUZZ_CXX:-} clang++ $(compgen -c clang++- | sort -t- -k2 -rn | uniq); do
    candidate=$(command -v "$candidate") || continue
    if "$candidate" -fsanitize=fuzzer "$probe/probe.cpp" -o "$probe/probe" 2>/dev/null; then
      rm -rf "$probe"
      echo "$candidate"
      return 0
    fi
  done
  rm -rf "$probe"
  return 1
}
cxx=$(find_fuzz_compiler) ||
  { echo "fuzz: no clang++ with libFuzzer found (apt-get install clang libclang-rt-dev)" >&2; exit 1; }
echo "== fuzz: $cxx ($("$cxx" --version | head -n 1))"

cmake --preset fuzz -DCMAKE_CXX_COMPILER="$cxx" >/dev/null ||
  { echo "fuzz: configure failed" >&2; exit 1; }

# The targets, each with the longest input it is given and its dictionary,
# as fuzz/CMakeLists.txt lists them.
list=build/fuzz/fuzz/targets.txt
[ -r "$list" ] || { echo "fuzz: configure wrote no $list" >&2; exit 1; }
declare -A max_len=() dict=()
known=()
while read -r name length dictionary; do
  [[ -z $name || $name == \#* ]] && continue
  known+=("$name")
  max_len[$name]=$length
  [ "$dictionary" = - ] || dict[$name]=$dictionary
done <"$list"

targets=("$@")
[ ${#targets[@]} -gt 0 ] || targets=("${known[@]}")
for t in "${targets[@]}"; do
  [ -n "${max_len[$t]:-}" ] ||
    { echo "fuzz: no target $t (known: ${known[*]})" >&2; exit 2; }
done

build_targets=()
for t in "${targets[@]}"; do build_targets+=("fuzz_$t"); done
cmake --build --preset fuzz --target "${build_targets[@]}" -j"$(nproc)" >/dev/null ||
  { echo "fuzz: build failed" >&2; exit 1; }

export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=0}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
# The symbolizer of the compiler's own LLVM, then any.
symbolizer=$(dirname "$(readlink -f "$cxx")")/llvm-symbolizer
[ -x "$symbolizer" ] || symbolizer=$(command -v llvm-symbolizer || true)
[ -n "$symbolizer" ] && export ASAN_SYMBOLIZER_PATH=$symbolizer

failed=0
summary=()
for t in "${targets[@]}"; do
  binary=build/fuzz/fuzz/fuzz_$t
  work=build/fuzz/fuzz-work/$t
  artifacts=build/fuzz/fuzz-artifacts/$t
  log=build/fuzz/fuzz-$t.log
  # A fresh working corpus each time, so that the same seed gives the same
  # run.
  rm -rf "$work" "$artifacts"
  mkdir -p "$work" "$artifacts"
  options=(-seed="$seed" -max_total_time="$seconds" -timeout=10
           -rss_limit_mb=2048 -max_len="${max_len[$t]}" -print_final_stats=1
           -artifact_prefix="$artifacts/")
  [ -n "${dict[$t]:-}" ] && options+=(-dict="${dict[$t]}")
  echo "== fuzz_$t: ${seconds}s, seed $seed"
  # libFuzzer ends the run itself; the limit is for a run that hangs.
  timeout $((seconds * 3 + 600)) "$binary" "${options[@]}" "$work" "fuzz/corpus/$t" >"$log" 2>&1
  status=$?
  # The last status line: "#N DONE cov: C ft: F corp: ..." or the line
  # before a crash.
  last=$(grep -E '^#[0-9]+' "$log" | tail -n 1)
  runs=$(sed -nE 's/^stat::number_of_executed_units: *([0-9]+)/\1/p' "$log" | tail -n 1)
  cov=$(sed -nE 's/.* cov: ([0-9]+).*/\1/p' <<<"$last")
  ft=$(sed -nE 's/.* ft: ([0-9]+).*/\1/p' <<<"$last")
  corp=$(sed -nE 's/.* corp: ([0-9]+)\/.*/\1/p' <<<"$last")
  line="fuzz_$t: ${runs:-?} executions, cov: ${cov:-?} ft: ${ft:-?}, corpus ${corp:-?} inputs"
  if [ $status -ne 0 ]; then
    failed=1
    line="$line, FAILED (exit $status)"
    echo "---- fuzz_$t failed; from $log:"
    grep -E -A12 'property broken|ERROR: (AddressSanitizer|LeakSanitizer|libFuzzer)|runtime error|SUMMARY' "$log" | head -n 60
    for crash in "$artifacts"/*; do
      [ -e "$crash" ] || continue
      echo "  input kept: $crash (replay: $binary $crash)"
    done
  fi
  echo "$line"
  summary+=("$line")
done

echo "== fuzz summary"
printf '%s\n' "${summary[@]}"
exit $failed
