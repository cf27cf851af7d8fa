#!/usr/bin/env bash
# Two builds' windows measured in turn, A B A B ..., as window_bench.sh
# measures one (from outside: the CPU of the program and of the X server over
# 10 seconds of animation, after 3 of start-up, under Xvfb at the default
# size): pairing keeps the comparison fair on a machine whose load drifts.
# Prints every run and, per demo and build, the median total and the median
# ratio A/B of the pairs.
#
#   bench/window/window_pairs.sh BUILD_A BUILD_B [ROUNDS]     (default 3 rounds)
#
# Needs xvfb and xdotool (scripts/install-deps.sh installs them with the test tools).
set -euo pipefail
a=$(realpath "${1:?usage: window_pairs.sh BUILD_A BUILD_B [ROUNDS]}")
b=$(realpath "${2:?usage: window_pairs.sh BUILD_A BUILD_B [ROUNDS]}")
rounds=${3:-3}
seconds=${SECONDS_MEASURED:-10}
for tool in Xvfb xdotool; do
    command -v "$tool" >/dev/null || { echo "window_pairs: $tool is missing (apt-get install xvfb xdotool)" >&2; exit 1; }
done

work=$(mktemp -d)
display=:$((200 + RANDOM % 300))
Xvfb "$display" -screen 0 1920x1080x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
xvfb=$!
trap 'kill "$xvfb" 2>/dev/null; rm -rf "$work"' EXIT
export DISPLAY=$display
for _ in $(seq 50); do xdotool getdisplaygeometry >/dev/null 2>&1 && break; sleep 0.1; done

ticks() { awk '{print $14 + $15}' "/proc/$1/stat"; }
hz=$(getconf CLK_TCK)

# run BUILD PROGRAM KEYS: prints "program% xserver% total%".
run() {
    local build=$1 program=$2 keys=$3
    "$build/$program/$program" --display window --keys "$keys" >/dev/null 2>/dev/null &
    local pid=$!
    local window
    window=$(xdotool search --all --sync --onlyvisible --pid "$pid" --name "^$program" 2>/dev/null | head -1)
    sleep 3
    local p0 x0 p1 x1
    p0=$(ticks "$pid"); x0=$(ticks "$xvfb")
    sleep "$seconds"
    p1=$(ticks "$pid"); x1=$(ticks "$xvfb")
    for _ in 1 2 3; do
        kill -0 "$pid" 2>/dev/null || break
        xdotool key --window "$window" Escape 2>/dev/null || true
        sleep 1
    done
    wait "$pid" || true
    awk -v p=$((p1 - p0)) -v x=$((x1 - x0)) -v hz="$hz" -v s="$seconds" \
        'BEGIN { printf "%.1f %.1f %.1f\n", 100*p/hz/s, 100*x/hz/s, 100*(p+x)/hz/s }'
}

median() { sort -n | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

for demo in "warpfield|x +30 up up up right right" "tilepan|x +30 right right"; do
    program=${demo%%|*}
    keys=${demo#*|}
    : >"$work/a" && : >"$work/b" && : >"$work/ratio"
    for ((r = 1; r <= rounds; r++)); do
        read -r ap ax at < <(run "$a" "$program" "$keys")
        read -r bp bx bt < <(run "$b" "$program" "$keys")
        printf '%-10s round %d  A program %5.1f%% X %5.1f%% total %5.1f%%   B program %5.1f%% X %5.1f%% total %5.1f%%   load %s\n' \
            "$program" "$r" "$ap" "$ax" "$at" "$bp" "$bx" "$bt" "$(cut -d' ' -f1 /proc/loadavg)"
        echo "$at" >>"$work/a"
        echo "$bt" >>"$work/b"
        awk -v x="$at" -v y="$bt" 'BEGIN { if (y > 0) printf "%.3f\n", x / y }' >>"$work/ratio"
    done
    printf '%-10s median total: A %s%%  B %s%%  A/B %s\n' "$program" "$(median <"$work/a")" \
        "$(median <"$work/b")" "$(median <"$work/ratio")"
done
