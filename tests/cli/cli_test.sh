#!/usr/bin/env bash
# The command line as a user meets it: whole-process runs of a program.
# Usage: cli_test.sh PROGRAM
set -uo pipefail
program=$1
name=$(basename "$program")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
passed=0
failed=0

check() {  # check DESCRIPTION CONDITION...
    local what=$1
    shift
    if "$@"; then
        passed=$((passed + 1))
    else
        failed=$((failed + 1))
        echo "FAILED: $what" >&2
    fi
}

run() {  # run ARGS...: sets status, out, err (with a time limit: a run must end)
    timeout 120 "$program" "$@" </dev/null >"$work/out" 2>"$work/err"
    status=$?
    out=$(cat "$work/out")
    err=$(cat "$work/err")
}

one_line_naming() {  # the error is one line and names the word
    [[ $(printf '%s\n' "$err" | wc -l) == 1 && $err == *"$1"* && $err == "$name: "* ]]
}

no_partials() { ! compgen -G "$work/*.partial" >/dev/null && ! compgen -G "$work/*/*.partial" >/dev/null; }

# Usage errors: exit 2, one line naming the fault.
for args in "--bogus" "--display tv" "--frames many" "--keys sideways" "--record out.mp4" \
    "--colors 12" "--pixels ascii"; do
    # shellcheck disable=SC2086
    run $args
    word=${args##* }
    check "'$args' exits 2" test "$status" = 2
    check "'$args' names '$word' in one line" one_line_naming "$word"
    check "'$args' prints nothing on stdout" test -z "$out"
done

run --help
check "--help exits 0" test "$status" = 0
check "--help explains the options" grep -q -- "--frames-dir DIR" "$work/out"
run --version
check "--version names the program" test "$status" = 0 -a "${out%% *}" = "$name"

# Run-time errors: unwritable outputs fail before the run, exit 1, no files.
mkdir "$work/ro" && chmod 500 "$work/ro"
if [[ $(id -u) == 0 ]]; then
    ro="/proc/no-such-dir"  # root writes anywhere else
else
    ro="$work/ro"
fi
for opt in --record:x.gif --screenshot:x.png --trace-io:x.txt --frames-dir:frames; do
    run --display none "${opt%%:*}" "$ro/${opt##*:}"
    check "unwritable ${opt%%:*} exits 1" test "$status" = 1
    check "unwritable ${opt%%:*} names the path in one line" one_line_naming "$ro/${opt##*:}"
    check "unwritable ${opt%%:*} runs nothing" test -z "$out"
done

# No display reachable: a clear error, exit 1.
DISPLAY= WAYLAND_DISPLAY= timeout 20 "$program" </dev/null >"$work/out" 2>"$work/err"
status=$?
err=$(cat "$work/err")
check "no display: exit 1" test "$status" = 1
check "no display: says so and how to go on" one_line_naming "--display none"

# A headless run ends by itself, with everything written.
run --display none --keys "x +20 up +20 left +40" --record "$work/run.gif" \
    --screenshot "$work/last.png" --frames-dir "$work/frames" --trace-io "$work/io.txt"
check "headless run exits 0" test "$status" = 0
check "headless run prints the banner" grep -q "Any Key To Start" "$work/out"
check "recording is a GIF" bash -c "head -c 6 '$work/run.gif' | grep -q GIF89a"
check "screenshot is a PNG" bash -c "head -c 8 '$work/last.png' | grep -q PNG"
check "frames are numbered from 000001" test -f "$work/frames/000001.png"
check "trace starts with a port call" grep -qE '^(out8|out16|in8|wait|dac) 3[0-9a-f]{2} ' "$work/io.txt"
check "no partial files are left" no_partials

# Without keys or --frames a headless run still ends.
run --display none
check "bare headless run exits 0" test "$status" = 0

# A signal ends the run at once, 128 + signal, and leaves no partial file.
rm -f "$work/sig.gif"
"$program" --display none --clock real --frames 100000 --record "$work/sig.gif" </dev/null >/dev/null 2>&1 &
pid=$!
sleep 1
kill -INT "$pid"
wait "$pid"
status=$?
check "SIGINT exits 130" test "$status" = 130
check "SIGINT leaves no recording" test ! -e "$work/sig.gif"
check "SIGINT leaves no partial file" no_partials

echo "$passed passed, $failed failed"
[[ $failed == 0 ]]
