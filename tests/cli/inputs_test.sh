#!/usr/bin/env bash
# Hostile inputs and the messages about them, as whole-process runs: each case asserts the exact
# one line on standard error and the exit status, under a time limit, so an input that would
# hang or run away fails the case instead of the test run.
# Usage: inputs_test.sh PROGRAM
set -uo pipefail
program=$(realpath "$1")
name=$(basename "$program")
work=$(mktemp -d)
writers=()
cleanup() {
    for pid in "${writers[@]}"; do kill "$pid" 2>/dev/null; done
    stop_groups
    rm -rf "$work"
}
trap cleanup EXIT
source "$(dirname "$0")/../support/checks.sh"
source "$(dirname "$0")/../support/groups.sh"
check_label=$name
check_stderr=$work/err
export XDG_CONFIG_HOME=$work/config
mkdir -p "$XDG_CONFIG_HOME/warpfield-tilepan"
settings=$XDG_CONFIG_HOME/warpfield-tilepan/settings
cd "$work" || exit 1

run() {  # run ARGS...: status and err; 20 s is far more than any case takes
    timeout -k 5 20 "$program" "$@" </dev/null >"$work/out" 2>"$work/err"
    status=$?
    err=$(cat "$work/err")
}
says() {  # says STATUS LINE: the run ended with STATUS, saying exactly LINE (nothing if empty)
    [[ $status == "$1" && $err == "${2:+$name: $2}" ]]
}
case_() {  # case_ WHAT STATUS LINE ARGS...: one row of a table
    local what=$1 want_status=$2 line=$3
    shift 3
    run "$@"
    check "$what: exit $want_status and '$line' (got $status: $err)" says "$want_status" "$line"
}
frames() { find "$1" -name '*.png' 2>/dev/null | wc -l; }
repeat() { head -c "$2" /dev/zero | tr '\0' "$1"; }
# How a value of N bytes is quoted: its first 60 and last 40 bytes around its length.
cut_shown() { echo "$(repeat "$1" 60)...($2 bytes)...$(repeat "$1" 40)"; }

# ---- a key script read once, as a stream ----
script='x +30 right +30'
echo "$script" >keys.txt
run --display none --keys @keys.txt --frames-dir from-file
from_file=$(frames from-file)
check "a key file runs its script (got $from_file frames)" test "$from_file" -gt 3
run --display none --keys @<(echo "$script") --frames-dir from-substitution
check "--keys @<(...) runs the same frames as the file" test "$(frames from-substitution)" = "$from_file"
echo "$script" | timeout -k 5 20 "$program" --display none --keys @/dev/stdin \
    --frames-dir from-stdin >/dev/null 2>err
check "--keys @/dev/stdin from a pipe runs the same frames" test "$(frames from-stdin)" = "$from_file"
: | timeout -k 5 20 "$program" --display none --keys @/dev/stdin --frames 2 >/dev/null 2>err
check "--keys @/dev/stdin from a pipe already closed is an empty script, at once" test $? = 0
mkfifo late.fifo
(sleep 2 && echo "$script" >late.fifo) &
writers+=($!)
run --display none --keys @late.fifo --frames-dir from-fifo
check "--keys @FIFO waits for its writer, then runs the same frames" \
    test "$status" = 0 -a "$(frames from-fifo)" = "$from_file"
check "--keys @FIFO says once that it waits" \
    test "$err" = "$name: note: waiting for the key script late.fifo, which nothing has written to yet (Ctrl+C gives up)"
strace_count() {  # opens of $1 by the run, under strace
    strace -f -qq -e trace=open,openat -o strace.txt "$program" "${@:2}" </dev/null >/dev/null 2>&1
    grep -c "\"$1\"" strace.txt
}
if command -v strace >/dev/null && strace -o /dev/null true 2>/dev/null; then  # ptrace allowed
    printf 'keys = @keys.txt\n' >"$settings"
    check "a key file named in the settings and on the command line is opened once" \
        test "$(strace_count keys.txt --display none --keys @keys.txt)" = 1
    rm "$settings"
fi

