// Register writes as the VGA tests make them, the way a program makes them
// through the ports: an index and its data in one 16-bit write for the
// sequencer (3C4h), the CRT controller (3D4h) and the graphics controller
// (3CEh); the attribute controller's index, then its data, at 3C0h once a
// read of 3DAh has set its flip-flop to the index (FreeVGA, "Accessing the
// VGA Registers").
#pragma once

#include <cstdint>

#include "vga/adapter.hpp"

namespace test_support {

inline void seq(vga::Adapter& a, int index, int value) {
    a.out16(0x3C4, static_cast<std::uint16_t>(value << 8 | index));
}
inline void crtc(vga::Adapter& a, int index, int value) {
    a.out16(0x3D4, static_cast<std::uint16_t>(value << 8 | index));
}
inline void gr(vga::Adapter& a, int index, int value) {
    a.out16(0x3CE, static_cast<std::uint16_t>(value << 8 | index));
}
// Index bit 5 set: the screen keeps showing the palette.
inline void attribute(vga::Adapter& a, int index, int value) {
    (void)a.in8(0x3DA);
    a.out8(0x3C0, static_cast<std::uint8_t>(index | 0x20));
    a.out8(0x3C0, static_cast<std::uint8_t>(value));
}

// Mode 13h unchained: memory mode 06h (planar, no odd/even, 256 KiB), the
// underline location's doubleword mode off and byte mode in the mode control.
inline void unchain(vga::Adapter& a) {
    seq(a, 0x04, 0x06);
    crtc(a, 0x14, 0x00);
    crtc(a, 0x17, 0xE3);
}

// Mode 13h's timing taken to 320x240: 480 scan lines shown of 527, at 60 Hz
// (the 25 MHz clock with both syncs negative, CR00-07 unprotected first).
inline void timing_240(vga::Adapter& a) {
    a.out8(0x3C2, 0xE3);
    for (std::uint16_t w : {0x2C11, 0x0D06, 0x3E07, 0xEA10, 0xAC11, 0xDF12, 0xE715, 0x0616}) {
        a.out16(0x3D4, w);
    }
}

}  // namespace test_support
