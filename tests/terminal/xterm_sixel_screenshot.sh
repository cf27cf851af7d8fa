#!/usr/bin/env bash
# A program in Debian's xterm as a VT340 (sixel graphics, 256 colour
# registers) under a virtual X server: waits until the picture is on screen,
# saves a screenshot of the xterm window, then ends the program with SIGTERM.
# The terminal host finds sixel support by itself (its device attributes).
# Usage: xterm_sixel_screenshot.sh PROGRAM OUT.png [OPTION...]
set -euo pipefail
program=$(realpath "$1")
out=$2
shift 2
for tool in Xvfb xterm import convert; do
    command -v "$tool" >/dev/null || {
        echo "$tool is not installed: run scripts/install-deps.sh" >&2
        exit 1
    }
done
work=$(mktemp -d)
xvfb_pid=
cleanup() {
    [[ -s $work/pid ]] && kill -TERM "$(cat "$work/pid")" 2>/dev/null || true
    [[ -n $xvfb_pid ]] && kill "$xvfb_pid" 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT

# Xvfb picks a free display and says which.
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$work/display" 2>/dev/null &
xvfb_pid=$!
for _ in $(seq 100); do [[ -s $work/display ]] && break; sleep 0.1; done
export DISPLAY=":$(cat "$work/display")"

xterm -ti vt340 -xrm 'XTerm*numColorRegisters: 256' -xrm 'XTerm*decGraphicsID: vt340' \
    -fa 'DejaVu Sans Mono' -fs 9 -geometry 100x40+0+0 -bg black -fg grey \
    -e sh -c 'pid_file=$0 program=$1; shift; echo $$ >"$pid_file"
              exec "$program" --display terminal --keys x "$@" 2>"$pid_file.err"' \
    "$work/pid" "$program" "$@" &
xterm_pid=$!

# The picture is up once the screen holds some light (stars on black are little).
for _ in $(seq 300); do
    sleep 0.2
    import -window root "$work/shot.png" 2>/dev/null || continue
    lit=$(convert "$work/shot.png" -colorspace gray -format '%[fx:mean]' info: 2>/dev/null || echo 0)
    if awk -v lit="$lit" 'BEGIN { exit !(lit > 0.0002) }'; then
        break
    fi
done
sleep 1  # a few more frames, so the stars have spread
window=$(xwininfo -root -tree | awk '/"xterm"/ {print $1; exit}')
import -window "${window:-root}" "$out"
kill -TERM "$(cat "$work/pid")" 2>/dev/null || true
wait "$xterm_pid" || true
echo "saved $out: $(convert "$out" -format '%wx%h, %k colours' info:)"