# ---- a FIFO nobody writes: a note within a second or two, and a signal ends the wait ----
waits_then_ends() {  # waits_then_ends WHAT NOTE ARGS...: no silent hang
    local what=$1 note=$2
    shift 2
    timeout -k 5 -s TERM --preserve-status 3 "$program" "$@" </dev/null >/dev/null 2>err
    status=$?
    err=$(cat err)
    check "$what: ended by the signal (got $status)" test "$status" = 143
    check "$what: says it waits, in one line (got '$err')" test "$err" = "$name: note: $note"
}
# Three seconds of waiting each: side by side (tests/support/groups.sh), each
# in a folder and with settings of its own.
group_setup() {
    writers=()
    cd "$work" || exit 1
    check_stderr=$work/err
    export XDG_CONFIG_HOME=$work/config
    mkdir -p "$XDG_CONFIG_HOME/warpfield-tilepan"
    settings=$XDG_CONFIG_HOME/warpfield-tilepan/settings
}
group_key_fifo() {
    mkfifo silent.fifo
    waits_then_ends "--keys @FIFO with no writer" \
        "waiting for the key script silent.fifo, which nothing has written to yet (Ctrl+C gives up)" \
        --display none --keys @silent.fifo
}
group_settings_fifo() {
    mkfifo "$settings"
    waits_then_ends "a FIFO at the settings path" \
        "waiting for the settings file $settings, which nothing has written to yet (Ctrl+C gives up)" \
        --display none --frames 1
    rm "$settings"
}
# The trace's FIFO with no reader: the handlers are installed by then, so Ctrl+C is the
# run's own stop (130), not "Interrupted system call".
group_trace_fifo() {
    mkfifo trace.fifo
    timeout -k 5 -s INT --preserve-status 3 "$program" --display none --trace-io trace.fifo \
        </dev/null >/dev/null 2>err
    status=$?
    err=$(cat err)
    check "Ctrl+C waiting for a trace FIFO's reader: exit 130 (got $status)" test "$status" = 130
    check "Ctrl+C waiting for a trace FIFO's reader: only the note (got '$err')" test "$err" = \
        "$name: note: waiting for a program to read the I/O trace FIFO trace.fifo (Ctrl+C gives up)"
}
run_groups key_fifo settings_fifo trace_fifo

# ---- bounded inputs, and what cannot be read at all ----
repeat x 2000000 >big.txt
long_word=$(repeat s 100000)
long_key=$(repeat k 100000)
while IFS='|' read -r what want line args; do
    eval "set -- $args"
    case_ "$what" "$want" "$line" "$@"
