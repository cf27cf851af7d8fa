// tilepan's map: unscrambling it and drawing its tiles into the virtual screen.
#include "display/display.hpp"
#include "tilepan/assets/map_scramble.hpp"
#include "tilepan/assets/tile_assets.hpp"
#include "tilepan/tilepan.hpp"

void unscramble_map() {
    for (int i = 0; i < 300; ++i) {
        const unsigned char amount = i % 2 == 0 ? map_scramble_even : map_scramble_odd;
        scroll_map[i] = static_cast<unsigned char>(scroll_map[i] - amount);  // modulo 256
    }
}

void draw_tile(std::int32_t x, std::int32_t y, std::int32_t tile) {
    const std::int32_t destination = display.draw_base + y * 160 + x / 4;
    // Plane by plane: four map-mask writes a tile, and each row's 8 bytes of
    // the plane go as one block. The sheet keeps a row's four plane groups
    // side by side, so a group is copied unchanged.
    for (int q = 0; q < 4; ++q) {
        port_out16(0x3C4, display.plane_mask_words[q]);
        for (int j = 0; j < 32; ++j) {
            copy_bytes(display.frame_buffer + destination + j * 160,
                       &tile_sheet[tile * 1024 + j * 32 + q * 8], 8);
        }
    }
}

void draw_map() {
    show_page(0);
    set_draw_page(0);
    // Column by column, on the page being shown: the map builds up on screen.
    for (int c = 0; c < 20; ++c) {
        for (int r = 0; r < 12; ++r) {
            const int cell = scroll_map[20 * r + c];
            if (cell >= 'A' && cell <= 'Z') {
                draw_tile(32 * c, 32 * r + 8, cell - 65);  // tiles 0-25
            } else if (cell >= '0' && cell <= '9') {
                draw_tile(32 * c, 32 * r + 8, cell - 22);  // tiles 26-35
            } else if (cell >= 'a' && cell <= 'd') {
                draw_tile(32 * c, 32 * r + 8, cell - 61);  // tiles 36-39
            }
            // Any other byte: the cell keeps colour 0.
        }
    }
}
