// The display layout, fixed per program when it is built: the build compiles
// the display layer once for each program with DISPLAY_LAYOUT_WARPFIELD or
// DISPLAY_LAYOUT_TILEPAN.
#pragma once

#include <cstdint>

#if defined(DISPLAY_LAYOUT_WARPFIELD)
// 320 pixels a row: the offset register keeps the 40 words of the mode set.
inline constexpr std::int32_t row_bytes = 80;
inline constexpr std::uint32_t clear_bytes = 64000;
inline constexpr bool sets_offset_register = false;
#elif defined(DISPLAY_LAYOUT_TILEPAN)
// 640 pixels a row, over the whole 64 KiB of every plane.
inline constexpr std::int32_t row_bytes = 160;
inline constexpr std::uint32_t clear_bytes = 65536;
inline constexpr bool sets_offset_register = true;
#else
#error "define DISPLAY_LAYOUT_WARPFIELD or DISPLAY_LAYOUT_TILEPAN"
#endif
