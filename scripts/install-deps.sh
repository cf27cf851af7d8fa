#!/usr/bin/env bash
# Installs the Debian 12 packages the build, the tests and the hosts need.
# Idempotent: packages already there are left alone, and apt is only asked
# when something is missing.
set -euo pipefail

packages=(
    build-essential cmake ninja-build pkg-config clang-format
    libgtest-dev libgmock-dev libbenchmark-dev
    libpng-dev libgif-dev zlib1g-dev
    libavformat-dev libavcodec-dev libswscale-dev libavutil-dev
    libsdl2-dev libx11-dev libchafa-dev libtermkey-dev libimgui-dev
    fonts-pc libfreetype-dev libncurses-dev
    dpkg-dev man-db desktop-file-utils
)
# The tests also drive the hosts from outside, as a user would: an X server
# without a GPU, keys, screenshots and the X server's own count of updates for
# the window, and a window manager (openbox) for full screen as a desktop gives it and for the
# inspector's placement beside the picture; tmux and xterm for the terminal; lintian for
# Debian's checks of the package; ffmpeg and ffprobe to read the videos back.
if [[ "${WITH_TEST_TOOLS:-0}" == 1 ]]; then
    packages+=(xvfb xdotool imagemagick libxdamage-dev libgl1-mesa-dri mesa-utils
        tmux xterm x11-utils fonts-dejavu-core lintian ffmpeg openbox)
fi
# The browser build (scripts/web.sh) and its tests in a headless browser.
if [[ "${WITH_WEB:-0}" == 1 ]]; then
    packages+=(emscripten binaryen clang lld node-acorn chromium python3)
    # A node and npm from elsewhere (a newer release's own package) serve as well.
    command -v node >/dev/null || packages+=(nodejs)
    command -v npm >/dev/null || packages+=(npm)
fi
if [[ "${WITH_FUZZER:-0}" == 1 ]]; then
    packages+=(clang libclang-rt-14-dev)
fi

missing=()
for p in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
        missing+=("$p")
    fi
done
if ((${#missing[@]} == 0)); then
    exit 0
fi

sudo=()
if [[ $(id -u) != 0 ]]; then
    sudo=(sudo)
fi
echo "install-deps.sh: installing the Debian packages the build and tests need: ${missing[*]}" >&2
export DEBIAN_FRONTEND=noninteractive
"${sudo[@]}" apt-get update -q
"${sudo[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}"
