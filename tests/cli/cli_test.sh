#!/usr/bin/env bash
# The command line as a user meets it: whole-process runs of a program.
# Usage: cli_test.sh PROGRAM
set -uo pipefail
program=$1
name=$(basename "$program")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
source "$(dirname "$0")/../support/checks.sh"
# A settings folder of the test's own: the user's settings never change a run here.
export XDG_CONFIG_HOME=$work/config
mkdir -p "$XDG_CONFIG_HOME/warpfield-tilepan"
settings=$XDG_CONFIG_HOME/warpfield-tilepan/settings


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
for args in "--bogus" "--display tv" "--frames many" "--keys sideways" "--record out.avi" \
    "--colors 12" "--pixels ascii"; do
    # shellcheck disable=SC2086
    run $args
    word=${args##* }
    check "'$args' exits 2" test "$status" = 2
    check "'$args' names '$word' in one line" one_line_naming "$word"
    check "'$args' prints nothing on stdout" test -z "$out"
done

# A line break, carriage return or escape in a value is shown as \xNN: the error stays one
# line and moves no cursor.
shown_escaped() {  # shown_escaped ESCAPED: one line, holding ESCAPED, with no control byte
    [[ $(printf '%s\n' "$err" | wc -l) == 1 && $err == *"$1"* && $err != *[$'\r\e\t']* ]]
}
for case in $'--display=tv\nnone:tv\\x0anone' $'--colors=12\r:12\\x0d' $'--frames=9\n9:9\\x0a9' \
    $'--record=a\nb.avi:a\\x0ab.avi' $'--scale=\e[2J:\\x1b[2J' $'--bogus\r:--bogus\\x0d' \
    $'--renderer=g\tpu:g\\x09pu' $'--screenshot=x\\\n.gif:x\\x5c\\x0a.gif'; do
    arg=${case%:*}
    run "$arg"
    check "$(printf %q "$arg") exits 2" test "$status" = 2
    check "$(printf %q "$arg") is one line showing '${case##*:}'" shown_escaped "${case##*:}"
done

run --help
check "--help exits 0" test "$status" = 0
check "--help explains the options" grep -q -- "--frames-dir DIR" "$work/out"
run --version
check "--version names the program" test "$status" = 0 -a "${out%% *}" = "$name"
check "--version credits the font's glyphs" grep -q "VileR" "$work/out"

# The settings file: read before the command line, which wins; a section for one program; a
# bad line is one error naming the file and the line.
png_count() { find "$1" -name '*.png' | wc -l; }
cat >"$settings" <<SETTINGS
# every program headless, three frames
display = none
frames = 3

[not-$name]
frames = 9
[$name]
stats
SETTINGS
run --frames-dir "$work/set3"
check "settings give the display, the frame count and a flag" \
    test "$status" = 0 -a "$(png_count "$work/set3")" = 3 -a -n "$(grep 'frames' <<<"$err")"
run --frames 2 --frames-dir "$work/set2"
check "the command line overrides the settings" test "$status" = 0 -a "$(png_count "$work/set2")" = 2
for case in "scal = 2:line 2: unknown setting 'scal': did you mean 'scale'?" \
    "scale = 99:line 2: scale '99' is too large" "[$name:line 2: '[$name' is no section" \
    "help:line 2: 'help' is no setting" "fullscreen = maybe:line 2: fullscreen is on or off"; do
    printf '# comment\n%s\n' "${case%%:*}" >"$settings"
    run --display none --frames 1
    check "settings '${case%%:*}' exit 2" test "$status" = 2
    check "settings '${case%%:*}' is one line naming the file and line" \
        one_line_naming "$settings ${case#*:}"
done
run --help
check "--help answers with a bad settings line" test "$status" = 0 -a -s "$work/out"
rm "$settings"
run --display none --keys 'x rigth'
check "a near miss in a key script names the word meant" one_line_naming "did you mean 'right'?"
printf 'x +1 # comment\nesc\n' >"$work/keys.txt"
run --display none --keys "@$work/keys.txt" --frames-dir "$work/from-file"
run --display none --keys "x +1 esc" --frames-dir "$work/from-line"
check "--keys @FILE runs the file's script as the same words would" \
    test "$status" = 0 -a "$(png_count "$work/from-file")" -gt 0 -a \
    "$(png_count "$work/from-file")" = "$(png_count "$work/from-line")"

# Run-time errors: unwritable outputs fail before the run, exit 1, no files.
mkdir "$work/ro" && chmod 500 "$work/ro"
if [[ $(id -u) == 0 ]]; then
    ro="/proc"  # root writes anywhere else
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

# Asked for a window where there is none: which variable to set, what else to try.
names_the_fix() { [[ $(printf '%s\n' "$1" | wc -l) == 1 && $1 == *DISPLAY* && $1 == *"--display terminal"* ]]; }
# SDL's D-Bus connection keeps memory to the end, which a leak check under
# AddressSanitizer would call ours (as in the window tests).
for display in "" ":98765"; do
    ASAN_OPTIONS=${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0 \
    DISPLAY=$display WAYLAND_DISPLAY= SDL_VIDEODRIVER= timeout 20 "$program" --display window \
        </dev/null >"$work/out" 2>"$work/err"
    status=$?
    err=$(cat "$work/err")
    check "window on display '$display': exit 1" test "$status" = 1
    check "window on display '$display': names DISPLAY and the other displays" \
        names_the_fix "$err"
done

# The window's own options are checked like the rest.
for args in "--scale 0" "--scale 17" "--renderer vulkan" "--stats=yes"; do
    # shellcheck disable=SC2086
    run $args
    check "'$args' exits 2" test "$status" = 2
    check "'$args' is one line" test "$(printf '%s\n' "$err" | wc -l)" = 1
done
VGA_DEMOS_RENDERER=fast timeout 20 "$program" --display none </dev/null >/dev/null 2>"$work/err"
status=$?
check "a bad VGA_DEMOS_RENDERER exits 2 naming it" \
    bash -c "[[ $status == 2 ]] && grep -q VGA_DEMOS_RENDERER '$work/err'"

# --stats: one line at exit, whatever the host.
run --display none --frames 30 --stats
check "--stats prints one line of figures" test "$(printf '%s\n' "$err" | grep -c ' loop frames, ')" = 1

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

# --frames N: the outputs hold exactly N frames, whichever program.
run --display none --frames 10 --frames-dir "$work/ten"
check "--frames 10 --frames-dir writes 10 frames" test "$(ls "$work/ten" | wc -l)" = 10

# A control character in a bad key word is shown escaped, not sent to the terminal.
run --display none --keys $'x \x1b[2Jy'
check "a control character in a key word exits 2" test "$status" = 2
check "a control character in a key word is shown escaped" \
    bash -c "[[ \$1 == *'\\x1b[2Jy'* && \$1 != *$'\\x1b'* ]]" _ "$err"

# Standard output that can't be written: exit 1 and say so.
timeout 20 "$program" --display none --frames 3 </dev/null >/dev/full 2>"$work/err"
status=$?
check "standard output on a full disk exits 1 (got $status)" test "$status" = 1
check "standard output on a full disk says so" grep -q "cannot write to standard output: disk full" "$work/err"

# Without keys or --frames a headless run still ends.
run --display none
check "bare headless run exits 0" test "$status" = 0

# A signal ends the run, 128 + signal, keeping what was recorded whole.
rm -f "$work/sig.gif"
"$program" --display none --clock real --frames 100000 --record "$work/sig.gif" </dev/null >/dev/null 2>&1 &
pid=$!
sleep 1
kill -INT "$pid"
wait "$pid"
status=$?
check "SIGINT exits 130" test "$status" = 130
check "SIGINT keeps the recording" bash -c "head -c 6 '$work/sig.gif' | grep -q GIF89a"
check "SIGINT leaves no partial file" no_partials

checks_done
