#!/usr/bin/env bash
# Every output against every way a run can end, as whole processes: what the
# exit status is, what is said, and what is left. An interrupted run keeps a
# complete, valid file; a failed output leaves nothing of its own and takes no
# other with it; a second stop request gives up only what was not complete;
# never a .partial.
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

# Readiness marks, in place of fixed sleeps: the run's own signs, polled every
# 50 ms for ten seconds at most (a sanitizer build on a busy machine).
# - started OUT: the program's first text is in OUT; it prints it once its
#   signal handlers are in place and its outputs are open.
# - showing OPTION DIR PID OUT: started, and graphics frames have reached the
#   output: the run has slept through 30 waits (each retrace waited for in
#   real time is one; its thread's voluntary context switches), and the
#   output's own file holds a frame where it has one before the end (a GIF's
#   or a trace's temporary file is not empty, the frames folder has its tenth
#   frame; a screenshot is written only at the end).
wait_for_mark() {
    local i
    for ((i = 0; i < 200; i++)); do
        "$@" && return 0
        sleep 0.05
    done
    return 1
}
started() { [[ -s $1 ]]; }
# - holding OPTION DIR OUT: started, and the output's temporary file (or the
#   frames folder) is made: a recording and a trace make theirs with the first
#   frame.
holding() {
    started "$3" || return 1
    case $1 in
        --record) [[ -e $2/.out.gif.partial ]] ;;
        --trace-io) [[ -e $2/.io.txt.partial ]] ;;
        --screenshot) [[ -e $2/.shot.png.partial ]] ;;
        --frames-dir) [[ -d $2/frames ]] ;;
    esac
}
sleeps_of() { awk '/^voluntary_ctxt_switches/ { print $2 }' "/proc/$1/status" 2>/dev/null; }
showing() {
    started "$4" && (($(sleeps_of "$3" || echo 0) >= 30)) || return 1
    case $1 in
        --record) [[ -s $2/.out.gif.partial ]] ;;
        --trace-io) [[ -s $2/.io.txt.partial ]] ;;
        --frames-dir) [[ -e $2/frames/000010.png ]] ;;
        *) true ;;
    esac
}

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
            </dev/null >"$work/out" 2>"$work/err" &
        pid=$!
        wait_for_mark showing "$opt" "$dir" "$pid" "$work/out"
        kill -"$sig" "$pid"
        wait "$pid"
        status=$?
        check "SIG$sig with $opt exits $((128 + num)) (got $status)" test "$status" = $((128 + num))
        check "SIG$sig with $opt keeps a complete output" complete "$opt" "$dir"
        check "SIG$sig with $opt says what it kept" grep -q "stopped by SIG$sig; kept" "$work/err"
    done
done

# A closed pipe on standard output (the trace written there): SIGPIPE. The
# reader goes once the trace has shown 60 reads of input status 1, some
# fifteen frames' retrace waits, whatever the program writes between them
# (awk: a grep -m whose output is /dev/null copies on without counting).
for opt in --record --frames-dir --screenshot; do
    dir=$work/PIPE$opt
    mkdir -p "$dir"
    ("$program" --display none --clock real --keys x --frames 100000 --trace-io - \
        "$opt" "$dir/${path[$opt]}" </dev/null 2>"$work/err"
     echo $? >"$work/status") | awk '/^in8 3da / && ++reads == 60 { exit }'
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

# A full disk: the failing output leaves nothing of its own, exit 1, one line
# that says "disk full". The others, on a healthy disk, are written whole.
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
    dir=$work/healthy
    mkdir -p "$dir"
    "$program" --display none --keys 'x +30' --record "$work/small/out.gif" \
        --frames-dir "$dir/frames" --trace-io "$dir/io.txt" --screenshot "$dir/shot.png" \
        </dev/null >/dev/null 2>"$work/err"
    status=$?
    check "a full disk under one output exits 1 (got $status)" test "$status" = 1
    check "a full disk under one output names it" grep -q "out.gif: disk full" "$work/err"
    check "a full disk under one output names the others as kept" \
        grep -q "kept $dir/frames/ ([0-9]* frames), $dir/shot.png, $dir/io.txt" "$work/err"
    for opt in --frames-dir --screenshot --trace-io; do
        check "a full disk under another output: $opt complete" complete "$opt" "$dir"
    done
    check "a full disk under one output leaves nothing of it" test "$(ls -A "$work/small")" = filler
    umount "$work/small" && mounted=
