#!/usr/bin/env bash
# The inspector as a learner meets it on the two common screens, 1280x1024
# and 1920x1080, without a window manager and with one (openbox): the picture
# and the inspector side by side, neither over the other nor off the screen;
# and hovering works: the pointer moved over video memory, a register and
# the beam strip brings up a tooltip, found in a screenshot.
#
# The pointer is moved as a user moves it, in motion events (xdotool's
# mousemove, then a step aside): SDL takes the hover from them. The
# inspector redraws at once for its user's motion; the machine is paused
# first, so that nothing but the tooltip changes the picture.
#
# The four screens are four groups (tests/support/groups.sh), each on an X
# server of its own: the two without a window manager side by side, then the
# two with one.
#
# Usage: inspector_view_test.sh PROGRAM
set -uo pipefail
program=$1
name=$(basename "$program")
work=$(mktemp -d)
export ASAN_OPTIONS=${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0
unset WAYLAND_DISPLAY SDL_VIDEODRIVER VGA_DEMOS_RENDERER
source "$(dirname "$0")/../support/checks.sh"
source "$(dirname "$0")/../support/groups.sh"
check_label="$name inspector view"
pid= xvfb= wm=

cleanup() {
    [[ -n $pid ]] && kill -9 "$pid" 2>/dev/null
    [[ -n $wm ]] && kill "$wm" 2>/dev/null
    [[ -n $xvfb ]] && kill "$xvfb" 2>/dev/null
    stop_groups
    wait 2>/dev/null
}
trap 'cleanup; rm -rf "$work"' EXIT
group_setup() { check_stderr=$work/err; }

server() {  # server WxH [wm]: a fresh X server, with openbox when asked
    cleanup
    pid= wm=
    rm -f "$work/display"
    Xvfb -displayfd 3 -screen 0 "${1}x24" -noreset -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
    xvfb=$!
    for _ in $(seq 100); do [[ -s $work/display ]] && break; sleep 0.1; done
    export DISPLAY=:$(cat "$work/display")
    if [[ ${2:-} == wm ]]; then
        openbox --sm-disable >"$work/wm.log" 2>&1 &
        wm=$!
        # Up to 10 s for it to take the screen: the windows opened before
        # that would be placed as if there were none.
        for _ in $(seq 100); do
            xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q window && break
            sleep 0.1
        done
    fi
}
# The client area of a window on the screen: x y w h (xwininfo's; xdotool's
# position counts a window manager's frame twice).
geometry() {
    xwininfo -id "$1" 2>/dev/null | awk -F: '/Absolute upper-left X/{x=$2} /Absolute upper-left Y/{y=$2}
        /^ *Width/{w=$2} /^ *Height/{h=$2} END{print x+0, y+0, w+0, h+0}'
}
picture_window() {  # the picture's window: the program's visible window that is not the inspector
    local w
    for w in $(xdotool search --all --onlyvisible --pid "$pid" --name "^$name" 2>/dev/null); do
        [[ $(xdotool getwindowname "$w") == "VGA inspector" ]] || { echo "$w"; return; }
    done
}
apart_and_on_screen() {  # apart_and_on_screen "x y w h" "x y w h" SW SH
    local -a a b
    read -ra a <<<"$1"
    read -ra b <<<"$2"
    ((${#a[@]} == 4 && ${#b[@]} == 4)) || return 1
    for r in "${a[*]}" "${b[*]}"; do
        read -r x y w h <<<"$r"
        ((x >= 0 && y >= 0 && x + w <= $3 && y + h <= $4)) || return 1
    done
    # Apart: one wholly left of, right of, above or below the other.
    ((a[0] + a[2] <= b[0] || b[0] + b[2] <= a[0] || a[1] + a[3] <= b[1] || b[1] + b[3] <= a[1]))
}
# Pixels of the tooltip's own background (ImGui's popup colour, opaque:
# 20,20,20), which no panel uses.
tooltip_pixels() {
    import -window root "$work/shot.png" 2>/dev/null
    convert "$work/shot.png" -fill black +opaque "rgb(20,20,20)" -fill white -opaque "rgb(20,20,20)" \
        -format "%[fx:int(mean*w*h)]" info:
}
point() {  # point X Y: the pointer moved there in motion events, and the inspector's redraw awaited
    xdotool mousemove "$1" "$2"
    sleep 0.2
    xdotool mousemove_relative 2 1
    sleep 1
}
# Typed through XTEST into the focused picture: xdotool's --window checks the
# focus again before each event and, on a loaded machine, now and then loses a
# key's press that way (window_test.sh).
key() {
    timeout 5 xdotool windowfocus --sync "$window" 2>/dev/null
    xdotool key "$@"
}
hover_shows_tooltip() {  # hover_shows_tooltip X Y: more tooltip pixels there than with the pointer away
    point "$away_x" "$away_y"
    local before after
    before=$(tooltip_pixels)
    point "$1" "$2"
    after=$(tooltip_pixels)
    echo "tooltip pixels at $1,$2: $after (away: $before)" >>"$work/hover.log"
    ((after > before + 2000))
}

run_on() {  # run_on WxH [wm]
    local size=$1 sw=${1%x*} sh=${1#*x}
    server "$@"
    local where="$size${2:+ with a window manager}"
    (cd "$work" && exec "$program" --display window --inspect >"$work/out" 2>"$work/err") &
    pid=$!
    inspector=$(timeout 60 xdotool search --all --sync --onlyvisible --pid "$pid" --name "VGA inspector" 2>/dev/null | head -1)
    window=$(picture_window)
    check "$where: the picture and the inspector open" test -n "$window" -a -n "$inspector"
    key x
    sleep 2
    key Pause
    sleep 1
    local pg ig
    pg=$(geometry "$window")
    ig=$(geometry "$inspector")
    check "$where: the picture ($pg) and the inspector ($ig) side by side on the screen" \
        apart_and_on_screen "$pg" "$ig" "$sw" "$sh"
    read -r ix iy iw ih <<<"$ig"
    # Away: over the picture. The memory view is the inspector's top left
    # panel, the strip spans it below the top row, the registers under it.
    read -r px py _ _ <<<"$pg"
    away_x=$((px + 20)) away_y=$((py + 20))
    # The top row is as tall as the memory rows shown (half the height, 500
    # at the least) and its title; the strip's panel is 176 high below it
    # (host/inspector/inspector_view.cpp).
    local rows=$((ih / 2 - 24 > 500 ? ih / 2 - 24 : 500))
    local top=$((rows + 42))  # then the strip (176) and the time controls (52)
    check "$where: hovering video memory shows a tooltip" hover_shows_tooltip $((ix + 100)) $((iy + 200))
    check "$where: hovering the beam strip shows a tooltip" hover_shows_tooltip $((ix + iw / 2)) $((iy + top + 50))
    check "$where: hovering a register shows a tooltip" hover_shows_tooltip $((ix + 40)) $((iy + top + 176 + 52 + 50))
    # Resumed first: a key typed at a paused machine is not the program's.
    key Pause
    for _ in $(seq 100); do [[ $(xdotool getwindowname "$window") == *paused* ]] || break; sleep 0.1; done
    key Escape
    for _ in $(seq 100); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
    kill -0 "$pid" 2>/dev/null && kill -9 "$pid"
    wait "$pid" 2>/dev/null
    pid=
}

hover_log() { [[ -s $work/hover.log ]] && cat "$work/hover.log"; }
group_1280x1024() { run_on 1280x1024; hover_log; }
group_1920x1080() { run_on 1920x1080; hover_log; }
group_1280x1024_wm() { run_on 1280x1024 wm; hover_log; }
group_1920x1080_wm() { run_on 1920x1080 wm; hover_log; }
run_groups 1280x1024 1920x1080
if command -v openbox >/dev/null; then
    # After the others, not beside them: under load, openbox now and then frames the
    # inspector's window after the program has placed it, and the frame's offset is then
    # counted twice (the inspector 20 pixels lower, off a 1280x1024 screen). Four starts at
    # once, with the suite's other tests starting too, made that far more frequent.
    run_groups 1280x1024_wm 1920x1080_wm
else
    echo "openbox is not installed (scripts/install-deps.sh WITH_TEST_TOOLS=1): no run with a window manager" >&2
    failed=$((failed + 1))
fi
checks_done "$name inspector view"
