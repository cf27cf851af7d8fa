// The display layer in tilepan's layout (160-byte rows over all 64 KiB), in the
// same binary as warpfield's: the layer reads the layout at run time.
#include <gtest/gtest.h>

#include "display/display.hpp"
#include "tests/support/machine_fixture.hpp"
#include "tilepan/layout.hpp"

namespace {

using Lines = std::vector<std::string>;

// A machine in mode 13h with the window handle set, the layer switched to
// tilepan's layout for the test and back to the program's after it.
struct TilepanLayout : testing::Test {
    test_support::FreshMachine m;
    void SetUp() override {
        display = display_state{};
        display_layout_in_use = &tilepan_layout;
        m.machine().set_mode_13h();
        display.frame_buffer = video_pointer::window();
        m.calls.clear();
    }
    void TearDown() override { display_layout_in_use = &this_program.layout; }
};

TEST_F(TilepanLayout, PlanarModeOnSetsTheOffsetAndClearsEverything) {
    planar_mode_on();
    EXPECT_EQ(m.trace_lines(), (Lines{"out16 3c4 0604", "out16 3d4 e317", "out16 3d4 0014",
                                      "out16 3c4 0f02", "out16 3d4 5013"}));
    for (unsigned p = 0; p < 4; ++p) {
        EXPECT_EQ(m.adapter().planes().at(p, 65535), 0);
    }
    EXPECT_EQ(m.adapter().crtc().regs[0x13], 0x50);
    EXPECT_EQ(display.page_height, 200);
}

TEST_F(TilepanLayout, PagesAndViews) {
    struct Case {
        const char* name;
        void (*act)();
        std::uint32_t view_start;
        const char* high;
        const char* low;
    };
    const Case cases[] = {
        {"show_page(1)", [] { show_page(1); }, 32000, "out8 3d5 7d", "out8 3d5 00"},
        {"set_view(0, 32080)", [] { set_view(0, 32080); }, 32080, "out8 3d5 7d", "out8 3d5 50"},
        {"set_view(1, 80)", [] { set_view(1, 80); }, 32080, "out8 3d5 7d", "out8 3d5 50"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m.calls.clear();
        c.act();
        EXPECT_EQ(display.view_start, c.view_start);
        EXPECT_EQ(m.trace_lines(), (Lines{"out8 3d4 0c", c.high, "out8 3d4 0d", c.low}));
    }
    set_draw_page(1);
    EXPECT_EQ(display.draw_base, 32000);
}

// A pixel row is the layout's row: (5, 2) is 2 x 160 + 1 bytes in, not 2 x 80 + 1.
TEST_F(TilepanLayout, PutPixelStepsTheLayoutsRowWidth) {
    planar_mode_on();
    m.calls.clear();
    put_pixel(5, 2, 7);
    EXPECT_EQ(m.trace_lines(), (Lines{"out8 3c4 02", "out8 3c5 02"}));
    EXPECT_EQ(m.adapter().planes().at(1, 321), 7);
    EXPECT_EQ(m.adapter().planes().at(1, 161), 0);
}

}  // namespace
