// Mode 13h, 320x200 with 256 colours, as the video BIOS sets it: register
// values and the default palette, kept as data so that a port trace of the
// mode set can be read against them.
#pragma once

#include <array>
#include <cstdint>

#include "vga/frame.hpp"

namespace vga::mode_13h {

inline constexpr std::uint8_t misc_output = 0x63;  // 25.175 MHz, colour I/O, -hsync +vsync

inline constexpr std::array<std::uint8_t, 5> sequencer = {
    0x03,  // 00 reset: both resets off (running)
    0x01,  // 01 clocking mode: 8-dot characters
    0x0F,  // 02 map mask: all planes
    0x00,  // 03 character map select
    0x0E,  // 04 memory mode: chain-4, odd/even off, extended memory
};

inline constexpr std::array<std::uint8_t, 25> crtc = {
    0x5F, 0x4F,
    0x50, 0x82,  // 00-03 horizontal total, display end, blanking start/end
    0x54, 0x80,
    0xBF, 0x1F,  // 04-07 retrace start/end, vertical total 1BFh, overflow
    0x00, 0x41,
    0x00, 0x00,  // 08-0B preset row scan, max scan line (2 lines a row), cursor
    0x00, 0x00,
    0x00, 0x00,  // 0C-0F start address 0, cursor location
    0x9C, 0x8E,
    0x8F, 0x28,  // 10-13 retrace start 19Ch, end (protect on), display end 18Fh, offset 40
    0x40, 0x96,
    0xB9, 0xA3,  // 14-17 doubleword addressing, blanking start/end, mode control
    0xFF,        // 18 line compare
};

inline constexpr std::array<std::uint8_t, 9> graphics = {
    0x00, 0x00, 0x00, 0x00, 0x00,  // 00-04 set/reset, enable, colour compare, rotate, read map
    0x40,                          // 05 mode: 256-colour shift
    0x05,                          // 06 misc: graphics, memory at A0000h 64 KiB
    0x0F, 0xFF,                    // 07-08 colour don't care, bit mask
};

inline constexpr std::array<std::uint8_t, 21> attribute = {
    0x00, 0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07,  // 00-0F palette: identity
    0x08, 0x09, 0x0A, 0x0B, 0x0C, 0x0D, 0x0E, 0x0F,  //
    0x41, 0x00, 0x0F, 0x00, 0x00,                    // 10 mode: graphics, 8-bit colour
};

// The default 256-colour palette, 6-bit intensities.
std::array<Rgb, 256> default_palette();

}  // namespace vga::mode_13h
