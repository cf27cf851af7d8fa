#!/usr/bin/env bash
# The ways a terminal run ends or pauses besides a key, in a tmux server of
# our own: the pane closed under the program, SIGQUIT, a stop (Ctrl+Z or
# SIGTSTP) and a continue, TERM unset or unknown; and Alt keys, which must
# not end it. Each must leave no core and give the terminal back as it was
# (main screen, cursor shown, the same stty settings).
# The cases come in groups side by side (tests/support/groups.sh), each with
# tmux servers and a work folder of its own.
# Usage: tmux_exits.sh PROGRAM
set -uo pipefail
if ! command -v tmux >/dev/null; then
    echo "tmux is not installed: run scripts/install-deps.sh" >&2
    exit 1
fi
program=$(realpath "$1")
name=$(basename "$program")
work=$(mktemp -d)
top=$work  # the script's folder: the hang-up groups' counts
runs=0
socket="exits-$name-$$-$runs"
tm() { tmux -L "$socket" -f /dev/null "$@"; }
source "$(dirname "$0")/../support/checks.sh"
source "$(dirname "$0")/../support/groups.sh"
cleanup() {
    tm kill-server 2>/dev/null
    stop_groups
    wait 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT


wait_for() {  # up to a minute: sanitizer builds are slow
    local i
    for ((i = 0; i < 600; i++)); do
        if "$@"; then
            return 0
        fi
        sleep 0.1
    done
    return 1
}

pane() { tm capture-pane -p -e -t exits; }
pane_has() { pane | grep -q -- "$1"; }
pane_joined_has() { tm capture-pane -p -J -t exits | grep -q -- "$1"; }  # across wrapped lines
pane_matches() { pane | grep -Eq -- "$1"; }
ended() { [[ -s $work/status ]]; }
status_is() { [[ $(cat "$work/status") == "$1" ]]; }
screen_is() { [[ $(tm display -p -t exits '#{alternate_on} #{cursor_flag}') == "$1" ]]; }
restored() { screen_is "0 1" && cmp -s "$work/stty.before" "$work/stty.after"; }
stopped_restored() {
    [[ -s $work/stty.stopped ]] && screen_is "0 1" &&
        cmp -s "$work/stty.before" "$work/stty.stopped"
}
# The picture: half blocks or coloured cells on the alternate screen.
picture_up() { screen_is "1 0" && pane_matches '▀|▄|█|[[;](38|48);'; }
running() { ! ended && picture_up; }

# Starts the program in a fresh 100x40 pane. MODE:
#   plain   the shell waits for the program, then keeps its status and stty;
#   jobs    job control on (as in an interactive shell): a stop returns to
#           the script, which keeps stty as it is then and waits for the
#           file 'go' before it brings the program back with fg;
#   hangup  the shell outlives the pane's end to keep the status.
# TERM is the terminal's name, or '-' for none at all. ARGS, when given, is
# shell text after --display terminal (more options, a redirection).
start() {  # start MODE TERM [ARGS]
    tm kill-server 2>/dev/null
    runs=$((runs + 1))
    socket="exits-$name-$BASHPID-$runs"
    rm -f "$work"/status "$work"/stty.* "$work"/pid "$work"/go
    local env_term="env TERM=\"\$1\""
    [[ $2 == - ]] && env_term="env -u TERM"
    {
        echo "trap : INT HUP"
        [[ $1 == jobs ]] && echo "set -m"
        echo "stty -g >'$work/stty.before'"
        echo "sh -c 'echo \$\$ >\"\$0\"; exec $env_term \"\$2\" --display terminal ${3:-}' '$work/pid' '$2' '$program'"
        if [[ $1 == jobs ]]; then
            echo "stty -g >'$work/stty.stopped'"
            echo "while [ ! -e '$work/go' ]; do sleep 0.1; done"
            echo "fg"
        fi
        echo "echo \$? >'$work/status.new'"
        [[ $1 != hangup ]] && echo "stty -g >'$work/stty.after'"
        echo "mv '$work/status.new' '$work/status'"
        [[ $1 != hangup ]] && echo "exec sleep 600"
    } >"$work/pane.sh"
    tm new-session -d -s exits -x 100 -y 40 "bash '$work/pane.sh'" \; set-option -g remain-on-exit on
}

to_picture() {
    wait_for pane_has "Any Key To Start" || return 1
    tm send-keys -t exits x
    wait_for picture_up
}

# The pane closed while the picture is up: the terminal hangs up, the
# program sees SIGHUP and the end of its input, in either order. Never a
# crash, never a plain 0: 129 each time. Two groups of ten runs; the script
# adds up what they saw.
hangups=20
hang_ups() {  # hang_ups FIRST: ten runs, numbered from FIRST
    local crashes=0 not_129=0
    for ((i = $1; i < $1 + hangups / 2; i++)); do
        start hangup screen-256color
        if ! to_picture; then
            echo "FAILED: hang-up run $i: no picture" >&2
            not_129=$((not_129 + 1))
            continue
        fi
        tm kill-pane -t exits
        if ! wait_for ended; then
            echo "FAILED: hang-up run $i: the program did not end" >&2
            not_129=$((not_129 + 1))
            continue
        fi
        s=$(cat "$work/status")
        case $s in
            129) ;;
            134 | 139 | 131 | 135 | 136) crashes=$((crashes + 1)) ;;
            *) not_129=$((not_129 + 1)) ;;
        esac
        [[ $s == 129 ]] || echo "hang-up run $i exited $s" >&2
    done
    echo "$crashes $not_129" >"$top/hang-ups-$1"
}
group_hang_ups_0() { hang_ups 0; }
group_hang_ups_10() { hang_ups $((hangups / 2)); }
hang_ups_seen() {
    local crashes=0 not_129=0 c n first
    for first in 0 $((hangups / 2)); do
        # A group that left no counts saw no run end as it should.
        read -r c n <"$top/hang-ups-$first" 2>/dev/null || { c=0 n=$((hangups / 2)); }
        crashes=$((crashes + c)) not_129=$((not_129 + n))
    done
    check "the pane closed $hangups times: no crash" test "$crashes" = 0
    check "the pane closed $hangups times: exit 129 each time" test "$not_129" = 0
}

