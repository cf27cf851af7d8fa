#!/usr/bin/env bash
# Sets up a fresh Debian 12 machine, builds, and runs a demo:
#   scripts/run.sh                 warpfield
#   scripts/run.sh tilepan         the tile scroller
#   scripts/run.sh warpfield --help   (options go to the program)
set -euo pipefail
cd "$(dirname "$0")/.."

program=warpfield
if [[ $# -gt 0 && $1 != -* ]]; then
    program=$1
    shift
fi

scripts/install-deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release -DVGA_TESTS=OFF -DVGA_BENCH=OFF >/dev/null
ninja -C build "$program" >/dev/null
exec "build/$program/$program" "$@"
