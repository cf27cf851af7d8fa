// latchcopy on a fresh headless machine: the pages it flips, the picture the
// latch copies make of the background and balls held off-screen, the keys
// that add and remove balls, and golden frames.
#include "examples/latchcopy/latchcopy.hpp"

#include <gtest/gtest.h>

#include <set>

#include "tests/examples/run_program.hpp"
#include "tests/support/golden.hpp"
#include "tests/support/machine_fixture.hpp"
#include "vga/adapter.hpp"

namespace {

using examples_test::run_program;
using test_support::with_keys;

// The picture the shown page must hold, from video memory's off-screen parts
// alone: the background copy, and over it each ball's image pixels where its
// mask says the ball is (a later ball over an earlier one). Pixel x of row y
// is in plane x % 4 at y * 80 + x / 4 (unchained, FreeVGA "Mode X").
std::vector<std::uint8_t> expected_picture(const vga::Adapter& a) {
    const vga::Planes& planes = a.planes();
    std::vector<std::uint8_t> out(320 * 200);
    for (int y = 0; y < 200; ++y) {
        for (int x = 0; x < 320; ++x) {
            out[static_cast<std::size_t>(y * 320 + x)] =
                planes.at(static_cast<unsigned>(x % 4),
                          static_cast<std::uint32_t>(background_offset + y * 80 + x / 4));
        }
    }
    for (int i = 0; i < sprite_count; ++i) {
        const sprite& s = sprites[i];
        const int shift = s.x & 3;
        for (int row = 0; row < sprite_size; ++row) {
            for (int column = 0; column < sprite_bytes_wide * 4; ++column) {
                const int x = (s.x & ~3) + column;
                if (x >= 320 ||
                    !(image_masks[s.image][shift][row][column / 4] >> (column % 4) & 1)) {
                    continue;
                }
                out[static_cast<std::size_t>((s.y + row) * 320 + x)] =
                    planes.at(static_cast<unsigned>(column % 4),
                              static_cast<std::uint32_t>(image_address(s.image, shift) + row * 80 +
                                                         column / 4));
            }
        }
    }
    return out;
}

// The 320x200 picture of the page at `start` as video memory holds it.
std::vector<std::uint8_t> page_picture(const vga::Adapter& a, std::uint32_t start) {
    std::vector<std::uint8_t> out(320 * 200);
    for (int y = 0; y < 200; ++y) {
        for (int x = 0; x < 320; ++x) {
            out[static_cast<std::size_t>(y * 320 + x)] = a.planes().at(
                static_cast<unsigned>(x % 4), static_cast<std::uint32_t>(start + y * 80 + x / 4));
        }
    }
    return out;
}

// After a run, the page last shown holds the background everywhere the balls'
// earlier places were restored, and the balls at their last places; the last
// frame is a page as memory holds it (each page is drawn only while hidden).
// Runs long enough for balls to cross, bounce and pass the right edge (where
// the ninth byte of a shifted image is cut off).
TEST(Latchcopy, ShownPageIsTheBackgroundWithTheBallsCopiedOver) {
    const char* scripts[] = {"x +2", "x +40", "x space space space right right +150",
                             "x down down down down right right right right +90"};
    for (const char* keys : scripts) {
        SCOPED_TRACE(keys);
        auto fm = with_keys(keys, true);
        ASSERT_EQ(run_program(), 0);
        ASSERT_FALSE(fm.frames.empty());
        EXPECT_EQ(page_picture(fm.adapter(), display.view_start), expected_picture(fm.adapter()));
        const vga::Frame& last = fm.frames.back();
        EXPECT_EQ(last.pixels, page_picture(fm.adapter(), last.start_address));
        EXPECT_EQ(fm.adapter().planes().dropped_writes(), 0u);
        // Write mode 0 again at the end, as the loop leaves it each frame.
        EXPECT_EQ(fm.adapter().graphics_controller().regs[5], 0x40);
    }
}

// The background is not drawn into the pages: both are filled from the
// off-screen copy by latch copies, and balls are cut out by the map mask, so
// a ball's corner shows the background, not the image's colour 0.
TEST(Latchcopy, BallCornersShowTheBackground) {
    auto fm = with_keys("x +1");
    ASSERT_EQ(run_program(), 0);
    const std::vector<std::uint8_t> page = page_picture(fm.adapter(), display.view_start);
    auto at = [&](int x, int y) { return page[static_cast<std::size_t>(y * 320 + x)]; };
    const sprite& s = sprites[0];
    EXPECT_GE(at(s.x, s.y), 95);            // the corner of the first ball's square: background
    EXPECT_GE(at(s.x + 16, s.y + 16), 16);  // its middle: a ball colour
    EXPECT_LT(at(s.x + 16, s.y + 16), 32);  // red, the steered ball's hue
}

// Page 0 at offset 0 and page 1 at 16000 take turns, one each frame: the
// start address written while displaying is latched at the next retrace.
TEST(Latchcopy, PagesAlternateEveryFrame) {
    auto fm = with_keys("x +20", true);
    ASSERT_EQ(run_program(), 0);
    ASSERT_GE(fm.frames.size(), 20u);
    const std::size_t n = fm.frames.size();
    for (std::size_t i = n - 15; i < n; ++i) {
        EXPECT_TRUE(fm.frames[i].start_address == 0 || fm.frames[i].start_address == 16000);
        EXPECT_NE(fm.frames[i].start_address, fm.frames[i - 1].start_address) << "frame " << i;
    }
}

// Space adds a ball up to 16, Backspace removes the last down to one; the
// removed balls' places are restored on both pages.
TEST(Latchcopy, SpaceAddsAndBackspaceRemovesBalls) {
    struct Case {
        const char* keys;
        int balls;
    };
    const Case cases[] = {
        {"x +3", 4},
        {"x space +3", 5},
        {"x space space space space space space space space space space space space space +3", 16},
        {"x backspace backspace backspace backspace backspace +3", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keys);
        auto fm = with_keys(c.keys, true);
        ASSERT_EQ(run_program(), 0);
        EXPECT_EQ(sprite_count, c.balls);
        std::set<int> hues;  // 16 colours a hue from colour 16
        for (const std::uint8_t v : page_picture(fm.adapter(), display.view_start)) {
            if (v >= 16 && v < 80) {
                hues.insert((v - 16) / 16);
            }
        }
        EXPECT_EQ(static_cast<int>(hues.size()), c.balls < 4 ? c.balls : 4);
        EXPECT_EQ(page_picture(fm.adapter(), display.view_start), expected_picture(fm.adapter()));
    }
}

TEST(Latchcopy, GoldenFrames) {
    {
        auto fm = with_keys("x +30", true);
        ASSERT_EQ(run_program(), 0);
        EXPECT_GOLDEN("latchcopy-balls", fm.frames.back());
    }
    {
        auto fm = with_keys("x space space space space left left up +60", true);
        ASSERT_EQ(run_program(), 0);
        EXPECT_GOLDEN("latchcopy-eight-balls", fm.frames.back());
    }
}

}  // namespace