group_signals() {
    start plain screen-256color
    check "a picture before SIGQUIT" to_picture
    kill -QUIT "$(cat "$work/pid")"
    check "SIGQUIT ends the run" wait_for ended
    check "SIGQUIT exits 131" status_is 131
    check "after SIGQUIT the terminal is restored" restored

    # A stop, at the picture and at the banner, by the key and by the signal:
    # the shell gets the terminal as it was while the program is stopped; after
    # fg the program has it again (raw keys: Escape needs no Enter).
    while read -r where how; do
        what="$how at the $where"
        start jobs screen-256color
        if [[ $where == picture ]]; then
            check "$what: a picture first" to_picture
        else
            check "$what: the banner first" wait_for pane_has "Any Key To Start"
        fi
        if [[ $how == Ctrl+Z ]]; then
            tm send-keys -t exits C-z
        else
            kill -TSTP "$(cat "$work/pid")"
        fi
        check "$what: restored while stopped" wait_for stopped_restored
        touch "$work/go"
        if [[ $where == picture ]]; then
            check "$what: the picture back after fg" wait_for picture_up
        else
            check "$what: a key after fg leads to the picture" to_picture
        fi
        tm send-keys -t exits Escape
        check "$what: Escape ends the run" wait_for ended
        check "$what: Escape exits 0" status_is 0
        check "$what: the terminal is restored" restored
        # The program's last text has no line end: the console ends on a fresh
        # line, so the shell's prompt starts on its own.
        check "$what: the console ends on a fresh line" \
            test "$(tm display-message -p -t exits '#{cursor_x}')" = 0
    done <<'CASES'
picture Ctrl+Z
picture SIGTSTP
banner Ctrl+Z
CASES
}

# No TERM at all, or one no database knows: a picture all the same, and
# the terminal back as it was.
group_terms_and_alt() {
    for term in - nonsense; do
        what="TERM ${term/#-/unset}"
        start plain "$term"
        check "$what: a picture" to_picture
        tm send-keys -t exits Escape
        check "$what: Escape ends the run" wait_for ended
        check "$what: Escape exits 0" status_is 0
        check "$what: the terminal is restored" restored
    done

    # Alt with a key at the picture (the terminal sends Escape and the key at
    # once): the PC's Alt code for the key, which the programs ignore, never an
    # Escape that would end the run. Nor is the run paused (Alt+P, which pauses,
    # is below): Escape still ends it.
    while read -r keys; do
        what="$keys at the picture"
        start plain screen-256color
        check "$what: a picture first" to_picture
        # shellcheck disable=SC2086 # each key name of the row a word of its own
        tm send-keys -t exits $keys
        sleep 2
        check "$what: the run keeps going" running
        tm send-keys -t exits Escape
        check "$what: Escape then ends the run" wait_for ended
        check "$what: Escape exits 0" status_is 0
        check "$what: the terminal is restored" restored
    done <<'CASES'
M-x
M-Enter M-1 M-Up
CASES
}

