#!/usr/bin/env bash
# The browser build: every program (the two demos and the three examples)
# compiled to WebAssembly with Debian's emscripten, in one module, and the
# page that runs them, in one folder that any static web
# server can serve.
#
#   scripts/web.sh            build, then serve the site on http://127.0.0.1:8000/
#   scripts/web.sh build      build only; the site is build-web/site/
#   scripts/web.sh serve      serve what was built
#
# WEB_BUILD_DIR (default build-web) is the build folder, PORT (default 8000)
# the port. The native tools the build runs, and the programs' icons (the
# page's favicons, cut from their frames as packaging does), are built first in
# WEB_BUILD_DIR/tools.
set -euo pipefail

cd "$(dirname "$0")/.."
root=$PWD
build=${WEB_BUILD_DIR:-build-web}
port=${PORT:-8000}
what=${1:-all}

case "$what" in
    all | build | serve) ;;
    -h | --help)
        sed -n '2,14p' "$0" | sed 's/^# \{0,1\}//'
        exit 0
        ;;
    *)
        echo "web.sh: unknown command '$what': use 'build', 'serve' or nothing (build and serve)" >&2
        exit 2
        ;;
esac

if [[ $what != serve ]]; then
    WITH_WEB=1 scripts/install-deps.sh
    # Debian's emcc runs its JavaScript tools with node and finds acorn through
    # NODE_PATH, which a node other than Debian's does not set.
    export NODE_PATH=/usr/share/nodejs${NODE_PATH:+:$NODE_PATH}

    launcher=()
    if command -v ccache >/dev/null; then
        launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
    fi
    cmake -S . -B "$build/tools" -G Ninja -DCMAKE_BUILD_TYPE=Release "${launcher[@]}" \
        -DVGA_WINDOW=OFF -DVGA_TERMINAL=OFF -DVGA_TESTS=OFF -DVGA_BENCH=OFF >/dev/null
    programs=(warpfield tilepan latchcopy splitscroll rasterbars)
    ninja -C "$build/tools" -j2 vga_font pack_tiles "${programs[@]/%/_system_files}"

    # Optimised for size: the site is downloaded, and the programs' work per
    # frame is small beside the browser's drawing.
    if [[ ! -f $build/build.ninja ]]; then
        emcmake cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=MinSizeRel \
            -DVGA_HOST_TOOLS="$root/$build/tools" >/dev/null
    fi
    ninja -C "$build" -j2 site
    size=$(du -cb "$build"/site | tail -1 | cut -f1)
    echo "web.sh: the site is $build/site/ ($((size / 1024)) KiB): copy the folder to any static web server"
fi

if [[ $what != build ]]; then
    if [[ ! -f $build/site/index.html ]]; then
        echo "web.sh: nothing built in $build/site: run scripts/web.sh build first" >&2
        exit 1
    fi
    echo "web.sh: serving $build/site on http://127.0.0.1:$port/ (Ctrl+C stops)"
    exec python3 -m http.server "$port" --bind 127.0.0.1 --directory "$build/site"
fi
