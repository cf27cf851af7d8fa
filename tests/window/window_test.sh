#!/usr/bin/env bash
# The window as its user meets it, on an X server of its own (Xvfb, no GPU):
# the window shows the banner as the adapter scans it out headless; a key starts; the picture captured from
# the X server is the frame the program shows (paused, then saved with the
# screenshot key), with the window's messages and its key help (F1) over the
# picture and never in the screenshot; the recording keys leave videos that
# play, however the run ends; the settings file's scale sets the window's size
# and the command line's wins; Escape exits 0; closing the window at the banner and during
# the loop exits 0, and so does the window destroyed by another client, with
# its outputs finished; a window made slow on purpose (50 ms more for every
# present) holds the program back not at all; and a lost display (the X
# server gone, or our connection killed) ends the run with nothing left
# half-written.
#
# The cases come in groups that share nothing, each with an X server, a
# settings folder and a work folder of its own (tests/support/groups.sh), and
# groups run side by side: three rounds of them, so that the cases that time
# themselves (the slow window, the lost display, Escape) never run beside the
# CPU-heavy slow recording or the windows drawn large, and it runs alone.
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
# A settings folder of the test's own: the user's settings never change a run here.
export XDG_CONFIG_HOME=$work/config
source "$(dirname "$0")/../support/checks.sh"
source "$(dirname "$0")/../support/groups.sh"
check_label=$name
pid= xvfb=

