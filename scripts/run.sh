#!/usr/bin/env bash
# Sets up a fresh Debian 12 machine, builds, and runs a demo:
#   scripts/run.sh                 warpfield
#   scripts/run.sh tilepan         the tile scroller
#   scripts/run.sh warpfield --help   (options go to the program)
# The first word, when it is not an option, names the program: one of the
# folders whose CMakeLists.txt calls add_vga_program. The program runs in the
# folder you call this from, so a relative --record, --screenshot or the
# screenshot key's files land there. The build is a release build of its own in
# build-run/, which leaves a by-hand build/ with its tests alone.
# On a fresh machine it says what it installs and builds, and shows the build's progress; on a
# built tree it starts the program at once and says nothing.
set -euo pipefail
repo=$(cd "$(dirname "$0")/.." && pwd)
build="$repo/build-run"

mapfile -t programs < <(cd "$repo" && grep -l 'add_vga_program(' -- */CMakeLists.txt */*/CMakeLists.txt 2>/dev/null |
    xargs -r -n1 dirname | xargs -r -n1 basename | sort)
if [[ ${#programs[@]} -eq 0 ]]; then
    programs=(tilepan warpfield)
fi

program=warpfield
if [[ $# -gt 0 && $1 != -* ]]; then
    program=$1
    shift
fi
known=0
for p in "${programs[@]}"; do
    [[ $p == "$program" ]] && known=1
done
if [[ $known == 0 ]]; then
    echo "run.sh: unknown program '$program': give one of ${programs[*]}, then its options (scripts/run.sh warpfield --help)" >&2
    exit 2
fi

# install-deps.sh is silent when everything is there and names what it installs otherwise.
"$repo/scripts/install-deps.sh"

if [[ ! -f "$build/build.ninja" ]]; then
    echo "run.sh: configuring a release build in build-run/" >&2
    cmake -S "$repo" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DVGA_TESTS=OFF -DVGA_BENCH=OFF >/dev/null
fi
if ! ninja -C "$build" -n "$program" | grep -q "^ninja: no work to do"; then
    echo "run.sh: building $program (the first build takes a minute or two)" >&2
    # Ninja's progress goes to the terminal; the program's output stays on standard output.
    ninja -C "$build" "$program" >&2
fi
binary=$(find "$build" -type f -name "$program" -perm -u+x -print -quit)
exec "$binary" "$@"
