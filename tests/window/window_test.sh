#!/usr/bin/env bash
# The window as its user meets it, on an X server of its own (Xvfb, no GPU):
# the window shows the banner as the adapter scans it out headless; a key starts; the picture captured from
# the X server is the frame the program shows (paused, then saved with the
# screenshot key); Escape exits 0; closing the window at the banner and during
# the loop exits 0, and so does the window destroyed by another client, with
# its outputs finished; a window made slow on purpose (50 ms more for every
# present) holds the program back not at all; and a lost display (the X
# server gone, or our connection killed) ends the run with nothing left
# half-written.
#
# Usage: window_test.sh PROGRAM TOOLS_DIR
set -uo pipefail
program=$1
tools=$2
name=$(basename "$program")
work=$(mktemp -d)
# System libraries (Mesa, SDL, Xlib) keep memory to the end, which a leak
# check under AddressSanitizer would call ours.
export ASAN_OPTIONS=${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0
unset WAYLAND_DISPLAY SDL_VIDEODRIVER VGA_DEMOS_RENDERER
source "$(dirname "$0")/../support/checks.sh"
check_label=$name
check_stderr=$work/err
pid=

start_x_server() {
    rm -f "$work/display"
    Xvfb -displayfd 3 -screen 0 1600x1200x24 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
    xvfb=$!
    for _ in $(seq 100); do [[ -s $work/display ]] && break; sleep 0.1; done
    export DISPLAY=:$(cat "$work/display")
}
start_x_server
cleanup() {
    [[ -n $pid ]] && kill -9 "$pid" 2>/dev/null
    kill "$xvfb" 2>/dev/null
    wait 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT


start() {  # start [ARGS...]: the program in a window, in the background
    (cd "$work" && exec "$program" --display window "$@" >"$work/out" 2>"$work/err") &
    pid=$!
    # A sanitizer build on a busy machine can take a while to map its window.
    window=$(timeout 90 xdotool search --sync --onlyvisible --pid "$pid" 2>/dev/null | head -1)
    [[ -n $window ]] || echo "no window appeared for $name" >&2
}

finish() {  # waits up to 10 s for the program to end; sets status
    for _ in $(seq 100); do
        kill -0 "$pid" 2>/dev/null || break
        sleep 0.1
    done
    if kill -0 "$pid" 2>/dev/null; then
        kill -9 "$pid"
        wait "$pid" 2>/dev/null
        status=hung
    else
        wait "$pid"
        status=$?
    fi
    pid=
}

wait_for() {  # wait_for FILE TEXT: up to 10 s for TEXT to appear in FILE
    for _ in $(seq 100); do
        grep -q "$2" "$1" 2>/dev/null && return 0
        sleep 0.1
    done
    return 1
}

key() { xdotool key --window "$window" "$@"; }
title() { xdotool getwindowname "$window"; }

# The banner, a key, the picture, Escape. At 5 x 320x240 every dot of the
# 720x400 text screen is at least two window pixels wide and tall, so the
# centre of each is clear of the scaler's blended seams.
start --scale 5
wait_for "$work/out" "Any Key"
sleep 0.5  # the window thread draws what was printed
import -window "$window" "$work/banner.png"
# The same screen headless: the fourth text frame, with the cursor on. The
# window's cursor blinks, so its cell may differ.
"$program" --display none --keys '+4 esc' --frames-dir "$work/banner-frames" >/dev/null 2>&1
check "the window shows the banner as the adapter scans it out" \
    "$tools/capture_matches" "$work/banner.png" "$work/banner-frames/000004.png" 9 16 1
key x
sleep 1.5
check "the title shows the refresh rate" bash -c "[[ '$(title)' == '$name - '*' Hz - '*' fps' ]]"
key Pause
sleep 0.5
check "the title says paused" bash -c "[[ '$(title)' == *paused* ]]"
key F12
check "the screenshot key says where it saved" wait_for "$work/err" "screenshot saved as ./$name-0001.png"
sleep 0.3
import -window "$window" "$work/capture.png"
check "the window shows the frame the program shows" \
    "$tools/capture_matches" "$work/capture.png" "$work/$name-0001.png" 8 8 0
key Pause
sleep 0.3
key Escape
finish
check "Escape exits 0 (got $status)" test "$status" = 0

# Closing the window, at the banner and in the loop.
start
wait_for "$work/out" "Any Key"
"$tools/close_window" "$window"
finish
check "closing the window at the banner exits 0 (got $status)" test "$status" = 0

start
wait_for "$work/out" "Any Key"
key x
sleep 1
"$tools/close_window" "$window"
finish
check "closing the window in the loop exits 0 (got $status)" test "$status" = 0

# Destroyed from outside (xdotool windowclose destroys the window, with no
# WM_DELETE_WINDOW first): the run ends as a closed window does, exit 0 with
# the recording and the frames finished, never running on windowless.
start --record "$work/closed.gif" --frames-dir "$work/closed-frames"
wait_for "$work/out" "Any Key"
key x
sleep 1
xdotool windowclose "$window"
finish
check "the window destroyed from outside exits 0 (got $status)" test "$status" = 0
check "the window destroyed from outside: the recording is finished" \
    bash -c "[[ \$(head -c 6 '$work/closed.gif') == GIF89a ]] && ! compgen -G '$work/closed.gif.*'"
check "the window destroyed from outside: the frames are kept, none partial" \
    bash -c "compgen -G '$work/closed-frames/*.png' >/dev/null && ! compgen -G '$work/closed-frames/*.partial'"

# A slow window: every present takes 50 ms more, so most frames are dropped,
# yet the program's loop sees every retrace and Escape still works.
VGA_DEMOS_TEST_PRESENT_DELAY_MS=50 start --stats
wait_for "$work/out" "Any Key"
key x
sleep 3
key Escape
finish
check "a slow window: Escape exits 0 (got $status)" test "$status" = 0
stats=$(grep "loop frames" "$work/err")
read -r loops displayed presented < <(sed -E 's/.*: ([0-9]+) loop frames, ([0-9]+) displayed, ([0-9]+) presented.*/\1 \2 \3/' <<<"$stats")
echo "slow window: $stats"
# A window that held the program back would leave it a third of the frames or
# none; a loaded machine (tests side by side, a sanitizer build) can cost it some.
check "a slow window: the loop keeps the emulated rate" test $((loops * 100)) -ge $((displayed * 60))
check "a slow window: most frames are dropped, not queued" test $((presented * 2)) -lt "$displayed"

# The display goes away mid-run, ten times, while a recording and a frames
# folder are written: the X server killed, or (every third round) our
# connection to it killed by another client. Each time one line, exit 1
# within a second, and nothing left: not a frame, not a partial file (the
# clean-up is the program's thread's alone, so no frame write races it).
for round in $(seq 10); do
    rm -rf "$work/lost-frames"
    start --record "$work/lost.gif" --frames-dir "$work/lost-frames"
    wait_for "$work/out" "Any Key"
    key x
    sleep 0.5
    if ((round % 3 == 0)); then
        xdotool windowkill "$window"
        killed_at=$(date +%s%N)
    else
        # From the moment the server is gone (it may take a while to shut down).
        kill "$xvfb"
        wait "$xvfb" 2>/dev/null
        killed_at=$(date +%s%N)
    fi
    while kill -0 "$pid" 2>/dev/null && (($(date +%s%N) - killed_at < 10000000000)); do
        sleep 0.02
    done
    took_ms=$((($(date +%s%N) - killed_at) / 1000000))
    finish
    check "lost display $round: exit 1 (got $status)" test "$status" = 1
    check "lost display $round: ended within a second (took $took_ms ms)" test "$took_ms" -lt 1000
    check "lost display $round: one line that says so" \
        test "$(grep -c 'lost the display' "$work/err")" = 1 -a "$(wc -l <"$work/err")" = 1
    check "lost display $round: no file left behind" \
        bash -c "! compgen -G '$work/lost.gif*' >/dev/null && ! test -e '$work/lost-frames'"
    if ((round < 10 && round % 3 != 0)); then
        start_x_server
    fi
done

checks_done
