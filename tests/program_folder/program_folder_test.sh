#!/usr/bin/env bash
# A new program as a folder of its own (hello/: sources, manual.txt, hello.desktop and a
# CMakeLists.txt calling add_vga_program), configured in a throwaway project against the
# built tree, built with its system files, and run headless: its screenshot must show the
# white square it draws.
# Usage: program_folder_test.sh BUILD_DIR SOURCE_DIR CXX_COMPILER BUILD_TYPE
set -uo pipefail
build=$1
source_dir=$2
compiler=$3
build_type=$4
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
source "$source_dir/tests/support/checks.sh"

mkdir "$work/project"
cp -r "$source_dir/tests/program_folder/hello" "$work/project/hello"
cat >"$work/project/CMakeLists.txt" <<END
cmake_minimum_required(VERSION 3.25)
project(program_folder_check VERSION 1.0.0 LANGUAGES CXX)
include("$build/vga_program_kit.cmake")
add_subdirectory(hello)
END

check_stderr=$work/log
cmake -S "$work/project" -B "$work/build" -G Ninja -DCMAKE_CXX_COMPILER="$compiler" \
    -DCMAKE_BUILD_TYPE="$build_type" >"$work/log" 2>&1
check "the folder configures" test $? = 0
ninja -C "$work/build" >"$work/log" 2>&1
check "the program, its library and its system files build" test $? = 0
check_stderr=
out=$work/build/hello/system_files
check "a manual page" test -s "$out/hello.6.gz"
check "a bash completion" test -s "$out/completion/hello"
check "icons" test -s "$out/icons/48x48/apps/hello.png"
check "the library for its tests" test -s "$work/build/hello/CMakeFiles/hello_lib.dir/main.cpp.o"

timeout 60 "$work/build/hello/hello" --display none --frames 3 --screenshot "$work/shot.png" \
    </dev/null >"$work/out" 2>"$work/err"
status=$?
check_stderr=$work/err
check "runs headless and ends after its frames" test "$status" = 0

# The square covers columns 140-179 and rows 80-119 of 320x200; the rest was cleared.
pixel() {  # pixel X Y: its red, green and blue, 0..255 each
    convert "$work/shot.png" -format "%[fx:int(255*p{$1,$2}.r)],%[fx:int(255*p{$1,$2}.g)],%[fx:int(255*p{$1,$2}.b)]" \
        info: 2>/dev/null
}
check "a 320x200 picture" test "$(identify -format %wx%h "$work/shot.png" 2>/dev/null)" = 320x200
for xy in "140 80" "179 119" "160 100"; do
    # shellcheck disable=SC2086
    check "white at $xy" test "$(pixel $xy)" = 255,255,255
done
for xy in "139 80" "180 100" "160 79" "160 120" "0 0" "319 199"; do
    # shellcheck disable=SC2086
    check "black at $xy" test "$(pixel $xy)" = 0,0,0
done

# The smallest program in docs/architecture.md ("Adding a program") is this folder's main.cpp.
awk '/^## Adding a program/ { on = 1 } on && /^```cpp$/ { copy = 1; next } copy && /^```$/ { exit }
     copy { print }' "$source_dir/docs/architecture.md" >"$work/doc_main.cpp"
check "docs/architecture.md shows hello/main.cpp as it is" \
    cmp -s "$work/doc_main.cpp" "$source_dir/tests/program_folder/hello/main.cpp"
checks_done program_folder
