#!/usr/bin/env bash
# A program in a terminal as a user meets it, in a tmux server of our own:
# the banner, a key, a coloured picture, then Escape, Ctrl+C or SIGTERM, and
# the terminal as it was (main screen, cursor shown, the same stty settings).
# Usage: tmux_e2e.sh PROGRAM
set -uo pipefail
if ! command -v tmux >/dev/null; then
    echo "tmux is not installed: run scripts/install-deps.sh" >&2
    exit 1
fi
program=$(realpath "$1")
name=$(basename "$program")
work=$(mktemp -d)
# A server of our own for each run: a new server on the socket of one that
# is still shutting down may find it gone under its feet.
runs=0
socket="e2e-$name-$$-$runs"
tm() { tmux -L "$socket" -f /dev/null "$@"; }
trap 'tm kill-server 2>/dev/null; rm -rf "$work"' EXIT
source "$(dirname "$0")/../support/checks.sh"


# Waits (up to a minute: sanitizer builds are slow) until a command succeeds.
wait_for() {
    local i
    for ((i = 0; i < 600; i++)); do
        if "$@"; then
            return 0
        fi
        sleep 0.1
    done
    return 1
}

pane() { tm capture-pane -p -e -t e2e; }
pane_has() { pane | grep -q -- "$1"; }
pane_matches() { pane | grep -Eq -- "$1"; }
ended() { [[ -s $work/status ]]; }
restored() {
    [[ $(tm display -p -t e2e '#{alternate_on} #{cursor_flag}') == "0 1" ]] &&
        cmp -s "$work/stty.before" "$work/stty.after"
}

# Starts the program in a fresh 100x40 pane with this TERM; the pane keeps
# its shell's stty settings from before and after, the exit status and the
# program's process id.
start() {  # start TERM
    tm kill-server 2>/dev/null
    runs=$((runs + 1))
    socket="e2e-$name-$$-$runs"
    rm -f "$work"/status "$work"/stty.* "$work"/pid
    # Ctrl+C reaches the pane's shell as well as the program: the shell
    # carries on (a trap, unlike an ignored signal, is not inherited).
    cat >"$work/pane.sh" <<SCRIPT
trap : INT
stty -g >'$work/stty.before'
sh -c 'echo \$\$ >"\$0"; exec env TERM="\$1" "\$2" --display terminal' '$work/pid' '$1' '$program'
echo \$? >'$work/status.new'
stty -g >'$work/stty.after'
mv '$work/status.new' '$work/status'
exec sleep 600
SCRIPT
    tm new-session -d -s e2e -x 100 -y 40 "bash '$work/pane.sh'" \; set-option -g remain-on-exit on

}

# Banner, key, picture: true when the picture holds colour codes matching $1.
to_picture() {  # to_picture COLOUR_PATTERN
    wait_for pane_has "Any Key To Start" || return 1
    tm send-keys -t e2e x
    wait_for pane_matches "$1"
}

# screen-256color has 256 colours, and chafa's database knows tmux takes
# 24-bit colour as well: a colour besides black through 38;5 / 48;5 or 38;2 / 48;2.
indexed='5;([1-9][0-9]|1[0-9]{2}|2[0-9]{2})'
direct='2;([1-9][0-9]*;[0-9]+;[0-9]+|[0-9]+;[1-9][0-9]*;[0-9]+|[0-9]+;[0-9]+;[1-9][0-9]*)'
coloured="[[;](38|48);($indexed|$direct)[;m]"
start screen-256color
check "banner, key, then a coloured picture" to_picture "$coloured"
tm send-keys -t e2e Escape
check "Escape ends the run" wait_for ended
check "Escape exits 0" test "$(cat "$work/status")" = 0
check "after Escape the terminal is restored" restored

start screen-256color
check "a picture before Ctrl+C" to_picture "$coloured"
tm send-keys -t e2e C-c
check "Ctrl+C ends the run" wait_for ended
check "Ctrl+C exits 130" test "$(cat "$work/status")" = 130
check "after Ctrl+C the terminal is restored" restored

start screen-256color
check "a picture before SIGTERM" to_picture "$coloured"
kill -TERM "$(cat "$work/pid")"
check "SIGTERM ends the run" wait_for ended
check "SIGTERM exits 143" test "$(cat "$work/status")" = 143
check "after SIGTERM the terminal is restored" restored

# The Linux console: 16 colours through 30-37, 90-97 and their backgrounds
# (something besides black: the stars' greys, the map's colours), and
# nothing of 256 or 24-bit colour.
no_deep_colour() { ! pane | grep -Eq '[[;][34]8;[25];'; }
start linux
check "TERM=linux gives a picture in 16 colours" to_picture '[[;](3[1-7]|9[0-7]|4[1-7]|10[0-7])[;m]'
check "TERM=linux uses no 256 or 24-bit colour codes" no_deep_colour
tm send-keys -t e2e Escape
check "TERM=linux: Escape ends the run" wait_for ended
check "TERM=linux: Escape exits 0" test "$(cat "$work/status")" = 0
check "TERM=linux: the terminal is restored" restored

checks_done "$name in tmux"
