#!/usr/bin/env bash
# Video recordings as a player reads them, with FFmpeg's own tools: the lossless .mkv decodes to
# exactly the frames --frames-dir writes; every format holds one video frame for every emulated
# frame at the rate the registers give; every format carries the pixel's shape, so a player
# shows the picture at 4:3 (320x200's pixels are 5:6, taller than wide); a run stopped by Ctrl+C
# leaves a playable file.
# Usage: video_test.sh TILEPAN WARPFIELD
set -uo pipefail
tilepan=$1
warpfield=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
source "$(dirname "$0")/../support/checks.sh"
export XDG_CONFIG_HOME=$work/config  # no user settings

frames_of() {  # frames_of FILE: video frames decoded, one by one
    ffprobe -v error -count_frames -select_streams v:0 -show_entries stream=nb_read_frames \
        -of csv=p=0 "$1"
}
field_of() {  # field_of FIELD FILE: a stream field as ffprobe gives it
    ffprobe -v error -select_streams v:0 -show_entries "stream=$1" -of csv=p=0 "$2"
}
# shows_4_3 FILE [SAR]: the display shape is 4:3 to a quarter of a percent (WebM keeps only a
# whole display width: 267x200 for 320x200), and the pixel shape is SAR exactly where given.
shows_4_3() {
    local sar dar
    IFS=, read -r sar dar < <(field_of sample_aspect_ratio,display_aspect_ratio "$1")
    echo "$1: SAR $sar, DAR $dar"
    [[ -z ${2:-} || $sar == "$2" ]] &&
        awk -v dar="$dar" 'BEGIN { split(dar, d, ":"); r = d[1] / d[2] / (4 / 3)
            exit !(d[2] > 0 && r > 0.9975 && r < 1.0025) }'
}
rate_near() {  # rate_near FRACTION EXACT: within a millionth (Matroska keeps whole nanoseconds)
    awk -v got="$1" -v want="$2" 'BEGIN {
        split(got, g, "/"); split(want, w, "/")
        r = (g[1] / g[2]) / (w[1] / w[2]); exit !(r > 0.999999 && r < 1.000001) }'
}

# The lossless .mkv against the PNGs of the same run, frame by frame, as RGB.
"$tilepan" --display none --keys 'x +10 right right +30 down +20' --frames 60 \
    --record "$work/run.mkv" --frames-dir "$work/png" </dev/null >/dev/null 2>"$work/err"
check "tilepan records a .mkv beside the frames folder" test $? = 0 -a -s "$work/run.mkv"
ffmpeg -v error -i "$work/run.mkv" -fps_mode passthrough -f rawvideo -pix_fmt rgb24 "$work/mkv.rgb"
ffmpeg -v error -i "$work/png/%06d.png" -fps_mode passthrough -f rawvideo -pix_fmt rgb24 "$work/png.rgb"
check "the .mkv holds 60 frames, as the folder does" test "$(frames_of "$work/run.mkv")" = 60 -a \
    "$(find "$work/png" -name '*.png' | wc -l)" = 60
check "the .mkv's frames are the PNGs' pixels exactly" cmp -s "$work/mkv.rgb" "$work/png.rgb"

