#!/usr/bin/env bash
# The Debian package as a user gets it: built with cpack from a built tree, unpacked into a
# temporary root, and used from there.
# Usage: package_test.sh BUILD_DIR SOURCE_DIR
set -uo pipefail
build=$1
source_dir=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failed=0

fail() {
    echo "FAILED: $*" >&2
    failed=1
}

for tool in cpack dpkg-deb dpkg-shlibdeps man desktop-file-validate lintian; do
    if ! command -v "$tool" >/dev/null; then
        echo "package_test: $tool is missing: run WITH_TEST_TOOLS=1 scripts/install-deps.sh" >&2
        exit 1
    fi
done

if ! cpack -G DEB --config "$build/CPackConfig.cmake" -B "$work/out" >"$work/cpack.log" 2>&1; then
    cat "$work/cpack.log" >&2
    echo "package_test: cpack -G DEB failed (log above)" >&2
    exit 1
fi
debs=("$work"/out/warpfield-tilepan_*.deb)
if [[ ${#debs[@]} != 1 || ! -f ${debs[0]} ]]; then
    echo "package_test: expected one warpfield-tilepan_*.deb, found: ${debs[*]}" >&2
    exit 1
fi
deb=${debs[0]}
root=$work/root
dpkg-deb -x "$deb" "$root"
usr=$root/usr

# Debian's own checks: no errors, and every warning explained in docs/packaging.md.
lintian --tag-display-limit 0 "$deb" >"$work/lintian.log" 2>&1
[[ $? -le 1 ]] || fail "lintian could not check the package: $(cat "$work/lintian.log")"
grep -v '^running with root privileges' "$work/lintian.log" >"$work/lintian.tags"
if grep -q '^E: ' "$work/lintian.tags"; then
    fail "lintian reports errors: $(grep '^E: ' "$work/lintian.tags" | tr '\n' ';')"
fi
while read -r tag; do
    grep -qF -- "$tag" "$source_dir/docs/packaging.md" ||
        fail "lintian warns $tag, which docs/packaging.md does not explain"
done < <(sed -n 's/^W: [^:]*: \([a-z0-9-]*\).*/\1/p' "$work/lintian.tags" | sort -u)
[[ $(dpkg-deb -f "$deb" Recommends) == *bash-completion* ]] || fail "the package does not recommend bash-completion"
[[ $(dpkg-deb -f "$deb" Maintainer) == *" <"*@*">" ]] || fail "the Maintainer is not a name and <address>"

# The dependencies come from the programs' libraries.
depends=$(dpkg-deb -f "$deb" Depends)
for library in libc6 libstdc++6 libpng16-16 libgif7 libsdl2-2.0-0 libchafa0 libtermkey1; do
    [[ $depends == *"$library "* ]] || fail "Depends lacks $library: $depends"
done

# Every package it depends on is named in docs/packaging.md's Depends list (the versions
# follow the build's flags; the names follow the libraries linked).
documented=$(sed -n '/^Depends:/,/^Recommends:/p' "$source_dir/docs/packaging.md")
for package in $(tr ',' '\n' <<<"$depends" | awk '{print $1}'); do
    [[ $documented == *"$package "* || $documented == *"$package"$'\n'* || $documented == *"$package" ]] ||
        fail "docs/packaging.md's Depends list lacks $package (the package: $depends)"
done

# Every file the package holds is listed in docs/packaging.md, so the docs keep up with it.
while read -r path; do
    grep -qF "$path" "$source_dir/docs/packaging.md" || fail "docs/packaging.md does not list $path"
done < <(dpkg-deb -c "$deb" | awk '$1 !~ /^d/ { sub(/^\.\//, "", $6); print "/" $6 }')

# The programs run from the unpacked root, in a folder of their own: nothing is read from the
# build or source tree.
mkdir "$work/run"
(
    cd "$work/run" || exit 1
    "$root/usr/games/warpfield" --display none --frames 10 </dev/null >"$work/warpfield.out" 2>&1
) || fail "warpfield --display none --frames 10 exits non-zero: $(cat "$work/warpfield.out")"
version=$("$root/usr/games/tilepan" --version) || fail "tilepan --version exits non-zero"
[[ $version == "tilepan "[0-9]* ]] || fail "tilepan --version says '$version'"
[[ $version == *"VileR"*"Attribution-ShareAlike"* ]] || fail "tilepan --version does not credit the font: $version"
copyright=$usr/share/doc/warpfield-tilepan/copyright
for licence in "License: Expat" "License: CC-BY-SA-4.0" "Attribution-ShareAlike 4.0 International"; do
    grep -qF "$licence" "$copyright" || fail "the copyright file lacks '$licence'"
done
zcat "$usr/share/doc/warpfield-tilepan/changelog.gz" | head -1 | grep -q "^warpfield-tilepan ($(dpkg-deb -f "$deb" Version))" ||
    fail "changelog.gz does not start with this version"

png_size() {  # png_size FILE: "WIDTHxHEIGHT" from a PNG's header, nothing for another file
    [[ $(head -c 4 "$1" 2>/dev/null | tail -c 3) == PNG ]] || return
    local -a b
    read -ra b < <(od -An -tu1 -j16 -N8 "$1")
    echo "$(((b[0] << 24) | (b[1] << 16) | (b[2] << 8) | b[3]))x$(((b[4] << 24) | (b[5] << 16) | (b[6] << 8) | b[7]))"
}

for program in warpfield tilepan; do
    page=$usr/share/man/man6/$program.6.gz
    warnings=$(MANWIDTH=80 man --warnings -l "$page" 2>&1 >/dev/null)
    [[ -z $warnings ]] || fail "man -l $program.6.gz warns: $warnings"
    text=$(MANWIDTH=80 man -l "$page" 2>/dev/null)
    for section in NAME SYNOPSIS DESCRIPTION OPTIONS KEYS "EXIT STATUS" ENVIRONMENT FILES EXAMPLES "SEE ALSO"; do
        grep -q "^$section\$" <<<"$text" || fail "$program's manual page has no $section"
    done
    # Every option the program's --help lists is on its page and offered after "--".
    for variable in DISPLAY TERM COLORTERM VGA_DEMOS_RENDERER; do
        grep -q "^       $variable" <<<"$text" || fail "$program's ENVIRONMENT lacks $variable"
    done
    options=$("$root/usr/games/$program" --help | grep -oE '^  (-[a-z], )?--[a-z-]+' | grep -oE -- '--[a-z-]+')
    offered=$(bash -c 'source "$1"; COMP_WORDS=("$2" --); COMP_CWORD=1; "_$2"; printf "%s\n" "${COMPREPLY[@]}"' \
        _ "$usr/share/bash-completion/completions/$program" "$program")
    for option in $options; do
        grep -qF -- "$option" <<<"$text" || fail "$program's manual page lacks $option"
        grep -qxF -- "$option" <<<"$offered" || fail "$program's completion does not offer $option"
    done

    desktop=$usr/share/applications/$program.desktop
    desktop-file-validate "$desktop" || fail "$program.desktop is not valid"
    grep -qx "Exec=$program --display window" "$desktop" || fail "$program.desktop does not open a window"
    icon_name=$(sed -n 's/^Icon=//p' "$desktop")
    for size in 16 22 24 32 48 64 128 256; do
        icon=$usr/share/icons/hicolor/${size}x$size/apps/$icon_name.png
        [[ $(png_size "$icon") == "${size}x$size" ]] || fail "no ${size}x$size PNG icon at $icon"
    done
done

# Completion from the installed scripts: COMP_WORDS as bash splits the line, cursor on the last.
complete_line() {  # complete_line PROGRAM WORD...: prints what is offered, one a line
    local program=$1
    shift
    bash -c 'source "$1"; shift; COMP_WORDS=("$@"); COMP_CWORD=$(($# - 1)); "_${COMP_WORDS[0]}"; printf "%s\n" "${COMPREPLY[@]}"' \
        _ "$usr/share/bash-completion/completions/$program" "$program" "$@"
}
for program in warpfield tilepan; do
    grep -qx -- --display <<<"$(complete_line "$program" --dis)" ||
        fail "$program: --dis does not complete to --display"
    grep -qx window <<<"$(complete_line "$program" --display "")" ||
        fail "$program: --display does not offer window"
    grep -qx virtual <<<"$(complete_line "$program" --clock "")" ||
        fail "$program: --clock does not offer virtual"
    # Every key-script word offered is one the program takes.
    words=$(complete_line "$program" --keys "" | tr '\n' ' ')
    [[ $words == *right* ]] || fail "$program: --keys does not offer right: $words"
    "$root/usr/games/$program" --display none --keys "x $words" --frames 2 </dev/null >/dev/null 2>"$work/keys.err" ||
        fail "$program refuses the key words its completion offers: $(cat "$work/keys.err")"
done

exit "$failed"
