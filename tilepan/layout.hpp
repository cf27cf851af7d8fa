// tilepan's display layout: a virtual screen 640 pixels wide over all 64 KiB
// of every plane.
#pragma once

#include "display/layout.hpp"

inline constexpr display_layout tilepan_layout = {
    .row_bytes = 160,              // 640 pixels
    .clear_bytes = 65536,          // the whole plane
    .sets_offset_register = true,  // 50h: 160 bytes a row
};
