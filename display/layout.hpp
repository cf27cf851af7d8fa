// A program's display layout: the width of a row in each plane, how much the
// clears zero, and whether the CRTC's offset register is set to that width.
// Each program gives its own in `this_program` (display/program.hpp) and the one
// display layer reads it at run time.
#pragma once

#include <cstdint>

struct display_layout {
    // Bytes a row in one plane: four pixels a byte, one in each plane.
    std::int32_t row_bytes;
    // Bytes zeroed from frame_buffer by planar_mode_on and clear_all_planes, in
    // all four planes at once.
    std::uint32_t clear_bytes;
    // Whether planar_mode_on writes CRTC 13h (offset) := row_bytes / 2. In byte
    // mode the CRTC steps twice the offset from row to row (FreeVGA, CR13), so
    // without it a row stays the 80 bytes of mode 13h's 28h.
    bool sets_offset_register;
};
