// Tests of the outputs' picture: raw frames pass as they are; scaled ones are 4:3 blocks.
#include "host/output_picture.hpp"

#include <gtest/gtest.h>

#include <set>
#include <vector>

namespace host {
namespace {

// A frame whose pixel at (x, y) is its column (across) or its row (down), mod 256, so a scaled
// line or column tells which source pixel it came from.
vga::Frame coded(int width, int height, bool by_row) {
    vga::Frame f;
    f.width = width;
    f.height = height;
    f.pixels.resize(static_cast<std::size_t>(width) * height);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            f.pixels[static_cast<std::size_t>(y) * width + x] =
                static_cast<std::uint8_t>((by_row ? y : x) % 256);
        }
    }
    return f;
}

// Along one axis of a scaled coded frame: the length of each run of one source pixel, after
// checking the runs come in source order, one run for each source pixel, and that every line
// across the other axis is that one pixel alone (no blend, no neighbour).
std::set<int> block_lengths(const vga::Frame& out, int source_count, bool by_row) {
    std::set<int> lengths;
    const int along = by_row ? out.height : out.width;
    const int across = by_row ? out.width : out.height;
    int expected = 0, run = 0;
    for (int i = 0; i < along; ++i) {
        const int value = by_row ? out.at(0, i) : out.at(i, 0);
        for (int j = 0; j < across; ++j) {
            EXPECT_EQ(by_row ? out.at(j, i) : out.at(i, j), value) << i << " " << j;
        }
        if (value != expected % 256) {
            EXPECT_EQ(value, (expected + 1) % 256) << "source pixel skipped at " << i;
            lengths.insert(run);
            ++expected;
            run = 0;
        }
        ++run;
    }
    lengths.insert(run);
    EXPECT_EQ(expected + 1, source_count);
    return lengths;
}

TEST(OutputPicture, ScaledFramesAre43BlocksOfWholePixels) {
    struct Case {
        int width, height, scale;
        std::set<int> columns, rows;  // the block lengths across and down
    };
    const Case cases[] = {
        {320, 200, 4, {4}, {4, 5}},  // 320x200 shown 4:3: 4.8 lines a row
        {320, 240, 4, {4}, {4}},     // square pixels: plain blocks
        {320, 200, 1, {1}, {1, 2}},  // one line in five doubled
        {320, 240, 8, {8}, {8}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height) + " at " +
                     std::to_string(c.scale));
        OutputPicture picture(c.scale);
        for (const bool by_row : {false, true}) {
            const vga::Frame& out = picture.of(coded(c.width, c.height, by_row));
            ASSERT_EQ(out.width, 320 * c.scale);
            ASSERT_EQ(out.height, 240 * c.scale);
            EXPECT_EQ(block_lengths(out, by_row ? c.height : c.width, by_row),
                      by_row ? c.rows : c.columns);
        }
    }
}

TEST(OutputPicture, ScaledFramesKeepTheirPalettesTimesAndSayPixelsAreSquare) {
    vga::Frame in = coded(320, 200, true);
    in.palette[7] = {1, 2, 3};
    in.aspect_x = 5;
    in.aspect_y = 6;
    in.number = 42;
    in.time_ps = 123456789;
    in.dot_clock_hz = 25175000;
    in.frame_dots = 359200;
    // From row 101 down, the DAC changed: its first line moves to the first line of row 101's
    // block, so every line keeps the colours its source row was shown in.
    vga::PaletteChange change;
    change.first_row = 101;
    change.palette[101] = {9, 9, 9};
    in.palette_changes.push_back(change);
    OutputPicture picture(4);
    const vga::Frame& out = picture.of(in);
    EXPECT_EQ(out.aspect_x, 1);
    EXPECT_EQ(out.aspect_y, 1);
    EXPECT_EQ(out.number, 42u);
    EXPECT_EQ(out.time_ps, 123456789);
    EXPECT_EQ(out.dot_clock_hz, 25175000);
    EXPECT_EQ(out.frame_dots, 359200);
    EXPECT_EQ(out.palette[7], (vga::Rgb{1, 2, 3}));
    for (int y = 0; y < out.height; ++y) {
        EXPECT_EQ(out.colour_at(0, y), in.colour_at(0, out.at(0, y))) << "line " << y;
    }
    ASSERT_EQ(out.palette_changes.size(), 1u);
    EXPECT_EQ(out.at(0, out.palette_changes[0].first_row), 101);
    EXPECT_EQ(out.at(0, out.palette_changes[0].first_row - 1), 100);
}

TEST(OutputPicture, RawIsTheFrameItself) {
    const vga::Frame in = coded(320, 200, false);
    OutputPicture raw;
    EXPECT_EQ(&raw.of(in), &in);
}

}  // namespace
}  // namespace host
