#!/usr/bin/env bash
# The adapter fuzzer for a set time: builds it (clang, ASan + UBSan, as CI
# does), runs one process on a copy of the seed corpus with the dictionary and
# inputs of up to 16 KiB from the start, then reports the adapter operations
# it played (the fuzzer's own count, printed at exit), operations a second,
# the longest input, crashes and sanitizer reports.
#
#   bench/fuzz/fuzz_bench.sh SECONDS [BUILD_DIR]     (default: build-fuzz)
#
# SEED=N picks libFuzzer's seed (default 1). KEEP=DIR keeps the corpus, the
# log and any crashing input in DIR instead of a temporary folder.
# Exit status: 0 when the run ended by its time with no crash and no report.
set -euo pipefail
cd "$(dirname "$0")/../.."
seconds=${1:?usage: bench/fuzz/fuzz_bench.sh SECONDS [BUILD_DIR]}
build=${2:-build-fuzz}
[[ $seconds =~ ^[1-9][0-9]*$ ]] || { echo "fuzz_bench: SECONDS must be a whole number of seconds, not '$seconds'" >&2; exit 2; }

cmake -S . -B "$build" -G Ninja -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_C_COMPILER=clang \
    -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVGA_FUZZ=ON -DVGA_TESTS=OFF -DVGA_BENCH=OFF \
    -DVGA_WINDOW=OFF -DVGA_TERMINAL=OFF >/dev/null
ninja -C "$build" adapter_fuzz >/dev/null

if [[ -n ${KEEP:-} ]]; then
    work=$KEEP
    mkdir -p "$work"
else
    work=$(mktemp -d)
    trap 'rm -rf "$work"' EXIT
fi
mkdir -p "$work/corpus" "$work/artifacts"
cp fuzz/corpus/* "$work/corpus"/
command=("$build/fuzz/adapter_fuzz" -max_total_time="$seconds" -max_len=16384 -len_control=0
    -dict=fuzz/adapter.dict -seed="${SEED:-1}" -artifact_prefix="$work/artifacts/"
    "$work/corpus")
echo "fuzz_bench: ${command[*]}"
start=$(date +%s.%N)
status=0
"${command[@]}" >"$work/log" 2>&1 || status=$?
end=$(date +%s.%N)

totals=$(grep '^adapter_fuzz: ' "$work/log" | tail -1 || true)
reports=$(grep -cE '^==[0-9]+==ERROR|runtime error:' "$work/log" || true)
crashes=$(find "$work/artifacts" -type f | wc -l)
largest=$(find "$work/corpus" -type f -printf '%s\n' | sort -n | tail -1)
summary=$(grep -E '^#[0-9]+\s+DONE' "$work/log" | tail -1 || true)
awk -v totals="$totals" -v start="$start" -v end="$end" -v largest="$largest" '
function group(n,   s) {
    s = sprintf("%.0f", n)
    while (s ~ /[0-9][0-9][0-9][0-9]/) sub(/[0-9][0-9][0-9]($|,)/, ",&", s)
    return s
}
BEGIN {
    split(totals, w, " ")
    ops = w[2]; inputs = w[6]; bytes = w[10]; longest_ops = w[12]
    secs = end - start
    if (ops == "") { print "fuzz_bench: the fuzzer printed no totals (it did not end by its time)"; exit }
    printf "fuzz_bench: %s adapter operations in %.0f s: %s a second, in %s inputs\n", \
        group(ops), secs, group(ops / secs), group(inputs)
    printf "fuzz_bench: longest input %s bytes (%s operations); largest corpus entry %s bytes\n", \
        group(bytes), group(longest_ops), group(largest)
}'
[[ -n $summary ]] && echo "fuzz_bench: libFuzzer: $summary"
echo "fuzz_bench: crashes $crashes, sanitizer reports $reports, exit status $status"
if ((crashes > 0 || reports > 0 || status != 0)); then
    echo "fuzz_bench: see the log and inputs in ${KEEP:-a folder kept with KEEP=DIR}" >&2
    grep -m1 -A12 -E '^==[0-9]+==ERROR|runtime error:' "$work/log" >&2 || true
    exit 1
fi
