#!/usr/bin/env bash
# Sets up a fresh Debian 12 machine, builds everything and runs every test.
#   scripts/test.sh          the tests
#   SANITIZE=1 scripts/test.sh   the same under AddressSanitizer and UBSan
#   FUZZ_RUNS=N scripts/test.sh  also throw N random inputs at the adapter (clang);
#                                bench/fuzz/fuzz_bench.sh runs it for a set time
set -euo pipefail
cd "$(dirname "$0")/.."

WITH_TEST_TOOLS=1 WITH_WEB=1 WITH_FUZZER=$([[ -n "${FUZZ_RUNS:-}" ]] && echo 1 || echo 0) scripts/install-deps.sh

# The sources as clang-format writes them: a difference names the files and
# the command that fixes them.
scripts/check-format.sh

# The browser build, and puppeteer-core (tests/web's package-lock.json) to
# drive its page in headless chromium.
scripts/web.sh build
if [[ ! tests/web/node_modules/.package-lock.json -nt tests/web/package-lock.json ]]; then
    npm ci --prefix tests/web --no-audit --no-fund --loglevel=error
fi
web_site=(-DVGA_WEB_SITE="$PWD/build-web/site")

# The tests run as a new user's would: no settings file of the user's own.
config_home=$(mktemp -d)
trap 'rm -rf "$config_home"' EXIT
export XDG_CONFIG_HOME="$config_home"

jobs=$(nproc)
if [[ "${SANITIZE:-0}" == 1 ]]; then
    dir=build-sanitize
    cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DVGA_SANITIZE=ON -DVGA_BENCH=OFF \
        "${web_site[@]}" >/dev/null
else
    dir=build-test
    cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "${web_site[@]}" >/dev/null
fi
ninja -C "$dir"
ctest --test-dir "$dir" --output-on-failure -j "$jobs"

if [[ -n "${FUZZ_RUNS:-}" ]]; then
    cmake -S . -B build-fuzz -G Ninja -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_C_COMPILER=clang \
        -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVGA_FUZZ=ON -DVGA_TESTS=OFF -DVGA_BENCH=OFF \
        -DVGA_WINDOW=OFF -DVGA_TERMINAL=OFF >/dev/null
    ninja -C build-fuzz adapter_fuzz
    # Work on a copy: libFuzzer adds what it finds to the first corpus folder.
    # Inputs of up to 16 KiB (about 6,000 adapter operations) from the start.
    corpus=$(mktemp -d)
    trap 'rm -rf "$corpus" "$config_home"' EXIT
    cp fuzz/corpus/* "$corpus"/
    build-fuzz/fuzz/adapter_fuzz -runs="$FUZZ_RUNS" -max_len=16384 -len_control=0 \
        -dict=fuzz/adapter.dict -seed=1 "$corpus"
fi
