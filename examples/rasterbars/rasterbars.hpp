// rasterbars: colour bars made by changing DAC colour 0 at every horizontal
// blank, over a picture of pillars drawn in other colours.
#pragma once

#include <cstdint>

inline constexpr int scan_lines = 400;  // mode 13h: 200 rows, each shown twice
inline constexpr int bar_count = 4;

struct bar_motion {
    std::int32_t phase = 0;    // 0-255 round the sine table
    std::int32_t speed = 2;    // table steps a frame
    std::int32_t spread = 24;  // table steps from one bar to the next
};
extern bar_motion motion;

// Colour 0 for each scan line of the coming frame, 6 bits a component.
extern std::uint8_t line_colours[scan_lines][3];

// The pillars' palette and picture, and the sine table.
void draw_pillars();
// line_colours for the bars at the present phase.
void make_bars();
// The frame loop, until Escape.
void bar_loop();
