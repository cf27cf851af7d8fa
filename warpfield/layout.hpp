// warpfield's display layout: 320 pixels a row, two pages of 240 rows.
#pragma once

#include "display/layout.hpp"

inline constexpr display_layout warpfield_layout = {
    .row_bytes = 80,                // 320 pixels
    .clear_bytes = 64000,           // both pages (2 x 19200) and more
    .sets_offset_register = false,  // mode 13h's 28h already gives 80 bytes a row
};
