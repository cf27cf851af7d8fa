// splitscroll: a 640x352 playfield scrolled smoothly under a 320x176 view by
// the CRTC start address (whole bytes, four pixels) and the attribute
// controller's pel panning (the pixels between), above a status bar that the
// line compare holds still at the bottom of the screen.
#pragma once

#include <cstdint>

// Each plane holds rows of 160 bytes (640 pixels): the status bar's 24 rows
// from offset 0, where the split screen starts, then the playfield.
inline constexpr std::int32_t row_bytes = 160;
inline constexpr std::int32_t status_rows = 24;
inline constexpr std::int32_t playfield_offset = status_rows * row_bytes;
inline constexpr std::int32_t playfield_width = 640;
inline constexpr std::int32_t playfield_height = 352;
inline constexpr std::int32_t view_rows = 200 - status_rows;  // 176
// The last scan line of the playfield: mode 13h shows each row on two scan
// lines, so rows 0-175 are scan lines 0-351 and the split starts on 352.
inline constexpr std::uint32_t split_line_compare = 2 * view_rows - 1;

struct scroll_state {
    std::int32_t x = 0;   // the view's left pixel in the playfield: 0-320
    std::int32_t y = 0;   // its top row: 0-176
    std::int32_t dx = 1;  // pixels a frame; the view drifts right from the start
    std::int32_t dy = 0;
};
extern scroll_state scroll;

// The palette, the playfield and the status bar.
void draw_playfield();
void draw_status_bar();
// Moves the two markers in the status bar to the view's place.
void update_gauges();
// The frame loop, until Escape.
void scroll_loop();
