// Tests of the terminal's cell colours at each depth.
#include "host/terminal/cell_colours.hpp"

#include <gtest/gtest.h>

#include <string>

#include "host/terminal/escape_digits.hpp"

namespace host {
namespace {

using C = TerminalColours;

TEST(CellColours, SixteenAndEightColoursKeepWhatTheWindowShows) {
    struct Case {
        vga::Rgb in;
        std::uint32_t sixteen, eight;
    };
    const Case cases[] = {
        {{0, 0, 0}, 0, 0},         // black
        {{10, 10, 12}, 0, 0},      // too dark to see: black
        {{60, 60, 60}, 8, 7},      // a dim star pooled into a half cell: still seen
        {{135, 135, 135}, 7, 7},   // a bright one
        {{255, 255, 255}, 15, 7},  // white; eight colours have no bright white
        {{170, 0, 0}, 1, 1},       // the standard colours are themselves
        {{85, 255, 85}, 10, 2},    // bright green; green among eight
        {{170, 85, 0}, 3, 3},      // brown
        {{30, 60, 20}, 2, 2},      // a dark green tile stays green, not black
        {{120, 110, 100}, 8, 7},   // near-grey takes a grey, not a colour
        {{200, 200, 60}, 11, 3},   // yellow; among eight its slot, brown
        {{57, 110, 35}, 2, 2},     // grass is green, not dark grey
        {{140, 100, 60}, 3, 3},    // a dirt road is brown
        {{100, 0, 0}, 1, 1},       // dark red stays red
    };
    for (const Case& c : cases) {
        EXPECT_EQ(colour_key(C::indexed_16, c.in), c.sixteen)
            << int{c.in.r} << "," << int{c.in.g} << "," << int{c.in.b};
        EXPECT_EQ(colour_key(C::indexed_8, c.in), c.eight)
            << int{c.in.r} << "," << int{c.in.g} << "," << int{c.in.b};
    }
}

TEST(CellColours, TwoFiftySixColoursAreXtermIndices) {
    EXPECT_EQ(colour_key(C::indexed_256, {0, 0, 0}), 16u);
    EXPECT_EQ(colour_key(C::indexed_256, {255, 255, 255}), 231u);
    EXPECT_EQ(colour_key(C::indexed_256, {215, 0, 0}), 16u + 36u * 4u);
    EXPECT_EQ(colour_key(C::indexed_256, {128, 128, 128}), 244u);  // the grey ramp
    EXPECT_EQ(colour_key(C::indexed_256, {8, 8, 8}), 232u);
    EXPECT_EQ(colour_key(C::indexed_256, {238, 238, 238}), 255u);
    EXPECT_EQ(colour_key(C::truecolor, {1, 2, 3}), 0x010203u);
}

TEST(CellColours, SgrCodesPerDepth) {
    struct Case {
        C depth;
        bool foreground;
        std::uint32_t key;
        const char* sgr;
    };
    const Case cases[] = {
        {C::truecolor, true, 0x0A141E, "38;2;10;20;30"},
        {C::truecolor, false, 0xFFFFFF, "48;2;255;255;255"},
        {C::indexed_256, true, 208, "38;5;208"},
        {C::indexed_256, false, 16, "48;5;16"},
        {C::indexed_16, true, 1, "31"},
        {C::indexed_16, true, 15, "97"},
        {C::indexed_16, false, 8, "100"},
        {C::indexed_8, false, 7, "47"},
        {C::none, true, 1, ""},
    };
    for (const Case& c : cases) {
        std::string out;
        append_sgr(&out, c.depth, c.foreground, c.key);
        EXPECT_EQ(out, c.sgr) << c.sgr;
    }
}

}  // namespace
// Numbers of escape codes from the digit table and past it: every length the
// table holds, its edges, and the cursor positions of a large terminal.
TEST(EscapeDigits, DecimalNumbersAsText) {
    for (const std::uint32_t v :
         {0u, 7u, 9u, 10u, 99u, 100u, 255u, 999u, 1000u, 1001u, 65535u, 4294967295u}) {
        char text[16];
        const char* end = put_decimal(text, v);
        EXPECT_EQ(std::string(text, static_cast<std::size_t>(end - text)), std::to_string(v));
    }
}

}  // namespace host
