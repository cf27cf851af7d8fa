// rasterbars' pictures: the pillars drawn once, and each frame's table of
// colour 0 by scan line.
#include <cmath>

#include "display/display.hpp"
#include "examples/rasterbars/rasterbars.hpp"

bar_motion motion;
std::uint8_t line_colours[scan_lines][3];

namespace {

std::int32_t sine[256];  // -127 to 127
std::uint8_t palette[16 * 3];

}  // namespace

// Eight pillars, 16 pixels wide in every 40, shaded round in colours 1-8.
// Colour 0, everywhere else, is the one the bars change.
void draw_pillars() {
    for (int i = 0; i < 256; ++i) {
        sine[i] =
            static_cast<std::int32_t>(std::lround(127 * std::sin(i * 3.14159265358979 / 128)));
    }
    for (int s = 0; s < 8; ++s) {
        for (int c = 0; c < 3; ++c) {
            palette[(1 + s) * 3 + c] = static_cast<std::uint8_t>(14 + s * 6 + (c == 2 ? 4 : 0));
        }
    }
    load_palette(palette, 0, 16, 0);
    for (int plane = 0; plane < 4; ++plane) {
        port_out16(0x3C4, static_cast<std::uint32_t>((1 << plane) << 8 | 0x02));
        for (int b = 0; b < 80; ++b) {
            const int across = (b * 4 + plane) % 40 - 12;  // 0-15 inside a pillar
            int colour = 0;
            if (across >= 0 && across < 16) {
                colour = 1 + (across < 8 ? across : 15 - across);
            }
            for (int y = 0; y < 200; ++y) {
                display.frame_buffer[y * 80 + b] = static_cast<std::uint8_t>(colour);
            }
        }
    }
    port_out16(0x3C4, 0x0F02);
}

// Each bar is 31 scan lines, brightest in the middle; where two overlap the
// brighter component wins. The middles swing along the sine table between
// scan lines 32 and 368.
void make_bars() {
    const int hues[bar_count][3] = {{1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {0, 0, 1}};
    for (auto& line : line_colours) {
        line[0] = 0;
        line[1] = 0;
        line[2] = 0;
    }
    for (int bar = 0; bar < bar_count; ++bar) {
        const int middle = 200 + sine[(motion.phase + bar * motion.spread) & 255] * 168 / 127;
        for (int d = -15; d <= 15; ++d) {
            const int level = 63 * (16 - (d < 0 ? -d : d)) / 16;
            std::uint8_t* line = line_colours[middle + d];
            for (int c = 0; c < 3; ++c) {
                const int v = hues[bar][c] * level;
                if (v > line[c]) {
                    line[c] = static_cast<std::uint8_t>(v);
                }
            }
        }
    }
}
