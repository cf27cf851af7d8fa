#!/usr/bin/env bash
# Alt+P in Debian's xterm as it comes (xterm -ti vt340, eightBitInput on), under a virtual X
# server with no window manager: it pauses the run and resumes it, whether xterm sends Alt as
# the high bit (its default: the byte F0h in a C locale, U+00F0 as UTF-8 in a UTF-8 one) or as
# ESC (a user's metaSendsEscape); and the terminal's Alt modes are as the user had them once the
# run ends (asked with DECRQM, CSI ? 1036 $ p, before and after). The three ways are groups
# side by side (tests/support/groups.sh), each with an X server of its own.
# Usage: xterm_keys_test.sh PROGRAM
set -uo pipefail
program=$(realpath "$1")
name=$(basename "$program")
work=$(mktemp -d)
source "$(dirname "$0")/../support/checks.sh"
source "$(dirname "$0")/../support/groups.sh"
check_label=$name
export XDG_CONFIG_HOME=$work/config  # no user settings
unset WAYLAND_DISPLAY
xvfb=
xterm_pid=
cleanup() {
    [[ -n $xterm_pid ]] && kill "$xterm_pid" 2>/dev/null
    [[ -n $xvfb ]] && kill "$xvfb" 2>/dev/null
    stop_groups
    wait 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT

group_setup() {
    check_stderr=$work/err
    Xvfb -displayfd 3 -screen 0 1024x768x24 -noreset -nolisten tcp 3>"$work/display" 2>/dev/null &
    xvfb=$!
    for _ in $(seq 100); do [[ -s $work/display ]] && break; sleep 0.1; done
    export DISPLAY=:$(cat "$work/display")
}

# Run inside xterm: the Alt mode asked before and after the program, and its exit status.
inside=$work/inside.sh  # the script's own, for every group
cat >"$inside" <<'EOF'
#!/usr/bin/env bash
out=$1
shift
mode() {  # the reply to DECRQM for mode 1036: 1 set, 2 reset
    stty raw -echo
    printf '\033[?1036$p'
    IFS= read -r -t 5 -d y reply
    stty sane
    reply=${reply#*;}
    echo "${reply%\$}" >>"$out.modes"
}
mode
"$@" 2>"$out.err"
echo $? >"$out.status"
mode
EOF
chmod +x "$inside"

count() { find "$work/frames" -name '*.png' 2>/dev/null | wc -l; }
# Up to 15 s for the frames folder to stop growing for half a second: the run is paused.
settles() {
    local before after
    for _ in $(seq 30); do
        before=$(count)
        sleep 0.5
        after=$(count)
        ((before == after)) && return 0
    done
    return 1
}
grows() {  # up to 10 s for the frames folder to grow past $1
    for _ in $(seq 100); do
        (($(count) > $1)) && return 0
        sleep 0.1
    done
    return 1
}

# locale, metaSendsEscape: the three ways xterm sends Alt+P (F0h, C3h B0h, ESC p).
alt_p() {  # alt_p LANG METASENDSESCAPE
    local lang=$1 escape=$2
    case_name="LANG=$lang metaSendsEscape=$escape"
    rm -rf "$work/frames" "$work/r."*
    LANG=$lang LC_ALL= xterm -ti vt340 -xrm "XTerm*metaSendsEscape: $escape" \
        -geometry 100x40+0+0 -e "$inside" "$work/r" "$program" --display terminal \
        --clock real --keys x --frames-dir "$work/frames" 2>/dev/null &
    xterm_pid=$!
    cp /dev/null "$work/err"
    check "$case_name: the picture is up" grows 30
    # No window manager: the keyboard goes to the window under the pointer.
    xdotool mousemove 50 50
    xdotool key alt+p
    check "$case_name: Alt+P pauses the run" settles
    paused=$(count)
    sleep 1
    check "$case_name: and it stays paused" test "$(count)" = "$paused"
    xdotool key alt+p
    check "$case_name: Alt+P again resumes it" grows "$paused"
    xdotool key Escape
    for _ in $(seq 100); do [[ -s $work/r.status ]] && break; sleep 0.1; done
    cp "$work/r.err" "$work/err" 2>/dev/null
    check "$case_name: Escape exits 0" test "$(cat "$work/r.status" 2>/dev/null)" = 0
    wait "$xterm_pid" 2>/dev/null
    xterm_pid=
    want=$([[ $escape == true ]] && echo 1 || echo 2)
    check "$case_name: xterm's metaSendsEscape is as it was, before and after ($(paste -sd, "$work/r.modes" 2>/dev/null))" \
        test "$(paste -sd, "$work/r.modes" 2>/dev/null)" = "$want,$want"
}
group_c() { alt_p C false; }
group_utf8() { alt_p C.UTF-8 false; }
group_utf8_escape() { alt_p C.UTF-8 true; }
run_groups c utf8 utf8_escape

checks_done xterm_keys
