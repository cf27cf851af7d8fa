// Mode 13h's register values and default palette, as the video BIOS sets them.
#include "vga/mode_13h.hpp"

namespace vga::mode_13h {

namespace {

// Colours 0-15: the sixteen EGA colours. 16-31: a grey ramp.
constexpr std::array<Rgb, 16> ega = {{
    {0x00, 0x00, 0x00},
    {0x00, 0x00, 0x2A},
    {0x00, 0x2A, 0x00},
    {0x00, 0x2A, 0x2A},
    {0x2A, 0x00, 0x00},
    {0x2A, 0x00, 0x2A},
    {0x2A, 0x15, 0x00},
    {0x2A, 0x2A, 0x2A},
    {0x15, 0x15, 0x15},
    {0x15, 0x15, 0x3F},
    {0x15, 0x3F, 0x15},
    {0x15, 0x3F, 0x3F},
    {0x3F, 0x15, 0x15},
    {0x3F, 0x15, 0x3F},
    {0x3F, 0x3F, 0x15},
    {0x3F, 0x3F, 0x3F},
}};
constexpr std::array<std::uint8_t, 16> greys = {0x00, 0x05, 0x08, 0x0B, 0x0E, 0x11, 0x14, 0x18,
                                                0x1C, 0x20, 0x24, 0x28, 0x2D, 0x32, 0x38, 0x3F};
// Colours 32-247: nine runs of 24 hues (blue, magenta, red, yellow, green,
// cyan and back), at three intensities with three saturations each. A run
// moves one component at a time through these five levels.
constexpr std::array<std::array<std::uint8_t, 5>, 9> hue_levels = {{
    {0x00, 0x10, 0x1F, 0x2F, 0x3F},
    {0x1F, 0x27, 0x2F, 0x37, 0x3F},
    {0x2D, 0x31, 0x36, 0x3A, 0x3F},
    {0x00, 0x07, 0x0E, 0x15, 0x1C},
    {0x0E, 0x11, 0x15, 0x18, 0x1C},
    {0x14, 0x16, 0x18, 0x1A, 0x1C},
    {0x00, 0x04, 0x08, 0x0C, 0x10},
    {0x08, 0x0A, 0x0C, 0x0E, 0x10},
    {0x0B, 0x0C, 0x0D, 0x0F, 0x10},
}};
// For each of the 24 hues, the level (0-4) of red, green and blue.
constexpr std::array<std::array<int, 3>, 24> hue_wheel = {{
    {0, 0, 4}, {1, 0, 4}, {2, 0, 4}, {3, 0, 4}, {4, 0, 4}, {4, 0, 3}, {4, 0, 2}, {4, 0, 1},
    {4, 0, 0}, {4, 1, 0}, {4, 2, 0}, {4, 3, 0}, {4, 4, 0}, {3, 4, 0}, {2, 4, 0}, {1, 4, 0},
    {0, 4, 0}, {0, 4, 1}, {0, 4, 2}, {0, 4, 3}, {0, 4, 4}, {0, 3, 4}, {0, 2, 4}, {0, 1, 4},
}};

}  // namespace

std::array<Rgb, 256> default_palette() {
    std::array<Rgb, 256> p{};  // 248-255 stay black
    for (int i = 0; i < 16; ++i) {
        p[i] = ega[i];
        p[16 + i] = Rgb{greys[i], greys[i], greys[i]};
    }
    for (int run = 0; run < 9; ++run) {
        for (int hue = 0; hue < 24; ++hue) {
            const auto& lv = hue_levels[run];
            const auto& w = hue_wheel[hue];
            p[32 + run * 24 + hue] = Rgb{lv[w[0]], lv[w[1]], lv[w[2]]};
        }
    }
    return p;
}

}  // namespace vga::mode_13h