else
    echo "note: cannot mount a small tmpfs here (not root?): the full-disk cases are not run"
fi

# Two stop requests 0 to 20 ms apart, again and again: the second gives up
# only what was not yet complete and says so; what it names as kept is
# complete, what it gave up is gone, every frame in the folder is whole.
for round in $(seq 12); do
    dir=$work/twice$round
    mkdir -p "$dir"
    "$program" --display none --clock real --keys x --frames 100000 --record "$dir/out.gif" \
        --frames-dir "$dir/frames" --trace-io "$dir/io.txt" </dev/null >/dev/null 2>"$work/err" &
    pid=$!
    for _ in $(seq 200); do [[ -e $dir/frames/000010.png ]] && break; sleep 0.05; done
    kill -INT "$pid"
    sleep "0.0$(printf '%02d' $((RANDOM % 21)))"
    kill -INT "$pid" 2>/dev/null
    wait "$pid"
    status=$?
    check "two SIGINTs, round $round: exit 130 (got $status)" test "$status" = 130
    check "two SIGINTs, round $round: every frame kept is whole" \
        bash -c "identify '$dir'/frames/*.png >/dev/null"
    for opt in --record --trace-io; do
        file=$dir/${path[$opt]}
        if grep -q "gave up [^;]*$file" "$work/err"; then
            check "two SIGINTs, round $round: $opt given up is gone" test ! -e "$file"
        else
            check "two SIGINTs, round $round: $opt kept is complete" complete "$opt" "$dir"
            check "two SIGINTs, round $round: $opt kept is named" grep -q "kept .*$file" "$work/err"
        fi
    done
    check "two SIGINTs, round $round: no partial file" \
        bash -c "! find '$dir' -name '*.partial' | grep -q ."
done

# With the real clock, outputs that take longer than a frame hold the beam
# back rather than fall behind it: the run ends by itself, one inspector
# picture for each displayed frame, one loop frame for each.
dir=$work/inspect-real
timeout 300 "$program" --display none --clock real --keys 'x +40' --inspect-frames "$dir" --stats \
    </dev/null >/dev/null 2>"$work/err"
status=$?
check "real clock and --inspect-frames: ends by itself, exit 0 (got $status)" test "$status" = 0
read -r loops displayed < <(sed -nE 's/.*: ([0-9]+) loop frames, ([0-9]+) displayed.*/\1 \2/p' "$work/err")
check "real clock and --inspect-frames: a picture for each displayed frame" \
    test "$(ls "$dir" | wc -l)" = "${displayed:-none}"
check "real clock and --inspect-frames: a loop frame for each ($loops, $displayed)" \
    test $((${loops:-0} + 3)) -ge "${displayed:-0}"

# Watchpoints without a window: each hit of the start address (CR0C, which
# both programs write) is an inspector picture of its own, named after the
# picture it comes before; the frames are numbered as without them.
dir=$work/watch
"$program" --display none --keys 'x +6' --watch CR0C --inspect-frames "$dir" --stats \
    </dev/null >/dev/null 2>"$work/err"
status=$?
check "--watch with --inspect-frames: exit 0 (got $status)" test "$status" = 0
read -r loops displayed < <(sed -nE 's/.*: ([0-9]+) loop frames, ([0-9]+) displayed.*/\1 \2/p' "$work/err")
check "--watch: a numbered picture for each displayed frame" \
    test "$(ls "$dir" | grep -cE '^[0-9]{6}\.png$')" = "${displayed:-none}"
check "--watch: a picture for each hit, named NNNNNN-hit-K.png" \
    test "$(ls "$dir" | grep -cE '^[0-9]{6}-hit-[0-9]+\.png$')" -ge 3
