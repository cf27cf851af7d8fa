#!/usr/bin/env bash
# Installs the Debian 12 packages the build, the tests and the hosts need.
# Idempotent: packages already there are left alone, and apt is only asked
# when something is missing.
set -euo pipefail

packages=(
    build-essential cmake ninja-build pkg-config clang-format
    libgtest-dev libgmock-dev libbenchmark-dev
    libpng-dev libgif-dev
    libsdl2-dev libchafa-dev libtermkey-dev
    console-setup-linux
    libncurses-dev tmux xterm xvfb x11-utils imagemagick fonts-dejavu-core
)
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
echo "Installing: ${missing[*]}" >&2
export DEBIAN_FRONTEND=noninteractive
"${sudo[@]}" apt-get update -q
"${sudo[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}"