start_x_server() {
    rm -f "$work/display"
    # -noreset: a desktop always has a client that stays (its window manager);
    # without one, the server resets as each run leaves it, and the next run,
    # started straight after, may connect during the reset and be refused.
    Xvfb -displayfd 3 -screen 0 1600x1200x24 -noreset -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
    xvfb=$!
    for _ in $(seq 100); do [[ -s $work/display ]] && break; sleep 0.1; done
    export DISPLAY=:$(cat "$work/display")
}
group_setup() {  # each group's own settings folder and X server
        export XDG_CONFIG_HOME=$work/config
        check_stderr=$work/err
        start_x_server
}
cleanup() {
    [[ -n $pid ]] && kill -9 "$pid" 2>/dev/null
    [[ -n $xvfb ]] && kill "$xvfb" 2>/dev/null
    stop_groups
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

# Typed through XTEST into the focused window. With --window, xdotool checks
# the focus again before each event and sends any event it then finds
# unfocused as a synthetic one; on a loaded machine a key's press was now and
# then lost that way (xev on the window saw only its release), and the
# program waited for an Escape that never came.
key() {
    timeout 5 xdotool windowfocus --sync "$window" 2>/dev/null
    xdotool key "$@"
}
title() { xdotool getwindowname "$window"; }
title_is() { [[ $(title) == $1 ]]; }
wait_title() {  # wait_title PATTERN: up to 10 s for the title to match PATTERN
    for _ in $(seq 100); do
        title_is "$1" && return 0
        sleep 0.1
    done
    return 1
}

# Paused: the screenshot key, the message over the picture and the key help,
# as the renderer in use draws them.
messages_and_help() {  # messages_and_help RENDERER SHOT: SHOT is the screenshot's name
    local renderer=$1 shot=$2
    key F12
    check "$renderer: the screenshot key says where it saved" \
        wait_for "$work/err" "screenshot saved as ./$shot"
    sleep 0.3
    import -window "$window" "$work/capture.png"
    # The message (the screenshot saved, or paused) is drawn over the bottom
    # of the picture, by the window alone: the screenshot of that moment is
    # the frame without it, and the capture is that frame everywhere else.
    local shot_w shot_h
    shot_w=$(identify -format %w "$work/$shot")
    shot_h=$(identify -format %h "$work/$shot")
    local message_band=(0 $((shot_h * 85 / 100)) "$shot_w" $((shot_h - shot_h * 85 / 100)))
    check "$renderer: the window shows the frame the program shows, a message over its bottom alone" \
        "$tools/capture_matches" "$work/capture.png" "$work/$shot" 8 8 0 "${message_band[@]}"
    # F1 puts the keys over the middle of the picture (the top fifth stays
    # the picture), and F1 again takes them away.
    key F1
    sleep 0.5
    import -window "$window" "$work/help.png"
    check "$renderer: F1 shows the keys over the picture" \
        "$tools/capture_matches" "$work/help.png" "$work/$shot" 8 8 0 \
        0 $((shot_h / 5)) "$shot_w" $((shot_h - shot_h / 5))
    key F1
    sleep 0.5
    import -window "$window" "$work/no-help.png"
    check "$renderer: F1 again gives the picture back" \
        "$tools/capture_matches" "$work/no-help.png" "$work/$shot" 8 8 0 "${message_band[@]}"
}

# The banner, a key, the picture, Escape. At 5 x 320x240 every dot of the
# 720x400 text screen is at least two window pixels wide and tall, so the
# centre of each is clear of the scaler's blended seams.
group_software() {
    start --scale 5 --renderer software
    wait_for "$work/out" "Any Key"
    sleep 0.5  # the window thread draws what was printed
    import -window "$window" "$work/banner.png"
    # The same screen headless: the fourth text frame, with the cursor on. The
    # window's cursor blinks, so its cell may differ.
    "$program" --display none --keys '+4 esc' --frames-dir "$work/banner-frames" >/dev/null 2>&1
    check "the window shows the banner as the adapter scans it out" \
        "$tools/capture_matches" "$work/banner.png" "$work/banner-frames/000004.png" 9 16 1
    key x
    wait_title "$name - * Hz - * fps"
    check "the title shows the refresh rate (got $(title))" title_is "$name - * Hz - * fps"
    key Pause
    wait_title "*paused*"
    check "the title says paused (got $(title))" title_is "*paused*"
    messages_and_help software "$name-0001.png"
    key Pause
    wait_title "$name - * Hz - * fps"
    key Escape
    finish
    check "Escape exits 0 (got $status)" test "$status" = 0
}

# The same drawn by the GPU renderer (Mesa's software OpenGL here).
group_gpu() {
    start --scale 5 --renderer gpu
    wait_for "$work/out" "Any Key"
    key x
    sleep 1
    key Pause
    wait_title "*paused*"
    messages_and_help gpu "$name-0001.png"
    key Pause
    wait_title "$name - * Hz - * fps"
    key Escape
    finish
    check "gpu: Escape exits 0 (got $status)" test "$status" = 0
}

# Full screen with no window manager (this X server has none): the window
# itself becomes the screen, the picture as large as fits and centred in it,
# and leaving full screen gives the window back its place and size, the
# picture whole in it again. Entered with F11, and from the start with
# --fullscreen, through each renderer. At 3 x 320x240 every VGA pixel is at
# least three window pixels wide and tall, so its centre is clear of the
# scaler's blended seams.
place() { xdotool getwindowgeometry "$window" | awk '/Position/ {p = $2} /Geometry/ {g = $2} END {print p " " g}'; }
screen_size() { xdpyinfo | awk '/dimensions:/ {print $2; exit}'; }
full_screen() {  # full_screen RENDERER
    local renderer=$1 screen_size
    screen_size=$(screen_size)
    for how in F11 --fullscreen; do
        case_name="$renderer, $how"
        rm -rf "$work/fs"
        mkdir "$work/fs"
        if [[ $how == F11 ]]; then
            start --scale 3 --renderer "$renderer" --screenshot-dir "$work/fs"
        else
            start --scale 3 --renderer "$renderer" --screenshot-dir "$work/fs" --fullscreen
        fi
        wait_for "$work/out" "Any Key"
        key x
        sleep 1
        key Pause
        wait_title "*paused*"
        key F12
        wait_for "$work/err" "screenshot saved as $work/fs/$name-0001.png"
        shot=$work/fs/$name-0001.png
        shot_h=$(identify -format %h "$shot")
        band=(0 $((shot_h * 85 / 100)) "$(identify -format %w "$shot")" $((shot_h - shot_h * 85 / 100)))
        if [[ $how == F11 ]]; then
            windowed=$(place)
            key F11
            sleep 1
        fi
        check "$case_name: full screen is the whole screen, $screen_size (got $(place))" \
            test "$(place)" = "0,0 $screen_size"
        import -window root "$work/full.png"
        check "$case_name: the picture fills the screen, centred, not offset or clipped" \
            "$tools/capture_matches" "$work/full.png" "$shot" 8 8 0 "${band[@]}"
        key F11
        sleep 1
        if [[ $how == --fullscreen ]]; then  # where the window opens: centred
            windowed="$(((${screen_size%x*} - 960) / 2)),$(((${screen_size#*x} - 720) / 2)) 960x720"
        fi
        check "$case_name: leaving full screen gives the 960x720 window back where it was (got $(place))" \
            bash -c "[[ '$(place)' == *' 960x720' && '$(place)' == '$windowed' ]]"
        import -window "$window" "$work/back.png"
        check "$case_name: and the picture whole in it" \
            "$tools/capture_matches" "$work/back.png" "$shot" 8 8 0 "${band[@]}"
        # Resumed before Escape: a key typed at a paused machine is not the program's.
        key Pause
        for _ in $(seq 100); do [[ $(title) == *paused* ]] || break; sleep 0.1; done
        key Escape
        finish
        check "$case_name: Escape exits 0 (got $status)" test "$status" = 0
    done
}
group_full_screen_software() { full_screen software; }
group_full_screen_gpu() { full_screen gpu; }

# The recording keys: Ctrl+Alt+F5 and Shift+F12 start and stop a video at
# the next free number in the screenshot folder, past a link there, which is
# left alone. The end of the run, and a signal, finish a recording still
# going. The X server's default keymap keeps Ctrl+Alt+F5 for switching
# consoles; as a user's keymap may, the one xdotool types with is made to
# leave it to the window, once xdotool's keyboard is the one in use.
plays() {  # plays FILE: an H.264 video with frames in it
    local frames
    frames=$(ffprobe -v error -count_frames -select_streams v:0 \
        -show_entries stream=codec_name,nb_read_frames -of csv=p=0 "$1" 2>/dev/null)
    [[ $frames == h264,* && ${frames#h264,} -gt 0 ]]
}
group_recording_keys() {
    mkdir "$work/shots"
    ln -s "$work/victim.mp4" "$work/shots/$name-0001.mp4"
    start --scale 1 --screenshot-dir "$work/shots"
    wait_for "$work/out" "Any Key"
    key x
    setxkbmap -option srvrkeys:none
    sleep 0.5
    key ctrl+alt+F5
    check "Ctrl+Alt+F5 starts a recording past the link" \
        wait_for "$work/err" "recording to $work/shots/$name-0002.mp4"
    sleep 1.5
    key ctrl+alt+F5
    check "Ctrl+Alt+F5 again saves it" wait_for "$work/err" "recording saved as $work/shots/$name-0002.mp4 ("
    check "the video plays" plays "$work/shots/$name-0002.mp4"
    # Its pixels' shape, as --record writes it: 5:6 for 320x200, square for 320x240.
    shape=$(ffprobe -v error -select_streams v:0 -show_entries stream=sample_aspect_ratio,display_aspect_ratio \
        -of csv=p=0 "$work/shots/$name-0002.mp4" 2>/dev/null)
    want_shape=$([[ $name == tilepan ]] && echo 5:6,4:3 || echo 1:1,4:3)
    check "the video keeps the picture's shape, $want_shape (got $shape)" test "$shape" = "$want_shape"
    key shift+F12
    check "Shift+F12 starts the next" wait_for "$work/err" "recording to $work/shots/$name-0003.mp4"
    sleep 1.5
    key Escape
    finish
    check "Escape during a recording exits 0 (got $status)" test "$status" = 0
    check "the end of the run saves the recording" \
        grep -q "recording saved as $work/shots/$name-0003.mp4 (" "$work/err"
    check "that video plays" plays "$work/shots/$name-0003.mp4"
    check "the link is left as it was, and nothing written through it" \
        bash -c "test -L '$work/shots/$name-0001.mp4' && ! test -e '$work/victim.mp4'"
    start --scale 1 --screenshot-dir "$work/shots"
    wait_for "$work/out" "Any Key"
    # At the banner there is no picture of the demo to record: nothing is left.
    key shift+F12
    sleep 0.5
    key shift+F12
    check "a recording of the banner alone is not written" \
        wait_for "$work/err" "so $work/shots/$name-0004.mp4 was not written"
    check "and leaves no file" test ! -e "$work/shots/$name-0004.mp4"
    key x
    sleep 0.5
    key shift+F12
    wait_for "$work/err" "recording to $work/shots/$name-0004.mp4"
    sleep 1.5
    kill -TERM "$pid"
    finish
    check "a signal during a recording keeps it (got $status)" test "$status" = $((128 + 15))
    check "that video plays too" plays "$work/shots/$name-0004.mp4"
    check "no partial file is left in the screenshot folder" \
        bash -c "! compgen -G '$work/shots/.*partial' >/dev/null"
    # Killed mid-way (no chance to finish), a key's recording leaves nothing at
    # its number: it is written under its hidden name until it is finished.
    start --scale 1 --screenshot-dir "$work/shots"
    wait_for "$work/out" "Any Key"
    key x
    sleep 0.5
    key shift+F12
    wait_for "$work/err" "recording to $work/shots/$name-0005.mp4"
    sleep 1
    kill -KILL "$pid"
    finish
    check "a recording killed mid-way leaves nothing at its number" test ! -e "$work/shots/$name-0005.mp4"
    rm -f "$work/shots/".*partial
}

# The settings file's scale gives the window's size, and the command line's wins.
group_settings_and_closing() {
    mkdir -p "$work/config/warpfield-tilepan"
    echo "scale = 2" >"$work/config/warpfield-tilepan/settings"
    geometry() { xdotool getwindowgeometry "$window" | sed -n 's/.*Geometry: //p'; }
    start
    check "the settings file's scale = 2 gives a 640x480 window (got $(geometry))" test "$(geometry)" = 640x480
    kill "$pid"
    finish
    start --scale 1
    check "the command line's --scale 1 wins (got $(geometry))" test "$(geometry)" = 320x240
    kill "$pid"
    finish
    rm "$work/config/warpfield-tilepan/settings"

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
}

# A slow window: every present takes 50 ms more, so most frames are dropped,
# yet the program's loop sees every retrace and Escape still works.
group_slow_window() {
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
}

# The display goes away mid-run, ten times, while a recording and a frames
# folder are written: the X server killed, or (every third round) our
# connection to it killed by another client. Each time exit 1 at once, one
# line that says so and one naming what was kept: the recording finished, the
# frames whole, no partial file. In the first three rounds a
# recording started with the key is going too: it is finished and named.
# Within two seconds (eight under a sanitizer): finishing a GIF, a frames
# folder and a video takes some hundreds of milliseconds of a machine busy
# with other tests; what this catches is a run that goes on without its
# window, or waits for a display that is gone. The rounds are in two groups
# of five, each on an X server of its own.
lost_limit_ms=${VGA_SANITIZED:+8000}
lost_limit_ms=${lost_limit_ms:-2000}
lost_display() {  # lost_display FIRST LAST: those rounds
    mkdir -p "$work/shots"
    for round in $(seq "$1" "$2"); do
        rm -rf "$work/lost-frames"
        start --record "$work/lost.gif" --frames-dir "$work/lost-frames" --screenshot-dir "$work/shots"
        wait_for "$work/out" "Any Key"
        key x
        sleep 0.5
        key_video=
        if ((round <= 3)); then
            key shift+F12
            wait_for "$work/err" "recording to "
            key_video=$(sed -n 's/.*recording to \(.*\.mp4\) (.*/\1/p' "$work/err")
            sleep 0.5
        fi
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
        check "lost display $round: ended within $lost_limit_ms ms (took $took_ms ms)" \
            test "$took_ms" -lt "$lost_limit_ms"
        check "lost display $round: one line that says so" \
            test "$(grep -c 'lost the display' "$work/err")" = 1
        check "lost display $round: one line naming what was kept" \
            grep -q "kept $work/lost.gif ([0-9]* frames), $work/lost-frames/ ([0-9]* frames)" "$work/err"
        check "lost display $round: the recording is finished, the frames whole" \
            bash -c "identify '$work/lost.gif' '$work/lost-frames/'*.png >/dev/null 2>&1"
        check "lost display $round: no partial file" \
            bash -c "! compgen -G '$work/.lost.gif*' >/dev/null && ! compgen -G '$work/lost-frames/.*' >/dev/null"
        if [[ -n $key_video ]]; then
            check "lost display $round: the key's recording is named among what was kept" \
                grep -q "kept .*$key_video ([0-9]* frames)" "$work/err"
            check "lost display $round: the key's recording plays" plays "$key_video"
            check "lost display $round: no partial file in the screenshot folder" \
                bash -c "! compgen -G '$work/shots/.*partial' >/dev/null"
        elif ((round <= 3)); then
            check "lost display $round: the recording key started a video" false
        fi
        if ((round < $2 && round % 3 != 0)); then
            start_x_server
        fi
        rm -f "$work/lost.gif"
    done
}
group_lost_display_1() { lost_display 1 5; }
group_lost_display_6() { lost_display 6 10; }

# stats_of FILE: "loops displayed" from a --stats line.
stats_of() { sed -nE 's/.*: ([0-9]+) loop frames, ([0-9]+) displayed.*/\1 \2/p' "$1"; }
# How long the run takes to end from now (after Escape): sets took_ms and status.
time_the_end() {
    local since
    since=$(date +%s%N)
    while kill -0 "$pid" 2>/dev/null && (($(date +%s%N) - since < 20000000000)); do sleep 0.02; done
    took_ms=$((($(date +%s%N) - since) / 1000000))
    finish
}
# A sanitizer build scales each picture eight times over far more slowly.
escape_limit_ms=${VGA_SANITIZED:+4000}
escape_limit_ms=${escape_limit_ms:-1000}

# An output slower than the machine: mkv at --output-scale 8 (2560x1920
# FFV1, a few frames a second). The beam waits for it: Escape ends the run
# within a second, and the video holds every frame displayed, one loop
# frame for each.
group_slow_recording() {
    start --scale 1 --record "$work/big.mkv" --output-scale 8 --stats
    wait_for "$work/out" "Any Key"
    key x
    sleep 8  # past the encoder's start: FFV1 at 2560x1920 takes seconds to set up
    key Escape
    time_the_end
    check "a slow recording: exit 0 (got $status)" test "$status" = 0
    read -r loops displayed < <(stats_of "$work/err")
    # Within a second; on a machine so busy that four of the recording's frames
    # take longer (their mean interval, from --stats: the frames handed over when
    # Escape is read, and the one it ends on), within those four.
    pace_ms=$(sed -nE 's/.*present interval mean ([0-9]+)\.[0-9]+ ms.*/\1/p' "$work/err")
    limit_ms=$((4 * ${pace_ms:-0} > escape_limit_ms ? 4 * ${pace_ms:-0} : escape_limit_ms))
    check "a slow recording: Escape ends the run within $limit_ms ms (took $took_ms ms)" \
        test "$took_ms" -lt "$limit_ms"
    video_frames=$(ffprobe -v error -count_frames -select_streams v:0 -show_entries stream=nb_read_frames \
        -of csv=p=0 "$work/big.mkv" 2>/dev/null)
    echo "slow recording: $loops loop frames, $displayed displayed, $video_frames in the video, Escape took $took_ms ms"
    check "a slow recording: the video holds every displayed frame ($video_frames of $displayed)" \
        test "${video_frames:-0}" = "${displayed:-none}"
    check "a slow recording: a loop frame for each displayed frame ($loops, $displayed)" \
        test $((${loops:-0} + 4)) -ge "${displayed:-0}"
    rm -f "$work/big.mkv"
}

# Speed changed while paused: to 1/2 and back to full speed after 1/16. The
# beam resumes where it stopped at the speed chosen: no frames skipped, no
# stall, and Escape ends the run at once.
group_speed_while_paused() {
    start --scale 1 --stats
    wait_for "$work/out" "Any Key"
    key x
    sleep 1
    key Pause
    sleep 1
    key F4
    sleep 0.3
    key Pause
    sleep 1
    key Pause
    key F4 F4 F4
    sleep 0.3
    key Pause
    sleep 1
    key Pause
    sleep 1
    key F4
    sleep 0.3
    key Pause
    sleep 1
    key Escape
    time_the_end
    check "speed changed while paused: Escape ends the run within ${escape_limit_ms} ms (took $took_ms ms)" \
        test "$took_ms" -lt "$escape_limit_ms"
    read -r loops displayed < <(stats_of "$work/err")
    check "speed changed while paused: loop and displayed frames one for one ($loops, $displayed)" \
        test $((${loops:-0} + 4)) -ge "${displayed:-0}" -a "${loops:-0}" -le $((${displayed:-0} + 1))
}

# Full screen as a desktop gives it: a window manager (openbox) that does
# EWMH's full screen is asked for it, by F11 and by --fullscreen, and leaving
# it gives the window back. The window manager stays to the group's end.
group_window_manager() {
    if command -v openbox >/dev/null; then
        local screen_size
        screen_size=$(screen_size)
        openbox >/dev/null 2>&1 &
        wm=$!
        for _ in $(seq 50); do xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q window && break; sleep 0.1; done
        size() { xdotool getwindowgeometry "$window" | awk '/Geometry/ {print $2}'; }
        for how in F11 --fullscreen; do
            if [[ $how == F11 ]]; then
                start --scale 2
            else
                start --scale 2 --fullscreen
            fi
            wait_for "$work/out" "Any Key"
            xdotool windowactivate --sync "$window" 2>/dev/null
            key x
            sleep 0.5
            [[ $how == F11 ]] && key F11
            sleep 1
            check "a window manager, $how: full screen is $screen_size (got $(size))" test "$(size)" = "$screen_size"
            key F11
            sleep 1
            check "a window manager, $how: then a 640x480 window again (got $(size))" test "$(size)" = 640x480
            key Escape
            finish
            check "a window manager, $how: Escape exits 0 (got $status)" test "$status" = 0
        done
        kill "$wm"
        wait "$wm" 2>/dev/null
    else
        echo "no openbox: full screen with a window manager is not tested (WITH_TEST_TOOLS=1 scripts/install-deps.sh)"
    fi
}

# The rounds: the slow recording (FFV1 at 2560x1920, CPU-bound) on its own,
# as the time it gives Escape is short; then the windows drawn large and full
# screen; then the cases that time themselves, with far more margin than
# that (the slow window, the lost display, Escape after speed changes),
# beside the recording keys' small videos.
run_groups slow_recording
run_groups software gpu full_screen_software full_screen_gpu window_manager settings_and_closing
run_groups slow_window lost_display_1 lost_display_6 speed_while_paused recording_keys

checks_done
