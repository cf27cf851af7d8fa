// Tests of the half-block cell screen and what it redraws.
#include "host/terminal/cell_screen.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace host {
namespace {

// Half cells of a picture w cells wide and h tall, all of one colour.
std::vector<std::uint8_t> flat(int w, int h, vga::Rgb c) {
    std::vector<std::uint8_t> px;
    for (int i = 0; i < w * h * 2; ++i) {
        px.insert(px.end(), {c.r, c.g, c.b, 0xFF});
    }
    return px;
}

void paint(std::vector<std::uint8_t>* px, int w, int x, int half_row, vga::Rgb c) {
    std::uint8_t* p = px->data() + (static_cast<std::size_t>(half_row) * w + x) * 4;
    p[0] = c.r;
    p[1] = c.g;
    p[2] = c.b;
}

int count(const std::string& s, const std::string& what) {
    int n = 0;
    for (auto at = s.find(what); at != std::string::npos; at = s.find(what, at + 1)) {
        ++n;
    }
    return n;
}

constexpr vga::Rgb black{0, 0, 0}, white{255, 255, 255}, red{170, 0, 0};
const std::string upper_half = "\u2580", lower_half = "\u2584", full_block = "\u2588";

TEST(CellScreen, WritesEverythingOnceThenOnlyWhatChanged) {
    CellScreen screen;
    screen.reset(TerminalColours::indexed_16, {2, 1, 4, 3}, 10);
    auto px = flat(4, 3, black);
    std::string out;
    screen.update(px, &out);
    EXPECT_EQ(screen.cells_written(), 12);
    EXPECT_EQ(count(out, "\x1b[2;3H"), 1);  // placed at column 3, row 2 (1-based)

    out.clear();
    screen.update(px, &out);
    EXPECT_EQ(screen.cells_written(), 0);
    EXPECT_EQ(out, "");

    // The bottom half of the cell at (1, 2): one cursor move, one SGR, one glyph.
    paint(&px, 4, 1, 5, white);
    screen.update(px, &out);
    EXPECT_EQ(screen.cells_written(), 1);
    EXPECT_EQ(out, "\x1b[4;4H\x1b[30;107m" + upper_half);

    // After the terminal was cleared, everything again.
    screen.forget();
    out.clear();
    screen.update(px, &out);
    EXPECT_EQ(screen.cells_written(), 12);
}

TEST(CellScreen, RunsOfCellsMoveTheCursorOnlyAcrossGaps) {
    CellScreen screen;
    screen.reset(TerminalColours::indexed_16, {0, 0, 8, 1}, 8);
    auto px = flat(8, 1, black);
    std::string out;
    screen.update(px, &out);
    out.clear();
    for (int x : {1, 2, 6}) {
        paint(&px, 8, x, 0, red);
        paint(&px, 8, x, 1, red);
    }
    screen.update(px, &out);
    // Cells 1 and 2 in one run, then three columns forward to 6; one colour set.
    EXPECT_EQ(out, "\x1b[1;2H\x1b[41m  \x1b[3C ");
}

TEST(CellScreen, TheSameLookTakesTheGlyphThatKeepsThePen) {
    CellScreen screen;
    screen.reset(TerminalColours::indexed_16, {0, 0, 3, 1}, 3);
    auto px = flat(3, 1, black);
    // Red over white, then white over red (the pen's colours swapped: the
    // lower half block), then all white (a space on the pen's background).
    paint(&px, 3, 0, 0, red);
    paint(&px, 3, 0, 1, white);
    paint(&px, 3, 1, 0, white);
    paint(&px, 3, 1, 1, red);
    paint(&px, 3, 2, 0, white);
    paint(&px, 3, 2, 1, white);
    std::string out;
    screen.update(px, &out);
    EXPECT_EQ(out, "\x1b[1;1H\x1b[31;107m" + upper_half + lower_half + " ");
}

TEST(CellScreen, AFullBlockWhenOnlyTheForegroundFits) {
    CellScreen screen;
    screen.reset(TerminalColours::indexed_16, {0, 0, 2, 1}, 2);
    auto px = flat(2, 1, black);
    paint(&px, 2, 0, 0, red);  // red over black, then all red
    paint(&px, 2, 1, 0, red);
    paint(&px, 2, 1, 1, red);
    std::string out;
    screen.update(px, &out);
    EXPECT_EQ(out, "\x1b[1;1H\x1b[31;40m" + upper_half + full_block);
}

TEST(CellScreen, WithoutColoursLitHalvesAreBlocks) {
    CellScreen screen;
    screen.reset(TerminalColours::none, {0, 0, 4, 1}, 4);
    auto px = flat(4, 1, black);
    paint(&px, 4, 1, 0, white);
    paint(&px, 4, 2, 1, white);
    paint(&px, 4, 3, 0, white);
    paint(&px, 4, 3, 1, white);
    std::string out;
    screen.update(px, &out);
    EXPECT_EQ(out, "\x1b[1;1H " + upper_half + lower_half + full_block);
}

}  // namespace
}  // namespace host