# Every format: one video frame for each emulated frame, at the registers' rate. tilepan runs
# at 25175000/359200 Hz (70.086), warpfield at 25175000/421600 (59.713).
for program in "$tilepan:125875/1796" "$warpfield:125875/2108"; do
    exe=${program%:*}
    rate=${program##*:}
    name=$(basename "$exe")
    for kind in mp4 webm mkv; do
        out=$work/$name.$kind
        "$exe" --display none --keys 'x +5 right +20' --frames 45 --record "$out" </dev/null \
            >/dev/null 2>"$work/err"
        check "$name records a .$kind" test $? = 0 -a -s "$out"
        check "$name's .$kind holds one frame for each of the 45" test "$(frames_of "$out")" = 45
        # 320x200's pixels are 5:6, 320x240's square; WebM says it as a display size alone.
        sar=$([[ $name == tilepan ]] && echo 5:6 || echo 1:1)
        [[ $kind == webm && $name == tilepan ]] && sar=
        check "$name's .$kind shows at 4:3${sar:+, pixels $sar}" shows_4_3 "$out" $sar
        got=$(field_of avg_frame_rate "$out")
        if [[ $kind == mp4 ]]; then
            check "$name's .mp4 is at exactly $rate frames a second (got $got)" \
                test "$got" = "$rate" -a "$(field_of r_frame_rate "$out")" = "$rate"
        else
            check "$name's .$kind is at $rate frames a second to a millionth (got $got)" \
                rate_near "$got" "$rate"
        fi
    done
done
check "the .mp4 is H.264" test "$(field_of codec_name "$work/tilepan.mp4")" = h264
check "the .webm is VP9" test "$(field_of codec_name "$work/tilepan.webm")" = vp9
check "the .mkv is FFV1" test "$(field_of codec_name "$work/tilepan.mkv")" = ffv1

# --output-scale 4: the same run at 1280x960. The lossless .mkv decodes to the scaled PNGs of
# the frames folder written beside it, and the .mp4 keeps the frame count and the exact rate.
"$tilepan" --display none --keys 'x +10 right right +30 down +20' --frames 60 --output-scale 4 \
    --record "$work/big.mkv" --frames-dir "$work/bigpng" </dev/null >/dev/null 2>"$work/err"
check "tilepan records a .mkv at --output-scale 4" test $? = 0 -a -s "$work/big.mkv"
check "the scaled .mkv is 1280x960" test "$(field_of width,height "$work/big.mkv")" = 1280,960
check "the scaled .mkv holds the 60 frames" test "$(frames_of "$work/big.mkv")" = 60
ffmpeg -v error -i "$work/big.mkv" -fps_mode passthrough -f rawvideo -pix_fmt rgb24 "$work/big-mkv.rgb"
ffmpeg -v error -i "$work/bigpng/%06d.png" -fps_mode passthrough -f rawvideo -pix_fmt rgb24 \
    "$work/big-png.rgb"
check "the scaled .mkv's frames are the scaled PNGs' pixels exactly" \
    cmp -s "$work/big-mkv.rgb" "$work/big-png.rgb"
"$tilepan" --display none --keys 'x +5 right +20' --frames 45 --output-scale 4 \
    --record "$work/big.mp4" </dev/null >/dev/null 2>"$work/err"
got=$(field_of avg_frame_rate "$work/big.mp4")
check "the scaled .mp4 is 1280x960" test "$(field_of width,height "$work/big.mp4")" = 1280,960
check "the scaled .mp4 holds one frame for each of the 45" test "$(frames_of "$work/big.mp4")" = 45
check "the scaled .mp4 is at exactly 125875/1796 frames a second (got $got)" \
    test "$got" = 125875/1796 -a "$(field_of r_frame_rate "$work/big.mp4")" = 125875/1796
# Scaled to 4:3, the pixels are square, in every format.
"$tilepan" --display none --keys 'x +5' --frames 10 --output-scale 2 --record "$work/big.webm" \
    </dev/null >/dev/null 2>"$work/err"
for kind in mp4 webm mkv; do
    check "the scaled .$kind shows at 4:3 with square pixels" shows_4_3 "$work/big.$kind" 1:1
done

# Ctrl+C part-way: the recording so far, complete and playable (the .mp4's index is written at
# the end, so it is the one that shows it).
"$tilepan" --display none --clock real --keys 'x +100000' --record "$work/stopped.mp4" \
    </dev/null >/dev/null 2>"$work/err" &
pid=$!
sleep 3
kill -INT "$pid"
wait "$pid"
status=$?
check "Ctrl+C ends the run with 130" test "$status" = 130
check "Ctrl+C says what it kept" grep -q "kept $work/stopped.mp4 (" "$work/err"
kept=$(sed -n 's/.*stopped.mp4 (\([0-9]*\) frames).*/\1/p' "$work/err")
check "the stopped .mp4 decodes without an error" \
    test -z "$(ffmpeg -v error -i "$work/stopped.mp4" -f null - 2>&1)"
check "the stopped .mp4 holds the frames it says it kept ($kept)" \
    test -n "$kept" -a "$(frames_of "$work/stopped.mp4")" = "$kept"
check "no partial file is left" test -z "$(find "$work" -name '*.partial')"

checks_done video
