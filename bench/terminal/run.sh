#!/usr/bin/env bash
# The terminal host's figures: each program for SECONDS (default 10) after
# its key, at 80x24 and 180x64,
#  - in a pseudo-terminal whose reader takes all output at once (terminal_rate):
#    pictures a second (synchronised updates begun), bytes a second, CPU;
#  - in tmux 3.3, whose own parsing sets the pace: the pictures a second it
#    took (the program's --stats: 1000 / the mean interval between presents)
#    and the program's CPU.
# Usage: bench/terminal/run.sh BUILD_DIR [SECONDS]
set -euo pipefail
build=$(realpath "${1:?usage: run.sh BUILD_DIR [SECONDS]}")
seconds=${2:-10}
rate=$build/bench/terminal/terminal_rate
term=${BENCH_TERM:-xterm-256color}
work=$(mktemp -d)
socket="bench-$$"
trap 'tmux -L "$socket" kill-server 2>/dev/null; rm -rf "$work"' EXIT

echo "== pseudo-terminal, TERM=$term, ${seconds} s after the key"
for program in warpfield tilepan; do
    for size in "80 24" "180 64"; do
        # shellcheck disable=SC2086
        printf '%-10s ' "$program"
        TERM=$term "$rate" $size "$seconds" "$build/$program/$program" --display terminal --stats
    done
done

echo "== tmux $(tmux -V | cut -d' ' -f2), TERM=$term inside, ${seconds} s after the key"
for program in warpfield tilepan; do
    for size in "80 24" "180 64"; do
        read -r cols rows <<<"$size"
        rm -f "$work/stats"
        tmux -L "$socket" -f /dev/null new-session -d -x "$cols" -y "$rows" \
            "env TERM=$term '$build/$program/$program' --display terminal --stats 2>'$work/stats.new'; mv '$work/stats.new' '$work/stats'"
        sleep 2  # the banner
        tmux -L "$socket" send-keys x
        sleep "$seconds"
        tmux -L "$socket" send-keys Escape
        for _ in $(seq 100); do [[ -s $work/stats ]] && break; sleep 0.1; done
        tmux -L "$socket" kill-server 2>/dev/null || true
        line=$(cat "$work/stats")
        mean=$(sed -E 's/.*mean ([0-9.]+) ms.*/\1/' <<<"$line")
        printf '%-10s %sx%s %.2f pictures/s taken | %s\n' "$program" "$cols" "$rows" \
            "$(awk -v m="$mean" 'BEGIN { print (m > 0 ? 1000 / m : 0) }')" "$line"
    done
done
