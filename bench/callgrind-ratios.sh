#!/usr/bin/env bash
# The number conversions against glibc in instructions, which unlike times
# do not move with the load on the machine: each benchmark of calc_bench
# runs under callgrind, and the instructions one call of the measured
# function costs (everything it calls included) are divided by its calls.
#
#   bench/callgrind-ratios.sh [CALC_BENCH]
#
# CALC_BENCH defaults to build/dev/bench/calc_bench. Needs valgrind and
# python3. Prints the instructions per call on each side and their ratio,
# for the same inputs and goals as calc_bench's own ratios.
set -euo pipefail
# One text handling whatever the caller's locale (there may be none).
export LC_ALL=C.UTF-8

cd "$(dirname "$0")/.."
bench=${1:-build/dev/bench/calc_bench}
[ -x "$bench" ] || { echo "callgrind-ratios: no $bench (build the dev preset)" >&2; exit 1; }
command -v valgrind >/dev/null || { echo "callgrind-ratios: valgrind is needed" >&2; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Inclusive instructions per call of the functions whose names match $2 in
# the callgrind output $1: the call sites' inclusive costs over their calls.
per_call() {
  python3 - "$1" "$2" <<'EOF'
import re, sys
path, pattern = sys.argv[1], re.compile(sys.argv[2])
names, calls, cost = {}, 0, 0
target, pending = None, None
for line in open(path):
    if line.startswith(('fn=', 'cfn=')):
        m = re.match(r'c?fn=\((\d+)\)(?: (.*))?', line.rstrip('\n'))
        if m.group(2) is not None:
            names[m.group(1)] = m.group(2)
        if line.startswith('cfn='):
            target = names.get(m.group(1), '')
    elif line.startswith('calls='):
        pending = int(line.split('=')[1].split()[0])
    elif pending is not None:
        if pattern.search(target or ''):
            calls += pending
            cost += int(line.split()[-1])
        pending = None
print(f'{cost / calls:.0f}' if calls else 'nan')
EOF
}

measure() {  # benchmark name, function pattern
  valgrind --tool=callgrind --callgrind-out-file="$work/out" \
    "$bench" --benchmark_filter="^$1\$" --benchmark_min_time=0.05 >/dev/null 2>&1
  per_call "$work/out" "$2"
}

ratio() {  # label, ours, theirs, goal
  awk -v a="$2" -v b="$3" -v l="$1" -v g="$4" \
    'BEGIN { printf "  %-62s %6d %6d  %5.2f  %s\n", l, a, b, a / b, g }'
}

echo "instructions per call (callgrind): ours, glibc's, ratio"
texts=("63,00" "975,00" "1,90" "40 digits")
for i in 0 1 2 3; do
  goal=""
  [ "$i" -lt 2 ] && goal="goal <= 0.50"
  ratio "ParseDecimal / strtold, ${texts[$i]}" \
    "$(measure "BM_ParseDecimal/$i" '^ParseDecimal\(')" \
    "$(measure "BM_strtold/$i" '^strtold$')" "$goal"
done
values=("70.767..." "0.125" "1234567.891" "999999999999999.875")
for i in 0 1 2 3; do
  ratio "FormatDecimal(\"0.00\") / snprintf(\"%.2Lf\"), ${values[$i]}" \
    "$(measure "BM_FormatDecimal/$i" '^FormatDecimal\[abi:cxx11\]\(')" \
    "$(measure "BM_snprintf/$i" '^snprintf$')" "goal <= 0.25"
done
echo "  CalculateBreakingLoad: $(measure BM_CalculateBreakingLoad '^CalculateBreakingLoad\[abi:cxx11\]\(') instructions per call"
