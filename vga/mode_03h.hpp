// Mode 03h, the 80x25 colour text mode the machine starts in, as the video
// BIOS sets it: register values and the 64-colour palette, kept as data so
// that a port trace of the mode set can be read against them.
#pragma once

#include <array>
#include <cstdint>

#include "vga/frame.hpp"

namespace vga::mode_03h {

// 28.322 MHz (bits 2-3 = 01), colour I/O, page bit, -hsync +vsync: 400 lines.
inline constexpr std::uint8_t misc_output = 0x67;

inline constexpr std::array<std::uint8_t, 5> sequencer = {
    0x03,  // 00 reset: both resets off (running)
    0x00,  // 01 clocking mode: 9-dot characters
    0x03,  // 02 map mask: planes 0 and 1 (characters and attributes)
    0x00,  // 03 character map select: maps A and B both the font at plane 2 offset 0
    0x02,  // 04 memory mode: odd/even, extended memory, chain-4 off
};

inline constexpr std::array<std::uint8_t, 25> crtc = {
    0x5F, 0x4F,
    0x50, 0x82,  // 00-03 horizontal total 100, display end 80, blanking start/end
    0x55, 0x81,
    0xBF, 0x1F,  // 04-07 retrace start/end, vertical total 1BFh, overflow
    0x00, 0x4F,
    0x0D, 0x0E,  // 08-0B preset row scan, 16 lines a row, cursor lines 13-14
    0x00, 0x00,
    0x00, 0x00,  // 0C-0F start address 0, cursor location 0
    0x9C, 0x8E,
    0x8F, 0x28,  // 10-13 retrace start 19Ch, end (protect on), display end 18Fh, offset 40
    0x1F, 0x96,
    0xB9, 0xA3,  // 14-17 underline line 31 (none), blanking start/end, word mode
    0xFF,        // 18 line compare
};

inline constexpr std::array<std::uint8_t, 9> graphics = {
    0x00, 0x00, 0x00, 0x00, 0x00,  // 00-04 set/reset, enable, colour compare, rotate, read map
    0x10,                          // 05 mode: odd/even reads
    0x0E,                          // 06 misc: text, chain odd/even, memory at B8000h 32 KiB
    0x00, 0xFF,                    // 07-08 colour don't care, bit mask
};

inline constexpr std::array<std::uint8_t, 21> attribute = {
    0x00, 0x01, 0x02, 0x03, 0x04, 0x05, 0x14, 0x07,  // 00-0F palette: the 16 colours of the
    0x38, 0x39, 0x3A, 0x3B, 0x3C, 0x3D, 0x3E, 0x3F,  // 64-colour set (6 is brown, not 14h)
    0x0C,                                            // 10 mode: text, line graphics, blink
    0x00, 0x0F, 0x08, 0x00,                          // 11-14 overscan, planes, panning 8 (none
                                                     // in 9-dot modes), colour select
};

// The 64-colour set the BIOS loads into DAC 0-63: each index bit is one
// gun's part, bits 2-0 red, green, blue at 2/3 (2Ah) and bits 5-3 the same at
// 1/3 (15h).
std::array<Rgb, 64> palette();

// Where the mode set puts the text: the 32 KiB window at B8000h.
inline constexpr std::uint32_t text_window = 0xB8000;
inline constexpr int columns = 80;
inline constexpr int rows = 25;
// A cleared cell: a space in light grey on black.
inline constexpr std::uint8_t blank_character = 0x20;
inline constexpr std::uint8_t normal_attribute = 0x07;

}  // namespace vga::mode_03h
