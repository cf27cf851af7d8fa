#!/usr/bin/env bash
# Writes the seed inputs of fuzz/corpus/ in adapter_fuzz's operation stream
# (the table at the top of adapter_fuzz.cpp): a few programs that reach the
# register states the demos use, for the fuzzer to start its mutations from.
set -euo pipefail
cd "$(dirname "$0")/corpus"

seed() {  # seed NAME HEX-BYTES...
    local name=$1
    shift
    local bytes
    bytes=$(printf '\\x%s' "$@")
    printf "$bytes" >"$name"
}

# The frame the mode set leaves, scanned out; then the mode set again from it.
seed mode-set-then-scan AC AD AC

# Chain-4 off and byte addressing; one store per plane through the map mask,
# a fill of the window, a read through each read map; a retrace, a scan-out.
seed unchained-planes \
    60 C4 04 06  60 D4 14 00  60 D4 17 E3 \
    60 C4 02 01  B0 00 00 11  60 C4 02 02  B0 00 00 22 \
    60 C4 02 04  B0 00 00 33  60 C4 02 08  B0 00 00 44 \
    60 C4 02 0F  D8 40 1F 55 FF 0F \
    60 CE 04 00  D0 00 00 00  60 CE 04 03  D0 00 00 00 \
    F0 F0 AC

# The 240-line timing: CR00-07 unprotected, then vertical total, overflow,
# retrace, display end and blanking for 480 scan lines; misc output's sync
# polarity; waits on the retrace bit, polled and stepped.
seed 240-line-timing \
    60 C4 04 06  60 D4 14 00  60 D4 17 E3 \
    00 C2 E3  60 D4 11 2C  60 D4 06 0D  60 D4 07 3E  60 D4 09 41 \
    60 D4 10 EA  60 D4 11 AC  60 D4 12 DF  60 D4 15 E7  60 D4 16 06 \
    90 DA  F0  90 DA  F0  90 DA  E8 00 10 00  90 DA  AC

# Palette cycling and a moving start address, latched at each retrace.
seed palette-and-start-address \
    00 C8 10  00 C9 3F  00 C9 00  00 C9 20  00 C7 10  90 C9  90 C9  90 C9 \
    60 D4 0C 01  60 D4 0D 40  F0 F0  AC \
    00 C8 10  00 C9 00  00 C9 3F  00 C9 00  60 D4 0D 90  F0 F0  AC

# The port trace on across a burst of attribute writes (3DAh resets the
# flip-flop), then off.
seed attribute-with-trace \
    AE  90 DA  00 C0 10  00 C0 41  00 C0 20  90 C1  AF  AC
