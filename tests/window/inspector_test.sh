#!/usr/bin/env bash
# The inspector's window as its user meets it, under Xvfb: --inspect opens it
# beside the picture and it shows the machine; F2 in the picture closes it and
# opens it again; closing its window, or killing its X client, leaves the
# demo running; Escape in the
# picture still ends the run; and slow motion at 1/4 (F4 twice) gives a
# quarter of full speed's window updates, and the same frames.
#
# The cases come in groups side by side (tests/support/groups.sh), each on
# an X server of its own: a window of one group never takes another's keys.
#
# Usage: inspector_test.sh PROGRAM TOOLS_DIR
set -uo pipefail
program=$1
tools=$2
name=$(basename "$program")
work=$(mktemp -d)
export ASAN_OPTIONS=${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0
unset WAYLAND_DISPLAY SDL_VIDEODRIVER VGA_DEMOS_RENDERER
source "$(dirname "$0")/../support/checks.sh"
source "$(dirname "$0")/../support/groups.sh"
check_label="$name inspector"
pid= xvfb=
top=$work  # the script's folder: the groups' results the script compares

group_setup() {
        check_stderr=$work/err
        # Wide enough for the picture at --scale 2 and the inspector beside it.
        # -noreset: a desktop always has a client that stays (its window manager);
        # without one, the server resets as each run leaves it, and the next run,
        # started straight after, may connect during the reset and be refused.
        Xvfb -displayfd 3 -screen 0 3200x1200x24 -noreset -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
        xvfb=$!
        for _ in $(seq 100); do [[ -s $work/display ]] && break; sleep 0.1; done
        export DISPLAY=:$(cat "$work/display")
}
cleanup() {
    [[ -n $pid ]] && kill -9 "$pid" 2>/dev/null
    [[ -n $xvfb ]] && kill "$xvfb" 2>/dev/null
    stop_groups
    wait 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT

start() {  # start [ARGS...]: the program in a window at 2 x 320x240, in the background
    (cd "$work" && exec "$program" --display window --scale 2 "$@" >"$work/out" 2>"$work/err") &
    pid=$!
    window=$(timeout 90 xdotool search --all --sync --onlyvisible --pid "$pid" --name "^$name" \
        2>/dev/null | head -1)
    [[ -n $window ]] || echo "no window appeared for $name" >&2
}
inspector() {  # the inspector's window id, if it is open
    xdotool search --all --onlyvisible --pid "$pid" --name "VGA inspector" 2>/dev/null | head -1
}
wait_inspector() {  # wait_inspector open|closed: up to 10 s
    for _ in $(seq 100); do
        if [[ $1 == open ]]; then [[ -n $(inspector) ]] && return 0; else [[ -z $(inspector) ]] && return 0; fi
        sleep 0.1
    done
    return 1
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
# Typed through XTEST into the focused window. With --window, xdotool checks
# the focus again before each event and sends any event it then finds
# unfocused as a synthetic one; on a loaded machine a key's press was now and
# then lost that way (xev on the window saw only its release), and the
# program waited for an Escape that never came.
key() {
    timeout 5 xdotool windowfocus --sync "$window" 2>/dev/null
    xdotool key "$@"
}
colours() { [[ -n $1 ]] && import -window "$1" "$work/shot.png" && convert "$work/shot.png" -format %k info:; }

group_open_and_close() {
    start --inspect
    check "--inspect opens the inspector" wait_inspector open
    key x
    sleep 2
    drawn=$(colours "$(inspector)")
    check "the inspector shows the machine ($drawn colours drawn)" test "${drawn:-0}" -gt 30
    key F2
    check "F2 in the picture closes the inspector" wait_inspector closed
    key F2
    check "F2 in the picture opens it again" wait_inspector open
    "$tools/close_window" "$(inspector)"
    check "closing the inspector's window closes it" wait_inspector closed
    sleep 1
    check "closing the inspector's window leaves the demo running" kill -0 "$pid"
    # Killing the inspector's client (XKillClient, as a window manager's "kill"
    # does) ends the connection that made its window: that must be the
    # inspector's own, not the picture's.
    key F2
    check "F2 opens the inspector after its window was closed" wait_inspector open
    xdotool windowkill "$(inspector)"
    check "xdotool windowkill on the inspector closes the inspector" wait_inspector closed
    sleep 1
    check "xdotool windowkill on the inspector leaves the demo running" kill -0 "$pid"
    check "xdotool windowkill on the inspector loses no display" \
        bash -c "! grep -q 'lost the display' '$work/err'"
    key Escape
    finish
    check "Escape in the picture ends the run with status 0 (got $status)" test "$status" = 0
}

# Slow motion: the window's updates come a quarter as often at 1/4. Taken as
# the mean time between updates that --stats reports, which a slow start of
# the program (a cold cache) does not skew as a count in a fixed time would.
update_ms() {  # update_ms [KEYS...]: the mean ms between window updates, 4 s after the start key
    start --stats
    key x
    [[ $# -gt 0 ]] && key "$@"
    sleep 4
    "$tools/close_window" "$window"
    finish
    sed -n 's/.* present interval mean \([0-9]*\)\..*/\1/p' "$work/err"
}
group_slow_motion() {
    full=$(update_ms)
    quarter=$(update_ms F4 F4)
    check "slow motion 1/4: a quarter of the updates (every $quarter ms, at full speed $full ms)" \
        bash -c "(( $full > 0 && $quarter >= $full * 3 && $quarter <= $full * 6 ))"
}

# The same frames: the beam and the program slow together, so the demo's loop
# makes the frames it makes at full speed, each shown four times as long.
# Each run writes its displayed frames; the demo's own (320x240, not the
# banner, whose cursor blinks for as long as the start key takes) are
# compared with repeats collapsed, since a real-clock run on a busy machine
# may show a frame twice. Before its loop a demo draws flat out (tilepan's
# map), and how far it gets by each display end depends on the host's speed
# against the beam's, so those first frames may differ. One run's frames must
# therefore end in a stretch of the other's, in order, long enough to be the
# loop: counted back from its last frame.
frames() {  # frames DIR [KEYS...]: the demo's distinct frames, one signature a line
    local dir=$1
    shift
    start --frames-dir "$dir" --frames 160
    key x "$@"
    finish
    identify -format '%w %#\n' "$dir"/*.png | awk '$1 == 320 && $2 != last { print $2; last = $2 }'
}
shared_ending() {  # shared_ending SHORTER LONGER: the most frames SHORTER ends with, in a row of LONGER
    local -a a b
    mapfile -t a <"$1"
    mapfile -t b <"$2"
    local best=0 j n
    for ((j = ${#b[@]} - 1; j >= 0; j--)); do
        n=0
        while ((n < ${#a[@]} && n <= j)) && [[ ${a[${#a[@]} - 1 - n]} == "${b[j - n]}" ]]; do
            n=$((n + 1))
        done
        ((n > best)) && best=$n
    done
    echo "$best"
}
# The two runs are groups of their own, side by side; each leaves its
# signatures in the script's folder, and the script compares them.
group_frames_full() { frames "$work/full" >"$top/full.sums"; }
group_frames_slow() { frames "$work/slow" F4 F4 >"$top/slow.sums"; }
same_frames() {
    # Which run's loop got further depends on how many frames its banner and
    # drawing took: try each as the one that stopped first.
    shared=$(shared_ending "$top/slow.sums" "$top/full.sums")
    other=$(shared_ending "$top/full.sums" "$top/slow.sums")
    ((other > shared)) && shared=$other
    check "slow motion 1/4: the demo's loop makes the same frames as at full speed, in order ($shared in a row)" \
        test "$shared" -ge 60
}

# A watchpoint on the start address (CR0C, which both demos write each
# frame): the machine pauses at the write with the inspector open (--watch
# opens it), the strip marks the line in red; F3 goes on and it stops again;
# closing the picture's window ends the paused run.
title() { xdotool getwindowname "$window" 2>/dev/null; }
wait_paused() {  # up to 20 s
    for _ in $(seq 200); do
        [[ $(title) == *paused* ]] && return 0
        sleep 0.1
    done
    return 1
}
red_pixels() {  # the stop mark's red (#FF3030) in the inspector's window
    import -window "$(inspector)" "$work/stop.png" &&
        convert "$work/stop.png" -fill black +opaque '#FF3030' -fill white -opaque '#FF3030' \
            -format '%[fx:int(mean*w*h)]' info:
}
group_watchpoint() {
    start --watch CR0C
    check "--watch opens the inspector" wait_inspector open
    key x
    check "a watchpoint's write pauses the machine (title: $(title))" wait_paused
    sleep 1
    red=$(red_pixels)
    check "the inspector marks where it stopped in red ($red pixels)" test "${red:-0}" -gt 100
    key F3
    sleep 1
    check "F3 goes on and stops again (title: $(title))" wait_paused
    "$tools/close_window" "$window"
    finish
    check "closing the picture ends the paused run with status 0 (got $status)" test "$status" = 0
}

run_groups open_and_close slow_motion frames_full frames_slow watchpoint
same_frames
checks_done "$name inspector"
