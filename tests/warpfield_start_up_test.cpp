// warpfield's start-up: banner, key wait, mode switch, palette, display
// set-up and the star field.
#include <gtest/gtest.h>

#include <algorithm>

#include "display/display.hpp"
#include "tests/support/golden.hpp"
#include "tests/support/machine_fixture.hpp"
#include "warpfield/warpfield.hpp"

namespace {

using Lines = std::vector<std::string>;

const char* const banner =
    "WARPFIELD - a starfield in 320x240 unchained (planar) 256-colour VGA\n"
    "This starfield consists of 1000 stars at 10 different +Z depths.\n"
    "Its not very optimised (especially the trig. stuff!)\n"
    "Sometime soon you should see a complete game (i hope :-)\n"
    "Written by the warpfield and tilepan developers, 2026\n"
    "Contact: the project's issue tracker, our bulletin board (no phone number)\n"
    "\n"
    "Thanks go to:-\n"
    " IBM, for the VGA and the register tables of its technical reference\n"
    " Everyone who wrote down how unchained VGA modes work, for the rest of us\n"
    " The authors of SDL, libpng, giflib, chafa and libtermkey\n"
    " The Debian project, for every tool this was built with\n"
    " You, for running it\n"
    "\n"
    "Cursor Keys:-\n"
    "  Left - rotate anti-clockwise   Right - rotate clockwise\n"
    "  Up - Speed Up 'forward' movement   Down - Slow Down and Stop Spin\n"
    "Other Keys:-\n"
    "  'c' - Turn Off Clearing   'b' - Blank Screen   Escape - Exit\n"
    "\n"
    "If you press CTRL-ESC or ALT-ESC it won't exit till escape is pressed\n"
    "This is because I've locked the screen for speed purposes.\n"
    "\n"
    "Press Any Key To Start!";

// Runs start-up with Escape at the prompt and Escape in the first frame.
struct StartUp : testing::Test {
    test_support::FreshMachine m = test_support::with_keys("esc esc");
    std::string printed;
    void SetUp() override {
        display = display_state{};
        testing::internal::CaptureStdout();
        start_up();
        printed = testing::internal::GetCapturedStdout();
    }
};

TEST_F(StartUp, PrintsTheBannerThenHereAndZeroAfterTheModeSwitch) {
    EXPECT_EQ(printed, std::string(banner) + "here0");
    EXPECT_TRUE(m.machine().in_graphics_mode());         // Escape at the prompt only ended the wait
    EXPECT_EQ(m.machine().last_mode_record_length, 13);  // the record up to fmt_ID
}

TEST_F(StartUp, PortCallsInOrder) {
    const Lines expected = {
        "out8 3c8 00",    "dac 3c9 765",                                         // grey ramp
        "out16 3c4 0604", "out16 3d4 e317", "out16 3d4 0014", "out16 3c4 0f02",  // planar
        "out8 3c2 e3",    "out16 3d4 2c11", "out16 3d4 0d06", "out16 3d4 3e07",  // 240 lines
        "out16 3d4 ea10", "out16 3d4 ac11", "out16 3d4 df12", "out16 3d4 e715",
        "out16 3d4 0616", "out8 3d4 0c",    "out8 3d5 4b",    "out8 3d4 0d",  // show page 1
        "out8 3d5 00",
    };
    const Lines got = m.trace_lines();
    ASSERT_GE(got.size(), expected.size());
    EXPECT_EQ(Lines(got.begin(), got.begin() + static_cast<long>(expected.size())), expected);
}

TEST_F(StartUp, LeavesTheDisplayAsTheFrameLoopExpects) {
    EXPECT_EQ(display.page_height, 240);
    EXPECT_EQ(display.draw_base, 19200);  // not 16000: pages come after the timing change
    EXPECT_EQ(display.view_start, 19200u);
    EXPECT_EQ(display.palette_port_state, 1);
    const auto& dac = m.adapter().dac().colours;
    for (int k : {0, 1, 2, 3}) {
        EXPECT_EQ(dac[k], (vga::Rgb{0, 0, 0})) << k;
    }
    EXPECT_EQ(dac[4], (vga::Rgb{1, 1, 1}));
    EXPECT_EQ(dac[128], (vga::Rgb{32, 32, 32}));
    for (int k : {252, 253, 254}) {
        EXPECT_EQ(dac[k], (vga::Rgb{63, 63, 63})) << k;
    }
    EXPECT_EQ(dac[255], (vga::Rgb{0, 0, 0}));  // as the mode set left it: never written
    EXPECT_EQ(m.adapter().timing().display_lines, 480);
}

TEST_F(StartUp, BuildsTheSameStarFieldEveryRun) {
    struct Star {
        int i, x, y, z;
    };
    for (const Star& s : {Star{0, -999, 261, 3}, Star{250, -999, 261, 104}, Star{1, 223, -953, 88},
                          Star{251, 223, -953, 189}, Star{249, 613, -836, 87}}) {
        EXPECT_EQ(star_x[s.i], s.x) << s.i;
        EXPECT_EQ(star_y[s.i], s.y) << s.i;
        EXPECT_EQ(star_z[s.i], s.z) << s.i;
    }
    for (int i = 0; i < near_layer_stars; ++i) {
        const int j = i + near_layer_stars;
        ASSERT_EQ(star_x[j], star_x[i]);
        ASSERT_EQ(star_y[j], star_y[i]);
        ASSERT_EQ(star_z[j], star_z[i] + 101);
    }
    for (int i = 0; i < star_count; ++i) {
        ASSERT_GE(star_x[i], -1000);
        ASSERT_LE(star_x[i], 999);
        ASSERT_GE(star_y[i], -1000);
        ASSERT_LE(star_y[i], 999);
        ASSERT_NE(star_z[i], 100);
        ASSERT_GE(star_z[i], 0);
        ASSERT_LE(star_z[i], 200);
    }
    EXPECT_EQ(random_seed, [] {
        std::uint32_t s = 1;
        for (int n = 0; n < 750; ++n) {
            s = s * 69069u + 5u;
        }
        return s;
    }());
}

// The banner as the adapter scans it out of the text screen, four retraces
// after it was printed: 9-dot cells, the alternate M T V W Y, the cursor on
// after the prompt.
TEST(Banner, OnTheTextScreen) {
    test_support::FreshMachine m = test_support::with_keys("+4 esc esc", true);
    display = display_state{};
    testing::internal::CaptureStdout();
    start_up();
    testing::internal::GetCapturedStdout();
    ASSERT_GE(m.frames.size(), 4u);
    EXPECT_EQ(m.frames[3].width, 720);
    EXPECT_GOLDEN("warpfield-banner", m.frames[3]);
}

TEST(StartUpMemory, VideoMemoryIsBlackWhenTheLoopStarts) {
    test_support::FreshMachine m = test_support::with_keys("esc esc");
    display = display_state{};
    // Leave something in every plane, as a previous mode might have.
    m.machine().set_mode_13h();
    m.adapter().out16(0x3C4, 0x0604);
    m.adapter().cpu_fill(0, 0xEE, 65536);
    start_up();
    const auto& planes = m.adapter().planes();
    for (unsigned p = 0; p < 4; ++p) {
        const std::uint8_t* plane = planes.plane(p);
        // The first frame may have drawn stars on page 1; page 0 is untouched.
        EXPECT_TRUE(std::all_of(plane, plane + 19200, [](std::uint8_t b) { return b == 0; })) << p;
        EXPECT_TRUE(
            std::all_of(plane + 38400, plane + 64000, [](std::uint8_t b) { return b == 0; }));
    }
}

}  // namespace
