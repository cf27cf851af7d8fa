#!/usr/bin/env bash
# Makes the inspector's figures in docs/figures/ from --inspect-frames
# pictures (1280x1024, drawn as the window draws them), each with the pointer
# on the place it shows (--inspect-point), cropped to the feature it is about.
#
#   scripts/inspector-figures.sh [BUILD_DIR]     (default: build; needs ImageMagick)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
out=docs/figures
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
command -v convert >/dev/null || { echo "inspector-figures: ImageMagick's convert is missing (apt-get install imagemagick)" >&2; exit 1; }

# last PROGRAM KEYS FRAMES POINT: the last inspector picture of a headless run.
last() {
    local program=$1 keys=$2 frames=$3 point=$4 dir
    dir=$work/$(basename "$program")-$frames-${point//[:,]/-}
    "$build/$program" --display none --keys "$keys" --frames "$frames" --inspect-frames "$dir" \
        --inspect-point "$point" >/dev/null
    ls "$dir"/*.png | tail -1
}

# The whole inspector, one demo each, the pointer on a star and on the map.
cp "$(last warpfield/warpfield 'space +30' 40 pixel:150,300)" "$out/inspector-warpfield.png"
cp "$(last tilepan/tilepan 'x +5 right' 30 pixel:300,60)" "$out/inspector-tilepan.png"
# A register's tooltip: its bits, meaning and reference (the top of the
# register panel and the tooltip under it).
convert "$(last warpfield/warpfield 'space +30' 40 register:CR0D)" -crop 800x300+0+770 +repage \
    "$out/inspector-register.png"
# The beam strip: warpfield's wait on input status 1 as one span, its
# writes at the retrace, and the line under the pointer.
convert "$(last warpfield/warpfield 'space +30' 40 line:491)" -crop 1280x250+0+540 +repage \
    "$out/inspector-beam.png"
# The scanned-out frame of rasterbars: its bars are palette changes, marked
# at the rows they begin, and the chosen row's palette under it.
convert "$(last examples/rasterbars/rasterbars 'x +20' 24 scanned:160,60)" -crop 560x540+720+0 +repage \
    "$out/inspector-scanned.png"
# latchcopy's latches and the write mode 1 they meet, beside the palette.
convert "$(last examples/latchcopy/latchcopy 'x +20' 24 pixel:0,0)" -crop 490x254+790+770 +repage \
    "$out/inspector-latches.png"
# splitscroll: the rows below the split in cyan, and its AR10 whole.
split=$(last examples/splitscroll/splitscroll 'x +20' 24 register:AR10)
convert "$split" \( -clone 0 -crop 660x240+0+0 +repage \) \( -clone 0 -crop 780x110+480+735 +repage \) \
    -delete 0 -append "$out/inspector-split.png"
# warpfield stopped at a watchpoint, just after its start address write.
watch=$work/watch
"$build/warpfield/warpfield" --display none --keys 'x +40' --frames 41 --watch CR0C=4B \
    --inspect-frames "$watch" >/dev/null
cp "$watch/000039-hit-1.png" "$out/inspector-watchpoint.png"
# The legend of the marks' colours.
convert "$out/inspector-warpfield.png" -crop 560x200+720+320 +repage "$out/inspector-legend.png"
echo "inspector-figures: $(ls "$out"/inspector-*.png | wc -l) figures in $out"
