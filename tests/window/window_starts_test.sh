#!/usr/bin/env bash
# The window opens on every start, back to back, on an X server with no other
# client (no window manager) while another core is kept busy: the program
# picks its display by what is there (no --display), as a user starts it, and
# each start must show its frames and exit 0. An X server whose last client
# leaves resets itself, and refuses a client that connects meanwhile: a
# display connection opened and closed before the window's own one lost that
# race in about one start of three here.
#
# Usage: window_starts_test.sh PROGRAM [STARTS]
set -uo pipefail
program=$1
starts=${2:-100}
name=$(basename "$program")
work=$(mktemp -d)
export ASAN_OPTIONS=${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0
unset WAYLAND_DISPLAY SDL_VIDEODRIVER VGA_DEMOS_RENDERER
export XDG_CONFIG_HOME=$work/config
source "$(dirname "$0")/../support/checks.sh"
check_label=$name

busy=
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
xvfb=$!
cleanup() {
    [[ -n $busy ]] && kill "$busy" 2>/dev/null
    kill "$xvfb" 2>/dev/null
    wait 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT
for _ in $(seq 100); do [[ -s $work/display ]] && break; sleep 0.1; done
export DISPLAY=:$(cat "$work/display")

# Another core busy all along, as on a loaded machine.
yes >/dev/null &
busy=$!

opened=0
for i in $(seq "$starts"); do
    # Standard input and output are no terminal: without a window the run
    # fails, it never falls back to drawing in one.
    "$program" --keys 'x +5' --frames 3 --clock virtual --renderer software --stats \
        </dev/null >/dev/null \
        2>"$work/err"
    status=$?
    if ((status == 0)) && grep -q ' 3 displayed' "$work/err"; then
        opened=$((opened + 1))
    else
        echo "start $i: exit $status: $(head -c 300 "$work/err")" >&2
    fi
done
check "all $starts starts open the window and show their frames ($opened did)" \
    test "$opened" = "$starts"
checks_done
