#!/usr/bin/env bash
# Sets up a fresh Debian 12 machine, builds, and runs a demo:
#   scripts/run.sh                 warpfield
#   scripts/run.sh tilepan         the tile scroller
#   scripts/run.sh warpfield --help   (options go to the program)
# On a fresh machine it says what it installs and builds, and shows the build's progress; on a
# built tree it starts the program at once and says nothing.
set -euo pipefail
cd "$(dirname "$0")/.."

program=warpfield
if [[ $# -gt 0 && $1 != -* ]]; then
    program=$1
    shift
fi

# install-deps.sh is silent when everything is there and names what it installs otherwise.
scripts/install-deps.sh

if [[ ! -f build/build.ninja ]]; then
    echo "run.sh: configuring a release build in build/" >&2
    cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release -DVGA_TESTS=OFF -DVGA_BENCH=OFF >/dev/null
fi
if ! ninja -C build -n "$program" | grep -q "^ninja: no work to do"; then
    echo "run.sh: building $program (the first build takes a minute or two)" >&2
    # Ninja's progress goes to the terminal; the program's output stays on standard output.
    ninja -C build "$program" >&2
fi
exec "build/$program/$program" "$@"
