#!/usr/bin/env bash
# The window as its user meets it, measured from outside the program: each
# demo in a window under Xvfb (no GPU: OpenGL is Mesa's software rasteriser)
# at the default size, for 10 seconds, while it animates and while it rests.
# Prints the CPU of the program and of the X server, and the window updates
# per second as the X server's DAMAGE extension counts them, with their mean
# and 99th-percentile interval. Then the same animations with another process
# keeping one core busy, where what counts is that the program's loop keeps
# its rate: its loop frames against the frames the adapter displayed.
#
#   bench/window/window_bench.sh [BUILD_DIR]     (default: build)
#
# WINDOW_ARGS adds options to every run: WINDOW_ARGS=--inspect measures the
# same with the inspector open beside the picture.
#
# Needs xvfb and xdotool (scripts/install-deps.sh installs them with the test
# tools) and a build with bench/window/damage_count (libxdamage-dev).
set -euo pipefail
cd "$(dirname "$0")/../.."
build=${1:-build}
seconds=${SECONDS_MEASURED:-10}
for tool in Xvfb xdotool; do
    command -v "$tool" >/dev/null || { echo "window_bench: $tool is missing (apt-get install xvfb xdotool)" >&2; exit 1; }
done
[[ -x $build/bench/window/damage_count ]] || { echo "window_bench: build $build/bench/window/damage_count first (needs libxdamage-dev)" >&2; exit 1; }

work=$(mktemp -d)
display=:$((200 + RANDOM % 300))
Xvfb "$display" -screen 0 1920x1080x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
xvfb=$!
busy=
cleanup() {
    [[ -n $busy ]] && kill "$busy" 2>/dev/null
    kill "$xvfb" 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT
export DISPLAY=$display
for _ in $(seq 50); do xdotool getdisplaygeometry >/dev/null 2>&1 && break; sleep 0.1; done

ticks() { awk '{print $14 + $15}' "/proc/$1/stat"; }
hz=$(getconf CLK_TCK)

# measure LABEL PROGRAM KEYS: one run, one line of figures.
measure() {
    local label=$1 program=$2 keys=$3
    # shellcheck disable=SC2086
    "$build/$program/$program" --display window --stats ${WINDOW_ARGS:-} --keys "$keys" >/dev/null \
        2>"$work/stats" &
    local pid=$!
    local window
    window=$(xdotool search --all --sync --onlyvisible --pid "$pid" --name "^$program" 2>/dev/null |
        head -1)
    sleep 3  # start-up, the banner's key, the map drawn: then steady
    local p0 x0 p1 x1 updates
    p0=$(ticks "$pid"); x0=$(ticks "$xvfb")
    updates=$("$build/bench/window/damage_count" "$window" "$seconds")
    p1=$(ticks "$pid"); x1=$(ticks "$xvfb")
    # Escape ends the loop; at the banner it is the key that starts, so a
    # second one may be needed.
    for _ in 1 2 3; do
        kill -0 "$pid" 2>/dev/null || break
        xdotool key --window "$window" Escape 2>/dev/null || true
        sleep 1
    done
    wait "$pid" || true
    awk -v l="$label" -v p=$((p1 - p0)) -v x=$((x1 - x0)) -v hz="$hz" -v s="$seconds" -v u="$updates" \
        'BEGIN { printf "%-34s program %5.1f%%  X server %5.1f%%  total %5.1f%%  %s\n", l, 100*p/hz/s, 100*x/hz/s, 100*(p+x)/hz/s, u }'
    sed 's/^/    /' "$work/stats"
}

echo "== idle machine (OpenGL: $(glxinfo -B 2>/dev/null | sed -n 's/.*OpenGL renderer string: //p' || echo unknown))"
measure "warpfield flying" warpfield "x +30 up up up right right"
measure "tilepan gliding" tilepan "x +30 right right"
measure "warpfield banner" warpfield "+1"
measure "tilepan at rest" tilepan "x +30 space"

echo "== another process keeping one core busy"
sh -c 'while :; do :; done' &
busy=$!
measure "warpfield flying, core busy" warpfield "x +30 up up up right right"
measure "tilepan gliding, core busy" tilepan "x +30 right right"
