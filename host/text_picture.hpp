// The text screen as a picture: the 80x25 console drawn with the 8x16 VGA font
// into 640x400 pixels of two colours, light grey on black (attribute 07h),
// which a 4:3 monitor shows with pixels 5 wide by 6 tall.
#pragma once

#include "host/text_console.hpp"
#include "vga/frame.hpp"

namespace host {

// The DAC colours the text uses: index 0 black, index 7 light grey (6-bit 42).
inline constexpr std::uint8_t text_background_index = 0;
inline constexpr std::uint8_t text_foreground_index = 7;

// The BIOS sets the cursor to scan lines 13-14 of a 16-line cell (CR0A=0Dh,
// CR0B=0Eh).
inline constexpr int text_cursor_first_line = 13;
inline constexpr int text_cursor_last_line = 14;

// Draws the console, with the cursor when cursor is true, into picture.
void draw_text_picture(const TextConsole& console, bool cursor, vga::Frame* picture);

}  // namespace host