check "--watch: nothing else in the folder" test -z "$(ls "$dir" | grep -vE '^[0-9]{6}(-hit-[0-9]+)?\.png$')"
check "--watch: every picture a PNG" identify "$dir"/*.png
"$program" --display none --frames 3 --watch CR0C </dev/null >/dev/null 2>"$work/err"
status=$?
check "--watch without an inspector: exit 2 (got $status)" test "$status" = 2
check "--watch without an inspector: one line naming the fix" \
    test "$(wc -l <"$work/err")" = 1 -a "$(grep -c -- "--inspect-frames DIR" "$work/err")" = 1
"$program" --display none --frames 3 --watch CR99 --inspect-frames "$work/w2" </dev/null >/dev/null 2>"$work/err"
status=$?
check "--watch CR99: exit 2 (got $status)" test "$status" = 2
check "--watch CR99: one line saying what is taken" \
    test "$(wc -l <"$work/err")" = 1 -a "$(grep -c "bad watchpoint 'CR99'" "$work/err")" = 1

# Causes only the system can tell, each in its own words: exit 1, one line,
# nothing left.
cause_case() {  # cause_case DIR WORDS OPTION...
    local dir=$1 words=$2
    shift 2
    "$@" </dev/null >/dev/null 2>"$work/err"
    local status=$?
    check "$words: exit 1 (got $status)" test "$status" = 1
    check "$words: one line saying so" \
        test "$(wc -l <"$work/err")" = 1 -a "$(grep -c "$words" "$work/err")" = 1
    check "$words: nothing left" test -z "$(ls -A "$dir")"
}
if mkdir -p "$work/ro" && mount -t tmpfs -o ro,size=64k tmpfs "$work/ro" 2>/dev/null; then
    mounted=$work/ro
    for opt in --record --frames-dir --screenshot --trace-io; do
        cause_case "$work/ro" "read-only file system" \
            "$program" --display none --frames 3 "$opt" "$work/ro/${path[$opt]}"
    done
    umount "$work/ro" && mounted=
else
    echo "note: cannot mount a read-only tmpfs here (not root?): its cases are not run"
fi
# (Not under the sanitizers: their own checks need descriptors of their own,
# and with eight in all they report a fault of theirs instead.)
if [[ -z ${VGA_SANITIZED:-} ]]; then
    mkdir -p "$work/fds"
    cause_case "$work/fds" "too many open files in this process" bash -c "ulimit -n 8 && exec \"\$0\" \"\$@\"" \
        "$program" --display none --frames 3 --record "$work/fds/out.gif" --frames-dir "$work/fds/frames" \
        --screenshot "$work/fds/shot.png" --trace-io "$work/fds/io.txt"
else
    echo "note: a sanitizer build: the case of too many open files is run by the plain build only"
fi

# Paths that can't work: exit 2, one line naming the cause, nothing written
# and nothing replaced (a link stays a link). Each row: the options, then
# words the line must hold ("" for any).
p=$work/paths
mkdir -p "$p/afolder" "$p/used" "$p/realdir"
touch "$p/afile" "$p/used/000001.png" "$p/real.gif" "$p/real.png" "$p/real.txt"
ln -s real.gif "$p/link.gif"
ln -s real.png "$p/link.png"
ln -s real.txt "$p/link.txt"
ln -s /dev/stdout "$p/stdout.txt"
ln -s realdir "$p/linkdir"
ln -s nowhere "$p/dangling"
ln -s nowhere.gif "$p/dangling.gif"
long_name=$(printf 'n%.0s' {1..252}).gif  # 256 bytes: one more than a name may have
long_path=$p$(printf '/%0250d' {1..17})/x.gif  # more than PATH_MAX (4096)
paths_cases=(
    "--record $p/afolder|must be a .gif, .mp4, .webm or .mkv file" "--screenshot $p/afolder|must be a .png file"
    "--trace-io $p/afolder|is a folder" "--frames-dir $p/afile|is a file"
    "--frames-dir $p/used|already holds numbered frames"
    "--record $p/s.gif --trace-io $p/s.gif|both name"
    "--screenshot $p/x.png --trace-io $p/./x.png|both name"
    "--record $p/missing/x.gif|folder $p/missing does not exist"
    "--record /dev/null|must be a .gif, .mp4, .webm or .mkv file"
    "--record $p/link.gif|symbolic link (to real.gif)"
    "--screenshot $p/link.png|symbolic link (to real.png)"
    "--trace-io $p/link.txt|symbolic link (to real.txt)"
    "--trace-io $p/stdout.txt|symbolic link (to /dev/stdout)"
    "--frames-dir $p/linkdir|symbolic link (to realdir)"
    "--frames-dir $p/dangling|symbolic link (to nowhere, which does not exist)"
    "--record $p/dangling.gif|symbolic link (to nowhere.gif, which does not exist)"
    "--record $p/$long_name|more than the 255 a name may have"
    "--record $long_path|more than the 4095 a path may have"
)
for row in "${paths_cases[@]}"; do
    case=${row%%|*}
    words=${row#*|}
    shown=${case//$p/P}
    shown=${shown:0:100}
    before=$(find "$p" -printf '%p %y %l\n' | sort)
    # shellcheck disable=SC2086
    "$program" --display none $case </dev/null >/dev/null 2>"$work/err"
    status=$?
    check "'$shown' exits 2 (got $status)" test "$status" = 2
    check "'$shown' is one line" test "$(wc -l <"$work/err")" = 1
    check "'$shown' says '$words'" grep -qF -- "$words" "$work/err"
    check "'$shown' writes and replaces nothing" test "$before" = "$(find "$p" -printf '%p %y %l\n' | sort)"
done

# A file name of 250 bytes is legal: each output takes it (the temporary name
# is a short one of its own, not the name with .partial added).
dir=$work/long
mkdir -p "$dir"
stem=$(printf 'l%.0s' {1..246})
"$program" --display none --keys 'x +5' --record "$dir/$stem.gif" --screenshot "$dir/$stem.png" \
    --trace-io "$dir/$stem.txt" --frames-dir "$dir/$stem" </dev/null >/dev/null 2>"$work/err"
status=$?
check "outputs with 250-byte names exit 0 (got $status)" test "$status" = 0
check "outputs with 250-byte names are all written" \
    bash -c "identify '$dir/$stem.gif' '$dir/$stem.png' '$dir/$stem/000001.png' >/dev/null && test -s '$dir/$stem.txt'"

# A link made at an output's name during the run is left alone, and so is
# the file it names: that output fails, saying so.
for opt in --record --screenshot --trace-io; do
    dir=$work/race$opt
    mkdir -p "$dir"
    echo mine >"$dir/victim"
    "$program" --display none --clock real --keys x --frames 100000 "$opt" "$dir/${path[$opt]}" \
        </dev/null >"$work/out" 2>"$work/err" &
    pid=$!
    # Frames shown already (a slow build may hold its file a while before
    # its first frame): an output with nothing in it is not written at all.
    wait_for_mark showing "$opt" "$dir" "$pid" "$work/out"
    ln -s victim "$dir/${path[$opt]}"
    kill -INT "$pid"
    wait "$pid"
    status=$?
    check "a link made at the $opt name meanwhile: exit 1 (got $status)" test "$status" = 1
    check "a link made at the $opt name meanwhile is kept, and what it names" \
        bash -c "[[ -L '$dir/${path[$opt]}' && \$(cat '$dir/victim') == mine ]]"
    check "a link made at the $opt name meanwhile is named in the error" \
        grep -q "became a symbolic link during the run" "$work/err"
done

# Standard streams closed at the start: the outputs never take descriptor
# 0, 1 or 2, so the program's own text can't land in them.
for fd in 0 1 2; do
    dir=$work/closed$fd
    mkdir -p "$dir"
    streams=('</dev/null' '>/dev/null' '2>/dev/null')
    streams[fd]="$fd>&-"
    eval '"$program" --display none --frames 5 --record "$dir/out.gif" --trace-io "$dir/io.txt" \
        --screenshot "$dir/shot.png"' "${streams[*]}"
    status=$?
    check "descriptor $fd closed: exit 0 (got $status)" test "$status" = 0
    check "descriptor $fd closed: the GIF decodes" \
        bash -c "[[ \$(head -c 6 '$dir/out.gif') == GIF89a ]] && identify '$dir/out.gif' >/dev/null"
    check "descriptor $fd closed: the screenshot is a PNG" \
        bash -c "identify '$dir/shot.png' >/dev/null"
    check "descriptor $fd closed: the trace holds trace lines only" \
        bash -c "! grep -qvE '^(out8|out16|in8|in16|dac) ' '$dir/io.txt' && test -s '$dir/io.txt'"
done

# The trace to standard output, and to a device.
"$program" --display none --keys 'x +5' --trace-io - </dev/null >"$work/stdout" 2>"$work/err"
check "--trace-io - writes the trace to standard output" grep -q '^out16 3d4 ' "$work/stdout"
check "--trace-io -: every line of standard output is a trace line" \
    bash -c "! grep -qvE '^(out8|out16|in8|wait|dac) [0-9a-f]+ [0-9a-f]+$' '$work/stdout'"
check "--trace-io -: the program's own text goes to standard error" \
    bash -c "(( \$(wc -l <'$work/err') > 2 ))"

# Stopped before the first graphics frame: each output that holds something is
# kept, complete, and the line names the ones that held nothing.
# One SIGINT while a key script pauses at the banner (no key for a long time):
# the pause sees it at once, and the banner's frames and the trace are kept.
dir=$work/banner-INT
mkdir -p "$dir"
"$program" --display none --keys '+1099511627776' --frames-dir "$dir/frames" --trace-io "$dir/io.txt" \
    </dev/null >"$work/out" 2>"$work/err" &
pid=$!
wait_for_mark bash -c "[[ -s '$work/out' && -e '$dir/frames/000001.png' ]]"
kill -INT "$pid"
wait "$pid"
status=$?
check "SIGINT in a script's pause at the banner exits 130 (got $status)" test "$status" = 130
check "SIGINT in a script's pause at the banner keeps the frames" complete --frames-dir "$dir"
# (No port call is made at the banner: the trace is there, and empty.)
check "SIGINT in a script's pause at the banner keeps the trace" test -f "$dir/io.txt"
check "SIGINT in a script's pause at the banner says what it kept" \
    grep -q "stopped by SIGINT; kept .*frames.*io.txt" "$work/err"
# A closed pipe at the banner, with a recording that has no frame yet: the
# trace is kept and the recording named as not written.
dir=$work/banner-PIPE
mkdir -p "$dir"
("$program" --display none --keys 'x +300' --record "$dir/out.gif" --trace-io "$dir/io.txt" \
    </dev/null 2>"$work/err"
 echo $? >"$work/status") | true
status=$(cat "$work/status")
check "SIGPIPE at the banner with a recording exits 141 (got $status)" test "$status" = 141
check "SIGPIPE at the banner keeps the trace" test -f "$dir/io.txt"
check "SIGPIPE at the banner leaves no empty recording" test ! -e "$dir/out.gif"
check "SIGPIPE at the banner says the recording was not written" \
    grep -q "out.gif, so it was not written" "$work/err"
"$program" --display none --keys 'x +5' --trace-io /dev/null </dev/null >/dev/null 2>"$work/err"
status=$?
check "--trace-io /dev/null works and leaves the device alone" \
    bash -c "[[ $status == 0 && -c /dev/null ]]"

# The trace to /dev/stdout and /dev/fd/N goes to that descriptor as it is:
# the link is never replaced, even where the run may write in /dev (root).
"$program" --display none --keys 'x +5' --trace-io /dev/stdout </dev/null >"$work/stdout" 2>"$work/err"
status=$?
check "--trace-io /dev/stdout exits 0 (got $status)" test "$status" = 0
check "--trace-io /dev/stdout writes the trace there" grep -q '^out16 3d4 ' "$work/stdout"
check "/dev/stdout is still a link" test -L /dev/stdout
"$program" --display none --keys 'x +5' --trace-io /dev/fd/3 </dev/null >/dev/null 2>"$work/err" 3>"$work/fd3"
check "--trace-io /dev/fd/3 writes the trace to descriptor 3" grep -q '^out16 3d4 ' "$work/fd3"

# Two runs naming the same output at once: the second is refused with one
# line naming the path and the run that holds it, and the first run's output
# is its own, whole. The frames folder and the screenshot are held for the
# whole run too, not only while written.
for opt in --record --frames-dir --screenshot --trace-io; do
    dir=$work/shared$opt
    mkdir -p "$dir"
    "$program" --display none --clock real --keys x --frames 100000 "$opt" "$dir/${path[$opt]}" \
        </dev/null >"$work/out" 2>/dev/null &
    first=$!
    wait_for_mark holding "$opt" "$dir" "$work/out"
    "$program" --display none --keys 'x +5' "$opt" "$dir/${path[$opt]}" </dev/null >/dev/null 2>"$work/err"
    status=$?
    check "a second run with the same $opt is refused (got $status)" test "$status" = 1
    check "the refusal is one line" test "$(wc -l <"$work/err")" = 1
    check "the refusal names the path and the other run" \
        grep -qF -- "$dir/${path[$opt]}" "$work/err"
    check "the refusal names the other run" grep -qF "another run ($name, process $first)" "$work/err"
    kill -INT "$first"
    wait "$first"
    check "the first run's $opt output is whole" complete "$opt" "$dir"
    if [[ $opt == --frames-dir ]]; then
        check "the frames folder holds one run's frames, numbered without a gap" \
            test "$(ls "$dir/frames" | tail -1)" = "$(printf '%06d.png' "$(ls "$dir/frames" | wc -l)")"
    fi
    check "nothing else is left beside the shared $opt" test "$(ls -A "$dir")" = "${path[$opt]}"
done

# --output-scale 4: the same run's pictures as the 4:3 picture at 1280x960. Each VGA pixel is a
# block of whole pixels: every line of the scaled screenshot is one line of the raw one that it
# overlaps (blocks of 4 or 5 lines for 320x200, 4 for 320x240), each pixel repeated 4 times
# across, so no pixel is a blend or a colour the raw picture lacks. The GIF keeps the raw one's
# frames and times; the files say their pixels are square.
dir=$work/scaled
mkdir -p "$dir"
for scale in raw 4; do
    XDG_CONFIG_HOME=$work/none "$program" --display none --keys 'x right +40' --output-scale "$scale" \
        --screenshot "$dir/$scale.png" --record "$dir/$scale.gif" </dev/null >/dev/null 2>"$work/err"
    check "--output-scale $scale exits 0" test $? = 0
done
raw_size=$(identify -format '%wx%h' "$dir/raw.png")
pixels() { convert "$1" -depth 8 rgb:- | od -An -v -tx1 -w3; }  # one line a pixel
whole_blocks() {  # whole_blocks RAW.png SCALED.png: SCALED is 1280x960 of RAW's (320 wide) blocks
    { pixels "$1"; echo next; pixels "$2"; } | awk '
        $1 == "next" { h = n / 320; n = 0; scaled = 1; next }
        !scaled { raw[n % 320, int(n / 320)] = $0; n++; next }
        {   x = n % 1280; y = int(n / 1280); n++
            if (x == 0) {  # a new line: the raw lines it overlaps
                if (y > 0 && !(fits0 || fits1)) exit 1
                r0 = int(y * h / 960); r1 = int(((y + 1) * h - 1) / 960); fits0 = fits1 = 1
            }
            if ($0 != raw[int(x / 4), r0]) fits0 = 0
            if ($0 != raw[int(x / 4), r1]) fits1 = 0
        }
        END { exit !(n == 1280 * 960 && (fits0 || fits1)) }'
}
check "--output-scale 4's screenshot is 1280x960" test "$(identify -format '%wx%h' "$dir/4.png")" = 1280x960
check "--output-scale 4's screenshot is whole blocks of the raw one's pixels" \
    whole_blocks "$dir/raw.png" "$dir/4.png"
frame_times() { identify -format '%T ' "$1"; }
check "--output-scale 4's GIF has the raw one's frames and times" \
    test "$(frame_times "$dir/4.gif")" = "$(frame_times "$dir/raw.gif")" -a -n "$(frame_times "$dir/raw.gif")"
check "--output-scale 4's GIF is 1280x960" test "$(identify -format '%Wx%H\n' "$dir/4.gif" | sort -u)" = 1280x960
aspect_byte() { od -An -tu1 -j12 -N1 "$1" | tr -d ' '; }
phys() {  # phys FILE.png: the pHYs chunk's pixels a unit across and down, or nothing
    local at
    at=$(LC_ALL=C grep -obUa pHYs "$1" | head -1 | cut -d: -f1)
    [[ -n $at ]] && od -An -tu4 --endian=big -j $((at + 4)) -N8 "$1" | tr -s ' ' | sed 's/^ //'
}
check "--output-scale 4's GIF says its pixels are square (aspect byte 49)" test "$(aspect_byte "$dir/4.gif")" = 49
check "--output-scale 4's PNG says its pixels are square" test "$(phys "$dir/4.png")" = "1 1"
if [[ $raw_size == 320x200 ]]; then
    check "raw keeps the 5:6 pixels of 320x200 in the PNG and the GIF" \
        test "$(phys "$dir/raw.png")" = "6 5" -a "$(aspect_byte "$dir/raw.gif")" = 38
fi
# A bad value, on the command line or in the settings file: one line naming the fix, exit 2.
mkdir -p "$work/config/warpfield-tilepan"
echo 'output-scale = 9' >"$work/config/warpfield-tilepan/settings"
for how in "--output-scale 0" "--output-scale big" "--output-scale 4x" "settings"; do
    if [[ $how == settings ]]; then
        XDG_CONFIG_HOME=$work/config "$program" --display none --frames 2 </dev/null >/dev/null 2>"$work/err"
    else
        # shellcheck disable=SC2086
        XDG_CONFIG_HOME=$work/none "$program" --display none --frames 2 $how </dev/null >/dev/null 2>"$work/err"
    fi
    status=$?
    check "'$how' exits 2 (got $status)" test "$status" = 2
    check "'$how' is one line naming the values" \
        test "$(wc -l <"$work/err")" = 1 -a "$(grep -c 'use --output-scale raw, 1, 2, 3, 4, 5, 6, 7 or 8' "$work/err")" = 1
done

check "no partial file anywhere" no_partials
checks_done
