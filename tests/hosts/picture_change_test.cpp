// Tests of the changed rectangles between two pictures.
#include "host/picture_change.hpp"

#include <gtest/gtest.h>

namespace host {

// Declared in host, outside the unnamed namespace, so that GoogleTest finds it by
// argument-dependent lookup and the linker can match it to its definition. Both test files must
// therefore be linked into one program.
void PrintTo(const Rect& r, std::ostream* os);  // picture_fit_test.cpp

namespace {

// A blank picture with every pixel at index 0, so any other index written later is a change. At
// 5:6 pixels, 320x200 has the shape 1600:1200, which is 4:3.
vga::Frame picture(int w, int h) {
    vga::Frame f;
    f.width = w;
    f.height = h;
    f.pixels.assign(static_cast<std::size_t>(w) * h, 0);
    f.aspect_x = 5;
    f.aspect_y = 6;
    return f;
}

TEST(ChangedPixels, TheSmallestRectangleHoldingEveryChange) {
    const vga::Frame before = picture(320, 200);
    struct Case {
        const char* what;
        std::vector<std::pair<int, int>> changed;
        Rect expected;
    };
    // Widths and heights count both end pixels: columns 5 to 200 and rows 10 to 60 give 196 by 51.
    // The two "later row" cases check that rows after the first can still widen the rectangle on
    // either side.
    const Case cases[] = {
        {"nothing", {}, {}},
        {"one pixel", {{17, 9}}, {17, 9, 1, 1}},
        {"corners", {{0, 0}, {319, 199}}, {0, 0, 320, 200}},
        {"later row further left", {{200, 10}, {5, 50}, {100, 60}}, {5, 10, 196, 51}},
        {"later row further right", {{5, 10}, {300, 11}}, {5, 10, 296, 2}},
    };
    for (const Case& c : cases) {
        vga::Frame after = before;
        for (auto [x, y] : c.changed) {
            after.pixels[static_cast<std::size_t>(y) * 320 + x] = 9;
        }
        EXPECT_EQ(changed_pixels(before, after), c.expected) << c.what;
    }
}

TEST(ChangedPixels, AnotherPaletteSizeOrShapeIsEverything) {
    // The frames of equal size below hold identical indices, so a comparison of pixels alone would
    // find nothing.
    const vga::Frame before = picture(320, 200);
    vga::Frame palette = before;
    palette.palette[3] = {1, 2, 3};
    vga::Frame size = picture(320, 240);
    vga::Frame shape = before;
    shape.aspect_x = 1;
    vga::Frame lower_rows = before;  // the DAC changed part-way down the frame
    // Although the new colours start at row 100, the whole picture is expected, not just the rows
    // from there down.
    lower_rows.palette_changes.push_back(vga::PaletteChange{100, {}, {}});
    lower_rows.palette_changes[0].palette[0] = {9, 9, 9};
    EXPECT_EQ(changed_pixels(before, palette), (Rect{0, 0, 320, 200}));
    EXPECT_EQ(changed_pixels(before, lower_rows), (Rect{0, 0, 320, 200}));
    EXPECT_EQ(changed_pixels(before, size), (Rect{0, 0, 320, 240}));
    EXPECT_EQ(changed_pixels(before, shape), (Rect{0, 0, 320, 200}));
    // An empty frame stands for having no earlier picture: everything in the new one counts as
    // changed.
    EXPECT_EQ(changed_pixels(vga::Frame{}, before), (Rect{0, 0, 320, 200}));
}

TEST(ChangedBands, EachBandsOwnSmallestRectangleTopToBottom) {
    const vga::Frame before = picture(320, 200);
    struct Case {
        const char* what;
        std::vector<std::pair<int, int>> changed;
        std::vector<Rect> expected;
    };
    // In the two-band case, columns 10 to 300 and rows 2 to 5 give 291 by 4, and row 20 falls in
    // band 16-23. For the nearly equal widths, the bands cover 800 and 720 pixels of a joined
    // 1600, wasting 80, so they merge. Far apart, the joined 310 by 2 would hold 620 pixels for 20
    // needed, so they stay two.
    const Case cases[] = {
        {"nothing", {}, {}},
        {"one pixel", {{17, 9}}, {{17, 9, 1, 1}}},
        // Bands of 8 rows: 0-7, 8-15, ... the last, 192-199.
        {"two bands, one between them left out",
         {{300, 2}, {10, 5}, {40, 20}},
         {{10, 2, 291, 4}, {40, 20, 1, 1}}},
        {"a band's first and last rows", {{5, 8}, {6, 15}}, {{5, 8, 2, 8}}},
        {"the last band", {{319, 199}}, {{319, 199, 1, 1}}},
        // Touching bands: joined when the rectangle of both wastes at most a quarter.
        {"touching bands as wide: one rectangle",
         {{0, 7}, {319, 7}, {0, 8}, {319, 8}},
         {{0, 7, 320, 2}}},
        {"touching bands nearly as wide: one rectangle",
         {{0, 0}, {99, 7}, {10, 8}, {99, 15}},
         {{0, 0, 100, 16}}},
        {"touching bands far apart across: two",
         {{0, 7}, {9, 7}, {300, 8}, {309, 8}},
         {{0, 7, 10, 1}, {300, 8, 10, 1}}},
    };
    for (const Case& c : cases) {
        vga::Frame after = before;
        for (auto [x, y] : c.changed) {
            after.pixels[static_cast<std::size_t>(y) * 320 + x] = 9;
        }
        EXPECT_EQ(changed_bands(before, after, 8), c.expected) << c.what;
    }
    // Bands that do not divide the height: the last is shorter.
    vga::Frame after = before;
    // Bands of 64 start at rows 0, 64, 128 and 192, so row 199 lies in a last band of 8 rows.
    after.pixels[199 * 320 + 3] = 1;
    EXPECT_EQ(changed_bands(before, after, 64), (std::vector<Rect>{{3, 199, 1, 1}}));
    vga::Frame palette = before;
    palette.palette[3] = {1, 2, 3};
    EXPECT_EQ(changed_bands(before, palette, 8), (std::vector<Rect>{{0, 0, 320, 200}}));
}

}  // namespace
}  // namespace host
