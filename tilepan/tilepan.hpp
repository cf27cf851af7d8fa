// tilepan: a 20 by 12 map of 32x32 tiles drawn once into a virtual screen of
// 640x400 pixels (160 bytes a row in each plane), and a 320x200 view that
// glides over it by moving the CRTC start address alone.
#pragma once

#include <cstdint>

// The whole run up to Escape: banner, key wait, mode switch, palette, planar
// set-up, the map, then the scroll loop.
void start_up();
// Lowers every byte of scroll_map by its position's scramble amount.
void unscramble_map();
// Tile `tile` with its top-left pixel at (x, y) of the draw page; x a multiple of 4.
void draw_tile(std::int32_t x, std::int32_t y, std::int32_t tile);
// Every cell of the unscrambled map, column by column, on page 0 while it is shown.
void draw_map();
// Pans the view once per displayed frame until Escape.
void scroll_loop();
