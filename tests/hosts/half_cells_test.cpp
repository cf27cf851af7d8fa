// Tests of the frame reduced to half cells.
#include "host/terminal/half_cells.hpp"

#include <gtest/gtest.h>

namespace host {
namespace {

vga::Frame frame_of(int width, int height, std::uint8_t fill) {
    vga::Frame f;
    f.width = width;
    f.height = height;
    f.pixels.assign(static_cast<std::size_t>(width) * height, fill);
    f.palette[0] = {0, 0, 0};
    f.palette[1] = {255, 255, 255};
    f.palette[2] = {200, 40, 40};
    f.palette[3] = {40, 40, 200};
    return f;
}

vga::Rgb pixel(const std::vector<std::uint8_t>& rgba, int cols, int x, int y) {
    const std::size_t i = (static_cast<std::size_t>(y) * cols + x) * 4;
    EXPECT_EQ(rgba[i + 3], 0xFF);
    return {rgba[i], rgba[i + 1], rgba[i + 2]};
}

TEST(HalfCells, OnePixelPerHalfCell) {
    // 8x8 frame into 2 columns and 1 row: four 4x4 blocks.
    vga::Frame f = frame_of(8, 8, 2);
    for (int y = 4; y < 8; ++y) {
        for (int x = 0; x < 8; ++x) {
            f.pixels[y * 8 + x] = 3;
        }
    }
    std::vector<std::uint8_t> rgba;
    pool_half_cells(f, 2, 1, &rgba);
    ASSERT_EQ(rgba.size(), 2u * 2u * 4u);
    EXPECT_EQ(pixel(rgba, 2, 0, 0), (vga::Rgb{200, 40, 40}));  // flat areas keep their colour
    EXPECT_EQ(pixel(rgba, 2, 1, 0), (vga::Rgb{200, 40, 40}));
    EXPECT_EQ(pixel(rgba, 2, 0, 1), (vga::Rgb{40, 40, 200}));
    EXPECT_EQ(pixel(rgba, 2, 1, 1), (vga::Rgb{40, 40, 200}));
}

TEST(HalfCells, RowsBelowAPaletteChangeTakeTheirOwnColours) {
    // Index 2 everywhere; from row 4 down the DAC made it green.
    vga::Frame f = frame_of(8, 8, 2);
    vga::PaletteChange change;
    change.first_row = 4;
    change.palette = f.palette;
    change.palette[2] = {40, 200, 40};
    f.palette_changes.push_back(change);
    std::vector<std::uint8_t> rgba;
    pool_half_cells(f, 2, 1, &rgba);
    EXPECT_EQ(pixel(rgba, 2, 0, 0), (vga::Rgb{200, 40, 40}));
    EXPECT_EQ(pixel(rgba, 2, 1, 1), (vga::Rgb{40, 200, 40}));
}

TEST(HalfCells, ALoneStarStaysVisible) {
    // One white pixel in a 4x4 block of black: the plain mean would be 15.
    vga::Frame f = frame_of(4, 8, 0);
    f.pixels[1 * 4 + 2] = 1;
    std::vector<std::uint8_t> rgba;
    pool_half_cells(f, 1, 1, &rgba);
    EXPECT_EQ(pixel(rgba, 1, 0, 0), (vga::Rgb{135, 135, 135}));  // (15 + 255) / 2
    EXPECT_EQ(pixel(rgba, 1, 0, 1), (vga::Rgb{0, 0, 0}));
}

TEST(HalfCells, EveryPixelCountsWhenTheSizesDoNotDivide) {
    // 5 columns into 2 and 3 rows into 1 (2 half cells): blocks of 2+3 and 1+2.
    vga::Frame f = frame_of(5, 3, 0);
    f.pixels[2 * 5 + 4] = 1;  // bottom-right corner pixel
    std::vector<std::uint8_t> rgba;
    pool_half_cells(f, 2, 1, &rgba);
    EXPECT_EQ(pixel(rgba, 2, 1, 1).r, (255 / 6 + 255 + 1) / 2);
    EXPECT_EQ(pixel(rgba, 2, 0, 1).r, 0);
    EXPECT_EQ(pixel(rgba, 2, 1, 0).r, 0);
}

TEST(Xterm240, ColoursKeepTheirHueGreysTheirBrightness) {
    struct Case {
        vga::Rgb in, out;
    };
    const Case cases[] = {
        {{0, 0, 0}, {0, 0, 0}},
        {{255, 255, 255}, {255, 255, 255}},
        {{128, 128, 128}, {128, 128, 128}},  // on the grey ramp
        {{100, 110, 105}, {108, 108, 108}},  // near-neutral: nearest grey
        {{30, 60, 20}, {0, 95, 0}},          // dark green stays green
        {{200, 40, 40}, {215, 0, 0}},
        {{40, 40, 200}, {0, 0, 215}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(nearest_xterm_240(c.in), c.out)
            << int{c.in.r} << "," << int{c.in.g} << "," << int{c.in.b};
    }
    std::vector<std::uint8_t> rgba = {30, 60, 20, 0xFF, 100, 110, 105, 0xFF};
    snap_to_xterm_240(&rgba);
    EXPECT_EQ(rgba, (std::vector<std::uint8_t>{0, 95, 0, 0xFF, 108, 108, 108, 0xFF}));
}

}  // namespace
}  // namespace host
