#!/usr/bin/env bash
# Every output against every way a run can end, as whole processes: what the
# exit status is, what is said, and what is left. An interrupted run keeps a
# complete, valid file; a failed one leaves nothing; never a .partial.
#
# Usage: outputs_test.sh PROGRAM
set -uo pipefail
program=$1
name=$(basename "$program")
work=$(mktemp -d)
mounted=
cleanup() {
    [[ -n $mounted ]] && umount "$mounted" 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT
source "$(dirname "$0")/../support/checks.sh"
check_label=$name
check_stderr=$work/err
no_partials() { ! find "$work" -name '*.partial' | grep -q .; }

# option and the path it writes, for each output
declare -A path=([--record]=out.gif [--frames-dir]=frames [--screenshot]=shot.png [--trace-io]=io.txt)

# A whole output: the GIF decodes with frames, every frame is a PNG, the
# screenshot is one, the trace ends with a whole line.
complete() {  # complete OPTION DIR
    local p=$2/${path[$1]}
    case $1 in
        --record) [[ $(identify "$p" 2>/dev/null | wc -l) -gt 0 ]] ;;
        --frames-dir) [[ -n $(ls "$p") ]] && identify "$p"/*.png >/dev/null 2>&1 ;;
        --screenshot) identify "$p" >/dev/null 2>&1 ;;
        --trace-io) [[ -s $p && $(tail -c 1 "$p" | od -An -c | tr -d ' ') == '\n' ]] ;;
    esac
}

# Interrupted: each signal, each output.
for sig in INT TERM HUP QUIT USR1 ALRM; do
    num=$(kill -l "$sig")
    for opt in --record --frames-dir --screenshot --trace-io; do
        dir=$work/$sig$opt
        mkdir -p "$dir"
        "$program" --display none --clock real --keys x --frames 100000 "$opt" "$dir/${path[$opt]}" \
            </dev/null >/dev/null 2>"$work/err" &
        pid=$!
        sleep 1.5
        kill -"$sig" "$pid"
        wait "$pid"
        status=$?
        check "SIG$sig with $opt exits $((128 + num)) (got $status)" test "$status" = $((128 + num))
        check "SIG$sig with $opt keeps a complete output" complete "$opt" "$dir"
        check "SIG$sig with $opt says what it kept" grep -q "stopped by SIG$sig; kept" "$work/err"
    done
done

# A closed pipe on standard output (the trace written there): SIGPIPE.
for opt in --record --frames-dir --screenshot; do
    dir=$work/PIPE$opt
    mkdir -p "$dir"
    ("$program" --display none --clock real --keys x --frames 100000 --trace-io - \
        "$opt" "$dir/${path[$opt]}" </dev/null 2>"$work/err"
     echo $? >"$work/status") | head -c 200000 >/dev/null
    status=$(cat "$work/status")
    check "SIGPIPE with $opt exits 141 (got $status)" test "$status" = 141
    check "SIGPIPE with $opt keeps a complete output" complete "$opt" "$dir"
done

# Escape: everything finished, exit 0.
dir=$work/escape
mkdir -p "$dir"
args=()
for opt in --record --frames-dir --screenshot --trace-io; do args+=("$opt" "$dir/${path[$opt]}"); done
"$program" --display none --keys 'x +30' "${args[@]}" </dev/null >/dev/null 2>"$work/err"
status=$?
check "Escape exits 0 (got $status)" test "$status" = 0
for opt in --record --frames-dir --screenshot --trace-io; do
    check "Escape: $opt complete" complete "$opt" "$dir"
done
check "--frames-dir holds exactly the displayed frames" \
    test "$(ls "$dir/frames" | wc -l)" = "$(identify "$dir/out.gif" >/dev/null && "$program" --display none --keys 'x +30' --stats 2>&1 >/dev/null | sed -E 's/.* ([0-9]+) displayed.*/\1/')"

# A full disk: the failing output and every other is aborted, nothing left,
# exit 1, one line that says "disk full".
if mkdir -p "$work/small" && mount -t tmpfs -o size=96k tmpfs "$work/small" 2>/dev/null; then
    mounted=$work/small
    # No room at all: even one screenshot does not fit.
    head -c $((200 * 1024)) /dev/zero >"$work/small/filler" 2>/dev/null
    for opt in --record --frames-dir --screenshot --trace-io; do
        "$program" --display none --keys 'x +300' "$opt" "$work/small/${path[$opt]}" \
            </dev/null >/dev/null 2>"$work/err"
        status=$?
        check "disk full with $opt exits 1 (got $status)" test "$status" = 1
        check "disk full with $opt says so in one line" \
            test "$(wc -l <"$work/err")" = 1 -a "$(grep -c 'disk full' "$work/err")" = 1
        check "disk full with $opt leaves nothing" test "$(ls -A "$work/small")" = filler
    done
    umount "$work/small" && mounted=
else
    echo "note: cannot mount a small tmpfs here (not root?): the full-disk cases are not run"
fi

# Paths that can't work: exit 2, one line, nothing written.
mkdir -p "$work/paths/afolder" "$work/paths/used"
touch "$work/paths/afile" "$work/paths/used/000001.png"
for case in "--record $work/paths/afolder" "--screenshot $work/paths/afolder" \
    "--trace-io $work/paths/afolder" "--frames-dir $work/paths/afile" \
    "--frames-dir $work/paths/used" "--record $work/paths/s.gif --trace-io $work/paths/s.gif" \
    "--screenshot $work/paths/x.png --trace-io $work/paths/./x.png" \
    "--record $work/paths/missing/x.gif" "--record /dev/null"; do
    before=$(find "$work/paths" | sort)
    # shellcheck disable=SC2086
    "$program" --display none $case </dev/null >/dev/null 2>"$work/err"
    status=$?
    check "'$case' exits 2 (got $status)" test "$status" = 2
    check "'$case' is one line" test "$(wc -l <"$work/err")" = 1
    check "'$case' writes nothing" test "$before" = "$(find "$work/paths" | sort)"
done

# The trace to standard output, and to a device.
"$program" --display none --keys 'x +5' --trace-io - </dev/null >"$work/stdout" 2>"$work/err"
check "--trace-io - writes the trace to standard output" grep -q '^out16 3d4 ' "$work/stdout"
"$program" --display none --keys 'x +5' --trace-io /dev/null </dev/null >/dev/null 2>"$work/err"
status=$?
check "--trace-io /dev/null works and leaves the device alone" \
    bash -c "[[ $status == 0 && -c /dev/null ]]"

# Two runs recording to the same name at once: the second is refused.
"$program" --display none --clock real --keys x --frames 100000 --record "$work/same.gif" \
    </dev/null >/dev/null 2>/dev/null &
first=$!
sleep 1
"$program" --display none --keys 'x +5' --record "$work/same.gif" </dev/null >/dev/null 2>"$work/err"
status=$?
check "a second run recording to the same name is refused (got $status)" test "$status" = 1
check "the refusal says another run is recording" grep -q "another run is recording" "$work/err"
kill -INT "$first"
wait "$first"
check "the first run's recording is whole" bash -c "[[ \$(identify '$work/same.gif' | wc -l) -gt 0 ]]"

check "no partial file anywhere" no_partials
checks_done
