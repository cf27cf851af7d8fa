// splitscroll on a fresh headless machine: the split registers it sets, the
// picture above the split against the playfield at the view's place, the
// status bar below it unmoved, and golden frames.
#include "examples/splitscroll/splitscroll.hpp"

#include <gtest/gtest.h>

#include "tests/examples/run_program.hpp"
#include "tests/support/golden.hpp"
#include "tests/support/machine_fixture.hpp"
#include "vga/adapter.hpp"

namespace {

using examples_test::run_program;
using test_support::with_keys;

// Pixel x of memory row r, 160 bytes a row: plane x % 4, byte x / 4.
std::uint8_t memory_pixel(const vga::Adapter& a, int row, int x) {
    return a.planes().at(static_cast<unsigned>(x % 4),
                         static_cast<std::uint32_t>(row * row_bytes + x / 4));
}

// The split after scan line 351 (CR18 5Fh, CR07 bit 4 set, CR09 bit 6
// clear: FreeVGA, Line Compare Register), in mode 13h's other CR09 bits
// (two scan lines a row); AR10 bit 5 set, the rest of mode 13h's 41h kept
// (FreeVGA, Attribute Mode Control Register: "Pixel Panning Mode").
TEST(Splitscroll, LineCompareAndPanningModeRegisters) {
    auto fm = with_keys("x +2");
    ASSERT_EQ(run_program(), 0);
    const vga::Crtc& crtc = fm.adapter().crtc();
    EXPECT_EQ(crtc.line_compare(), 351);
    EXPECT_EQ(crtc.regs[0x18], 0x5F);
    EXPECT_EQ(crtc.regs[0x07] & 0x10, 0x10);
    EXPECT_EQ(crtc.regs[0x09], 0x01);
    EXPECT_EQ(crtc.regs[0x13], 0x50);  // 160 bytes a row
    EXPECT_EQ(fm.adapter().attribute_controller().regs[0x10], 0x61);
}

// With the view at rest at (x, y), rows 0-175 of the frame are the playfield
// from pixel x of its row y, moved by the start address (x / 4 bytes) and the
// pel panning (x % 4 pixels: AR13 = 2 * (x % 4), FreeVGA, Horizontal Pixel
// Panning); rows 176-199 are memory rows 0-23 from pixel 0, unpanned.
TEST(Splitscroll, PlayfieldAtTheViewAndTheStatusBarStill) {
    struct Case {
        const char* keys;
        int x, y;  // where the view comes to rest
    };
    // Start-up's drawing takes several retraces, so a key after "+N" with a
    // small N is read at the loop's first polls; an arrow is two codes, read
    // one a frame (the second acts). The view starts moving right at 1 a frame.
    const Case cases[] = {
        {"x space +3", 0, 0},                         // stopped at the first poll
        {"x right +8 space +3", 3, 0},                // 1, then 2 a frame, then Space
        {"x down down +12 space +3", 6, 8},           // down at 1, then 2 a frame, six frames
        {"x right right right down +200", 320, 176},  // at rest at both far edges
        {"x +30 left left left left left +100", 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keys);
        auto fm = with_keys(c.keys, true);
        ASSERT_EQ(run_program(), 0);
        EXPECT_EQ(scroll.x, c.x);
        EXPECT_EQ(scroll.y, c.y);
        ASSERT_FALSE(fm.frames.empty());
        const vga::Frame& f = fm.frames.back();
        ASSERT_EQ(f.height, 200);
        int wrong = 0;
        for (int row = 0; row < 200; ++row) {
            for (int col = 0; col < 320; ++col) {
                const std::uint8_t want =
                    row < view_rows
                        ? memory_pixel(fm.adapter(), status_rows + scroll.y + row, scroll.x + col)
                        : memory_pixel(fm.adapter(), row - view_rows, col);
                wrong += f.at(col, row) != want;
            }
        }
        EXPECT_EQ(wrong, 0);
    }
}

// The gauges: one yellow marker a track, at byte 8 + x * 63 / 320 of the
// upper and 8 + y * 63 / 176 of the lower, as the frame's bar shows them.
TEST(Splitscroll, GaugesMarkTheViewsPlace) {
    auto fm = with_keys("x right right down +40 space +3", true);
    ASSERT_EQ(run_program(), 0);
    const vga::Frame& f = fm.frames.back();
    auto yellow_in_row = [&](int row) {
        std::vector<int> xs;
        for (int x = 0; x < 320; ++x) {
            if (f.at(x, row) == 31) {
                xs.push_back(x);
            }
        }
        return xs;
    };
    const int mx = 4 * (8 + scroll.x * 63 / 320);
    const int my = 4 * (8 + scroll.y * 63 / 176);
    EXPECT_EQ(yellow_in_row(view_rows + 6), (std::vector<int>{mx, mx + 1, mx + 2, mx + 3}));
    EXPECT_EQ(yellow_in_row(view_rows + 14), (std::vector<int>{my, my + 1, my + 2, my + 3}));
    EXPECT_GT(scroll.y, 0);
}

TEST(Splitscroll, GoldenFrames) {
    {
        auto fm = with_keys("x space +3", true);
        ASSERT_EQ(run_program(), 0);
        EXPECT_GOLDEN("splitscroll-start", fm.frames.back());
    }
    {
        // At rest down and right, between two bytes: pel panning shows.
        auto fm = with_keys("x right right down +24 space +3", true);
        ASSERT_EQ(run_program(), 0);
        EXPECT_NE(scroll.x % 4, 0);
        EXPECT_GT(scroll.y, 0);
        EXPECT_GOLDEN("splitscroll-panned", fm.frames.back());
    }
}

}  // namespace
