// The display layer in tilepan's layout: 160-byte rows over all 64 KiB.
#include <gtest/gtest.h>

#include "display/display.hpp"
#include "tests/support/machine_fixture.hpp"

namespace {

using Lines = std::vector<std::string>;

TEST(TilepanLayout, PlanarModeOnSetsTheOffsetAndClearsEverything) {
    test_support::FreshMachine m;
    display = display_state{};
    m.machine().set_mode_13h();
    display.frame_buffer = video_pointer::window();
    m.calls.clear();
    planar_mode_on();
    EXPECT_EQ(m.trace_lines(), (Lines{"out16 3c4 0604", "out16 3d4 e317", "out16 3d4 0014",
                                      "out16 3c4 0f02", "out16 3d4 5013"}));
    for (unsigned p = 0; p < 4; ++p) {
        EXPECT_EQ(m.adapter().planes().at(p, 65535), 0);
    }
    EXPECT_EQ(m.adapter().crtc().regs[0x13], 0x50);
    EXPECT_EQ(display.page_height, 200);
}

TEST(TilepanLayout, PagesAndViews) {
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
        test_support::FreshMachine m;
        display = display_state{};
        c.act();
        EXPECT_EQ(display.view_start, c.view_start);
        EXPECT_EQ(m.trace_lines(), (Lines{"out8 3d4 0c", c.high, "out8 3d4 0d", c.low}));
    }
    set_draw_page(1);
    EXPECT_EQ(display.draw_base, 32000);
}

}  // namespace
