// The planar display layer: unchained 256-colour addressing, the row width
// and timing each program needs, a draw page and a view start. One build
// serves every program: the row width, clear size and offset register come
// from the running program's layout (display/layout.hpp).
#pragma once

#include <cstdint>

#include "display/layout.hpp"
#include "display/os2.hpp"
#include "display/port_io.hpp"
#include "display/program.hpp"
#include "display/runtime.hpp"
#include "display/video_pointer.hpp"

struct display_state {
    std::int32_t page_height = 200;       // pixel rows per page; timing_320x240 makes it 240
    std::uint32_t view_start = 0;         // start address last given to the CRTC
    std::int32_t draw_base = 0;           // plane offset of the page being drawn
    video_pointer frame_buffer;           // the VGA window, set once at start-up
    std::int32_t palette_port_state = 0;  // 0 unasked, 1 granted, -1 refused
    // Sequencer map-mask words for planes 0-3: index 2 in the low byte, the
    // plane's bit in the high byte. tilepan's tile drawing writes them.
    std::uint32_t plane_mask_words[4] = {0x0102, 0x0202, 0x0402, 0x0802};
};

extern display_state display;

// The layout the layer works in: the running program's (`this_program.layout`),
// unless a test points it at another.
extern const display_layout* display_layout_in_use;

void planar_mode_on();
void timing_320x240();
void clear_all_planes();
void set_draw_base(std::int32_t offset);
void set_view_start(std::uint32_t offset);
void set_draw_page(std::int32_t page);
void show_page(std::int32_t page);
void set_view(std::int32_t page, std::int32_t offset);
void put_pixel(std::int32_t x, std::int32_t y, std::int32_t colour);
void load_palette(const std::uint8_t* rgb, std::int32_t first, std::int32_t count,
                  std::int32_t wait);