done <<ROWS
--keys @/dev/zero|2|the key script /dev/zero is over 1 MB (1048576 bytes), more than any key script a person writes: is it the right file?|--display none --keys @/dev/zero
a 2 MB key file|2|the key script big.txt is over 1 MB (1048576 bytes), more than any key script a person writes: is it the right file?|--display none --keys @big.txt
a folder as a key script|2|cannot read the key script $work: it is a folder (name a readable file after @: --keys @keys.txt)|--display none --keys @$work
a missing key script|2|cannot read the key script none.txt: it does not exist (name a readable file after @: --keys @keys.txt)|--display none --keys @none.txt
a 100 KB key word|2|a word of 100000 bytes in the key script ('$(cut_shown k 100000)'): no key is that long (separate the words with spaces)|--display none --keys "x $long_key"
a 100 KB option name|2|unknown option '--$(repeat s 58)...(100002 bytes)...$(repeat s 40)': see --help|--$long_word
--frames too large|2|frame count '99999999999999999999999' is too large: --frames takes a whole number from 1 to 18446744073709551615|--display none --frames 99999999999999999999999
--scale too large|2|scale '17' is too large: --scale takes a whole number from 1 to 16|--display none --scale 17
--record twice|2|--record a.gif and --record b.gif: a run writes one GIF recording, and the second would drop the first (keep one of them)|--display none --record a.gif --record b.gif
--inspect headless|2|--inspect opens the inspector's window beside the picture's, and --display none has none: write the inspector with --inspect-frames DIR, or leave out --inspect (--no-inspect over the settings file)|--display none --inspect
a missing --screenshot-dir|2|--screenshot-dir shots does not exist (make it first, or name a folder that does)|--display none --screenshot-dir shots
a file as --screenshot-dir|2|--screenshot-dir keys.txt is not a folder (name the folder the keys save in)|--display none --screenshot-dir keys.txt
a screenshot at a frame's name|2|--screenshot d2/000003.png is a name --frames-dir d2 gives one of its frames: name another file|--display none --frames 5 --frames-dir d2 --screenshot d2/000003.png
a frames folder /proc takes no folder in|1|cannot make frames folder /proc/\\x1b[2J: its folder takes no new folders (choose a writable path)|--display none --frames-dir=$'/proc/\\e[2J'
a key word with an escape|2|unknown key '\\x1b[2J' in the key script: use one printable character, esc, space, enter, tab, backspace, up, down, left, right, kp-up, kp-down, kp-left, kp-right, f1 to f12, insert, delete, home, end, page-up, page-down, ctrl-X, alt-X or shift-X for a key X, or +N|--display none --keys $'\\e[2J'
ROWS
check "a screenshot at a frame's name is refused before the run: nothing made" test ! -e d2

# A screenshot folder with an escape and a line break: shown escaped, one line.
case_ "--screenshot-dir with control characters" 2 \
    "--screenshot-dir a\\x1b[1m\\x0ab does not exist (make it first, or name a folder that does)" \
    --display none --screenshot-dir $'a\e[1m\nb'

# --record in any case of its extension.
run --display none --frames 3 --record x.MP4
check "--record x.MP4 is taken (got $status: $err)" test "$status" = 0
check "--record x.MP4 writes an MP4" bash -c "head -c 8 x.MP4 | tail -c 4 | grep -q ftyp"

# --trace-io /dev/stdout: standard output holds the trace alone, the program's text goes to
# standard error, as with --trace-io -.
timeout -k 5 20 "$program" --display none --frames 3 --trace-io /dev/stdout </dev/null \
    >trace.txt 2>err
check "--trace-io /dev/stdout: every line of standard output is a port call" \
    bash -c "test -s trace.txt && ! grep -qvE '^(out8|out16|in8|in16|wait|dac|mem) ' trace.txt"
check "--trace-io /dev/stdout: the program's text is on standard error" test -s err

# ---- the settings file ----
setting_case() {  # setting_case TEXT STATUS LINE: the settings hold TEXT, then a frame count
    printf '%s\nframes = 1\n' "$1" >"$settings"
    case_ "settings '${1:0:40}'" "$2" "$3" --display none
}
setting_case "[tilpan]" 2 "$settings line 1: unknown section [tilpan]: did you mean [tilepan]?"
setting_case "[TILEPAN]" 2 "$settings line 1: unknown section [TILEPAN]: did you mean [tilepan]?"
setting_case "[ALL]" 2 "$settings line 1: unknown section [ALL]: did you mean [all]?"
setting_case $'[tile\xffpan]' 2 \
    "$settings line 1: [tile\\xffpan] is no program's name (it holds control characters or bytes that are not UTF-8): write [$name] or [all]"
setting_case "[splitscroll]" 0 ""
setting_case "[a-program-of-its-own]" 0 ""
setting_case "help" 2 "$settings line 1: 'help' is no setting: --help answers on the command line and ends the run at once"
setting_case "$long_word = 2" 2 \
    "$settings line 1: a setting name of 100000 bytes ('$(cut_shown s 100000)'): no setting is that long (write one 'name = value' a line)"
setting_case "colors = $(repeat x 500000)" 2 \
    "$settings line 1: unknown colour count '$(cut_shown x 500000)': use --colors truecolor, 256, 16, 8 or none"
rm "$settings"
mkdir "$settings"
case_ "a folder at the settings path" 2 \
    "cannot read the settings file $settings: it is a folder (make it a readable file, or remove it)" \
    --display none --frames 1
rmdir "$settings"
ln -s /dev/zero "$settings"
case_ "/dev/zero as the settings file" 2 \
    "the settings file $settings is over 1 MB (1048576 bytes), more than any settings file a person writes: is it the right file?" \
    --display none --frames 1
rm "$settings"
# The settings path shown escaped when XDG_CONFIG_HOME holds an escape.
odd=$work/$'\e[2J'
mkdir -p "$odd/warpfield-tilepan"
echo bogus >"$odd/warpfield-tilepan/settings"
XDG_CONFIG_HOME=$odd case_ "a settings path with an escape" 2 \
    "$work/\\x1b[2J/warpfield-tilepan/settings line 1: unknown setting 'bogus': use an option's name without its dashes (scale = 2)" \
    --display none --frames 1
# Settings sections override [all]: a repeat there is no fault.
printf 'record = all.gif\n[%s]\nrecord = own.gif\n' "$name" >"$settings"
run --display none --frames 2
check "a section's output overrides [all]'s without a word (got $status: $err)" \
    test "$status" = 0 -a -z "$err" -a -f own.gif -a ! -e all.gif
run --display none --frames 2 --record line.gif
check "the command line's output overrides the settings' without a word" \
    test "$status" = 0 -a -z "$err" -a -f line.gif
rm "$settings"

checks_done
