#!/bin/bash
# Instructions on the hot paths, counted with callgrind: what compares two
# builds fairly on a busy machine, where times can't (docs/performance.md,
# "Instructions on the hot paths").
#
#   bench/core/count_instructions.sh BUILD_DIR
#
# BUILD_DIR: a Release build (link-time optimisation on, as shipped) with -g,
# holding bench/core/adapter_bench, warpfield and tilepan:
#   cmake -S . -B build-cg -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_CXX_FLAGS=-g -DVGA_TESTS=OFF
#   ninja -C build-cg adapter_bench warpfield tilepan
# Each figure is the difference of two runs over the difference of their
# counts, so set-up and start-up cancel out.
set -euo pipefail
build=${1:?usage: $0 BUILD_DIR}
command -v valgrind >/dev/null || {
    echo "count_instructions: valgrind is not installed (apt-get install valgrind)" >&2
    exit 1
}
for f in "$build/bench/core/adapter_bench" "$build/warpfield/warpfield" "$build/tilepan/tilepan"; do
    [[ -x $f ]] || {
        echo "count_instructions: $f is missing: build adapter_bench, warpfield and tilepan in $build" >&2
        exit 1
    }
done

collected() {
    valgrind --tool=callgrind --callgrind-out-file=/dev/null "$@" 2>&1 >/dev/null |
        sed -n 's/.*Collected : //p'
}
# A benchmark registered with ->Iterations(n1) and ->Iterations(n2).
per_call() {
    local name=$1 n1=$2 n2=$3 a b
    a=$(collected --toggle-collect="*$name*" "$build/bench/core/adapter_bench" \
        --benchmark_filter="^$name/iterations:$n1\$")
    b=$(collected --toggle-collect="*$name*" "$build/bench/core/adapter_bench" \
        --benchmark_filter="^$name/iterations:$n2\$")
    echo "$name: $(((b - a) / (n2 - n1))) instructions a call"
}
# A headless run of 2,000 frames more than another.
per_frame() {
    local program=$1 a b
    a=$(collected "$build/$program/$program" --display none --keys x --frames 2000)
    b=$(collected "$build/$program/$program" --display none --keys x --frames 4000)
    echo "$program --display none: $(((b - a) / 2000)) instructions a frame"
}

per_call BM_PutPixelThroughPorts 100000 200000
per_call BM_ScanOut320x240Planar 200 400
per_call BM_ScanOut320x240SplitAndPanned 200 400
per_call BM_ScanOut720x400Text 20 40
per_frame warpfield
per_frame tilepan
