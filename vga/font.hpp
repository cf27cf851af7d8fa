// The video BIOS's character set: the 8x16 font the text mode set loads into
// plane 2, and the 9x16 alternates it loads over a few of its glyphs when the
// characters are 9 dots wide. Generated at build time by tools/vga_font.cpp
// from Debian's fonts-pc package (docs/faithfulness.md).
#pragma once

#include <array>
#include <cstdint>
#include <span>

namespace vga::font {

// One glyph: 16 lines of 8 dots, bit 7 the leftmost.
using Glyph = std::array<std::uint8_t, 16>;

struct Alternate {
    std::uint8_t code = 0;
    Glyph lines{};
};

extern const std::array<Glyph, 256> glyphs_8x16;
extern const std::span<const Alternate> alternates_9x16;

}  // namespace vga::font
