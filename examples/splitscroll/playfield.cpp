// splitscroll's pictures: the playfield of 32x32 squares and the status bar
// with its two position gauges, drawn plane by plane.
#include "display/display.hpp"
#include "examples/splitscroll/splitscroll.hpp"

namespace {

std::uint8_t palette[256 * 3];
std::int32_t marker_x = -1;  // plane byte of each marker now drawn, -1 none
std::int32_t marker_y = -1;

// 20-23 greys for the bar, 31 the markers' yellow, 40 the grid, 48-71 six
// hues of four shades for the squares.
void make_palette() {
    for (int g = 0; g < 4; ++g) {
        for (int c = 0; c < 3; ++c) {
            palette[(20 + g) * 3 + c] = static_cast<std::uint8_t>(10 + g * 12);
        }
    }
    palette[31 * 3 + 0] = 63;
    palette[31 * 3 + 1] = 56;
    palette[31 * 3 + 2] = 8;
    palette[40 * 3 + 2] = 12;
    const int hues[6][3] = {{1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {0, 1, 1}, {0, 0, 1}, {1, 0, 1}};
    for (int h = 0; h < 6; ++h) {
        for (int s = 0; s < 4; ++s) {
            for (int c = 0; c < 3; ++c) {
                palette[(48 + h * 4 + s) * 3 + c] =
                    static_cast<std::uint8_t>(hues[h][c] ? 24 + s * 13 : 4 + s * 3);
            }
        }
    }
    load_palette(palette, 0, 256, 0);
}

// Squares of six hues, a grid between them and a diagonal stripe in each, so
// that every pixel of movement shows.
int playfield_colour(int x, int y) {
    if (x % 32 == 0 || y % 32 == 0) {
        return 40;
    }
    const int hue = (x / 32 + 2 * (y / 32)) % 6;
    const int shade = ((x + y) / 8 & 1) + (y / 32 & 1) * 2;
    return 48 + hue * 4 + shade;
}

void store_gauge_byte(std::int32_t row, std::int32_t byte, std::uint8_t colour) {
    for (int line = 0; line < 4; ++line) {
        display.frame_buffer[(row + line) * row_bytes + byte] = colour;
    }
}

}  // namespace

void draw_playfield() {
    make_palette();
    for (int plane = 0; plane < 4; ++plane) {
        port_out16(0x3C4, static_cast<std::uint32_t>((1 << plane) << 8 | 0x02));
        for (int y = 0; y < playfield_height; ++y) {
            for (int b = 0; b < playfield_width / 4; ++b) {
                display.frame_buffer[playfield_offset + y * row_bytes + b] =
                    static_cast<std::uint8_t>(playfield_colour(b * 4 + plane, y));
            }
        }
    }
    port_out16(0x3C4, 0x0F02);
}

// All four planes at once: each byte stored is four pixels of one colour.
// A light line on top, a panel, and two gauge tracks of 64 bytes (256
// pixels) with a tick every eighth byte.
void draw_status_bar() {
    port_out16(0x3C4, 0x0F02);
    for (int row = 0; row < status_rows; ++row) {
        for (int b = 0; b < 80; ++b) {
            display.frame_buffer[row * row_bytes + b] = row == 0 ? 23 : 21;
        }
    }
    for (int b = 8; b < 72; ++b) {
        const std::uint8_t track = (b - 8) % 8 == 0 ? 22 : 20;
        store_gauge_byte(6, b, track);
        store_gauge_byte(14, b, track);
    }
    marker_x = -1;
    marker_y = -1;
    update_gauges();
}

void update_gauges() {
    const std::int32_t want_x = 8 + scroll.x * 63 / 320;
    const std::int32_t want_y = 8 + scroll.y * 63 / 176;
    if (want_x != marker_x) {
        if (marker_x >= 0) {
            store_gauge_byte(6, marker_x, (marker_x - 8) % 8 == 0 ? 22 : 20);
        }
        store_gauge_byte(6, want_x, 31);
        marker_x = want_x;
    }
    if (want_y != marker_y) {
        if (marker_y >= 0) {
            store_gauge_byte(14, marker_y, (marker_y - 8) % 8 == 0 ? 22 : 20);
        }
        store_gauge_byte(14, want_y, 31);
        marker_y = want_y;
    }
}