# The terminal's own keys at the picture, as in the window. F1 shows them on
# the last line and takes them away again; Alt+P pauses the whole machine,
# the last line says so, and a key typed meanwhile is not the program's (an
# Escape does not end the run); F12 saves the picture (at --output-scale's
# size, as every picture the run writes), says where on the last line for a
# moment, and on standard error once the terminal is given back; Alt+P resumes.
last_line() { tm capture-pane -p -t exits | tail -n 1; }
last_line_has() { last_line | grep -q -- "$1"; }
last_line_lacks() { ! last_line_has "$1"; }
group_host_keys() {
    mkdir -p "$work/shots"
    start plain screen-256color "--screenshot-dir '$work/shots' --output-scale 2"
    check "host keys: a picture first" to_picture
    tm send-keys -t exits F1
    check "F1 shows the terminal's keys on the last line" wait_for last_line_has "Alt+P pause"
    tm send-keys -t exits F1
    check "F1 again takes them away" wait_for last_line_lacks "Alt+P pause"
    tm send-keys -t exits M-p
    check "Alt+P pauses, and the last line says so" wait_for last_line_has "$name - paused (Alt+P resumes)"
    tm send-keys -t exits Escape
    sleep 2
    check "a key typed at the paused machine is not the program's" running
    tm send-keys -t exits F12
    check "F12 says where the picture was saved" wait_for last_line_has "screenshot saved as $work/shots/$name-0001.png"
    check "F12 saved a PNG at --output-scale 2's 640x480" \
        test "$(identify -format '%wx%h' "$work/shots/$name-0001.png" 2>/dev/null)" = 640x480
    check "the notice gives way to the pause again" wait_for last_line_has "paused (Alt+P resumes)"
    tm send-keys -t exits M-p
    check "Alt+P resumes" wait_for last_line_lacks "paused"
    tm send-keys -t exits Escape
    check "host keys: Escape then ends the run" wait_for ended
    check "host keys: Escape exits 0" status_is 0
    check "host keys: the terminal is restored" restored
    check "the screenshot's line follows on standard error" \
        pane_joined_has "$name: screenshot saved as $work/shots/$name-0001.png"
}

# A terminal that stops reading (its tmux server stopped: nobody reads the
# pty): SIGINT ends the run within a few seconds at most (it never waits on
# the terminal, not even for its last line on standard error), with the
# frames kept; once the terminal reads again it is given back as it was, and
# the last line follows.
group_stops_reading() {
    start plain screen-256color "--frames-dir \"$work/fd\""
    check "a terminal that stops reading: a picture first" to_picture
    server=$(tm display -p '#{pid}')
    kill -STOP "$server"
    sleep 3 # the pictures fill what the pty holds (tens of kilobytes)
    kill -INT "$(cat "$work/pid")"
    gone() { ! kill -0 "$(cat "$work/pid")" 2>/dev/null; }
    for ((i = 0; i < 30; i++)); do
        gone && break
        sleep 0.1
    done
    check "a terminal that stops reading: SIGINT ends the run at once" gone
    kill -CONT "$server"
    check "a terminal that stops reading: the run ended" wait_for ended
    check "a terminal that stops reading: exit 130" status_is 130
    check "a terminal that stops reading: the frames kept, none partial" \
        bash -c "compgen -G '$work/fd/*.png' >/dev/null && ! compgen -G '$work/fd/*.partial'"
    check "a terminal that stops reading: restored once it reads again" wait_for restored
    check "a terminal that stops reading: then the last line" wait_for pane_joined_has "stopped by SIGINT; kept"

    rm -rf "$work/fd"
}

# --pixels sixel forced on a terminal without sixel (tmux answers the device
# attributes itself, without 4): one line says so and what to use instead,
# and the picture is drawn in cells.
group_no_sixel() {
    start plain screen-256color "--pixels sixel"
    check "--pixels sixel without sixel: one line says so" \
        wait_for pane_joined_has "no sixel (attribute 4), so the picture is drawn in cells instead; use"
    check "--pixels sixel without sixel: a picture in cells" to_picture
    tm send-keys -t exits Escape
    check "--pixels sixel without sixel: Escape exits 0" wait_for ended
    check "--pixels sixel without sixel: exit 0" status_is 0
    check "--pixels sixel without sixel: the terminal is restored" restored
}

run_groups hang_ups_0 hang_ups_10 signals terms_and_alt host_keys stops_reading no_sixel
hang_ups_seen

# Standard input not the terminal: one line that names the fix.
"$program" --display terminal </dev/null >/dev/null 2>"$work/err"
status=$?
check "input not a terminal: exit 1 (got $status)" test "$status" = 1
check "input not a terminal: one line with the fix" \
    bash -c "[[ \$(wc -l <'$work/err') == 1 ]] && grep -q 'not the same terminal.*use --display window or --display none' '$work/err'"

checks_done "$name exits in tmux"
