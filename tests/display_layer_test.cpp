// The planar display layer in warpfield's layout (80-byte rows), checked on
// the port-library calls it makes and on plane memory and the DAC.
#include <gtest/gtest.h>

#include "display/display.hpp"
#include "tests/support/machine_fixture.hpp"
#include "warpfield/layout.hpp"

namespace {

using Lines = std::vector<std::string>;

// A machine in mode 13h with the window handle set, as start-up leaves it
// just before the display layer takes over. The layer is in the layout of the
// program linked in: warpfield's.
struct Display : testing::Test {
    test_support::FreshMachine m;
    // The display state is global, so it is reset here to keep pages and port state from leaking
    // between tests. Clearing the calls last leaves each trace with only what the test itself
    // causes.
    void SetUp() override {
        display = display_state{};
        m.machine().set_mode_13h();
        display.frame_buffer = video_pointer::window();
        m.calls.clear();
    }
};

TEST_F(Display, WorksInTheRunningProgramsLayout) {
    EXPECT_EQ(display_layout_in_use, &this_program.layout);
    EXPECT_EQ(this_program.layout.row_bytes, warpfield_layout.row_bytes);
    EXPECT_EQ(this_program.layout.clear_bytes, warpfield_layout.clear_bytes);
}

TEST_F(Display, PlanarModeOnUnchainsAndClears) {
    fill_bytes(display.frame_buffer, 0x55, 65536);  // chained: every plane gets every 4th byte
    m.calls.clear();
    planar_mode_on();
    // A 16-bit write carries the register index in its low byte and the value in its high byte:
    // 0604 puts 06 in sequencer register 04, which turns chain-4 off. The map mask 0f comes before
    // the clear so that one write reaches all four planes.
    EXPECT_EQ(m.trace_lines(),
              (Lines{"out16 3c4 0604", "out16 3d4 e317", "out16 3d4 0014", "out16 3c4 0f02"}));
    const auto& planes = m.adapter().planes();
    for (unsigned p = 0; p < 4; ++p) {
        for (std::uint32_t o : {0u, 1u, 4u, 32000u, 63999u}) {
            EXPECT_EQ(planes.at(p, o), 0) << p << " " << o;
        }
        // Beyond clear_bytes the chained fill is still there: every plane, every 4th byte.
        EXPECT_EQ(planes.at(p, 64000), 0x55);
        // The chained fill stored bytes only at offsets divisible by 4, so 64001 was zero all
        // along; it is 64000 that shows where the clear stopped.
        EXPECT_EQ(planes.at(p, 64001), 0);
    }
    EXPECT_EQ(m.adapter().sequencer().map_mask(), 0x0F);
    EXPECT_FALSE(m.adapter().sequencer().chain4());
}

TEST_F(Display, Timing320x240WritesTheTableAndSetsPageHeight) {
    timing_320x240();
    // Register 11 is written twice: 2c has bit 7 clear, which unlocks registers 00 to 07 for the
    // next two writes, and ac sets it again. The last displayed line is df plus the overflow bit
    // from 3e07, 0x1DF = 479, giving 480 scan lines for 240 rows shown twice.
    EXPECT_EQ(m.trace_lines(), (Lines{"out8 3c2 e3", "out16 3d4 2c11", "out16 3d4 0d06",
                                      "out16 3d4 3e07", "out16 3d4 ea10", "out16 3d4 ac11",
                                      "out16 3d4 df12", "out16 3d4 e715", "out16 3d4 0616"}));
    EXPECT_EQ(display.page_height, 240);
    EXPECT_EQ(m.adapter().timing().display_lines, 480);
    EXPECT_TRUE(m.adapter().crtc().write_protected());
}

TEST_F(Display, PagesDependOnPageHeightAndTouchNoRegisterWhenDrawing) {
    set_draw_page(1);
    EXPECT_EQ(display.draw_base, 16000);  // before the timing change: 200 rows
    timing_320x240();
    m.calls.clear();
    set_draw_page(1);
    // Page 1 starts one page height further on: 240 x 80 = 19200, where 200 rows gave 16000.
    EXPECT_EQ(display.draw_base, 19200);
    set_draw_base(1234);
    EXPECT_EQ(display.draw_base, 1234);
    EXPECT_TRUE(m.calls.empty());
    show_page(1);
    EXPECT_EQ(display.view_start, 19200u);
    // 19200 is 0x4B00, so register 0c gets the high byte 4b and 0d the low byte 00.
    EXPECT_EQ(m.trace_lines(), (Lines{"out8 3d4 0c", "out8 3d5 4b", "out8 3d4 0d", "out8 3d5 00"}));
}

TEST_F(Display, ViewStartKeepsAllBitsButTheRegistersGetSixteen) {
    set_view_start(0x12345);
    EXPECT_EQ(display.view_start, 0x12345u);
    EXPECT_EQ(m.adapter().crtc().start_address(), 0x2345);
}

TEST_F(Display, PutPixel) {
    struct Case {
        const char* name;
        std::int32_t base, x, y, colour;
        unsigned plane;
        std::uint32_t offset;
        std::uint8_t stored;
    };
    // In the worked example, 5 / 4 = 1 and the low two bits of 5 give plane 1, so the offset is
    // 19200 + 2 x 80 + 1 = 19361. For x = -1 the quotient is 0 and the low two bits give plane 3.
    const Case cases[] = {
        {"worked example", 19200, 5, 2, 7, 1, 19361, 7},
        {"last pixel of a 240-row page", 19200, 319, 239, 200, 3, 239 * 80 + 79 + 19200, 200},
        {"colour -3 stores 0xFD", 0, 8, 0, -3, 0, 2, 0xFD},
        {"colour 256 stores 0", 0, 9, 0, 256, 1, 2, 0},
        {"x / 4 truncates toward zero", 19200, -1, 1, 9, 3, 80 + 19200, 9},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Clears the previous case's pixel, since the loop below expects zero at this offset in
        // the other three planes.
        planar_mode_on();
        display.draw_base = c.base;
        m.calls.clear();
        put_pixel(c.x, c.y, c.colour);
        char mask[32];
        std::snprintf(mask, sizeof mask, "out8 3c5 %02x", 1u << c.plane);
        EXPECT_EQ(m.trace_lines(), (Lines{"out8 3c4 02", mask}));
        EXPECT_EQ(m.adapter().sequencer().map_mask(), 1u << c.plane);
        for (unsigned p = 0; p < 4; ++p) {
            EXPECT_EQ(m.adapter().planes().at(p, c.offset), p == c.plane ? c.stored : 0) << p;
        }
    }
}

TEST_F(Display, ClearAllPlanesEnablesEveryPlaneAgain) {
    planar_mode_on();
    // Leaves only plane 1 enabled, so the clear must set the mask back to 0F before it can reach
    // the other planes.
    put_pixel(1, 1, 99);
    m.calls.clear();
    clear_all_planes();
    EXPECT_EQ(m.trace_lines(), Lines{"out16 3c4 0f02"});
    EXPECT_EQ(m.adapter().sequencer().map_mask(), 0x0F);
    EXPECT_EQ(m.adapter().planes().at(1, 80), 0);
}

// Values stay within the DAC's six bits and repeat every 64 bytes, so triple k starts at 3k % 64:
// triple 254 is 58, 59, 60.
std::array<std::uint8_t, 768> ramp() {
    std::array<std::uint8_t, 768> rgb{};
    for (int i = 0; i < 768; ++i) {
        rgb[i] = static_cast<std::uint8_t>(i % 64);
    }
    return rgb;
}

TEST_F(Display, LoadPaletteRejectsBadRangesWithoutAnyAccess) {
    const auto rgb = ramp();
    struct Case {
        std::int32_t first, count;
    };
    // 200 + 57 is one past the 256 entries, and 1 + 0x7FFFFFFF does not fit in a signed 32-bit
    // sum, so the range check has to hold there too.
    for (const Case& c :
         {Case{0, 0}, Case{256, 1}, Case{-1, 1}, Case{200, 57}, Case{0, -5}, Case{1, 0x7FFFFFFF}}) {
        SCOPED_TRACE(testing::Message() << c.first << ", " << c.count);
        load_palette(rgb.data(), c.first, c.count, 1);
        EXPECT_TRUE(m.calls.empty());
        EXPECT_EQ(display.palette_port_state, 1);  // the first call checked the ports anyway
    }
}

TEST_F(Display, LoadPaletteUploadsTriplesInOrder) {
    const auto rgb = ramp();
    const auto before = m.adapter().dac().colours;
    load_palette(rgb.data(), 255, 1, 0);
    EXPECT_EQ(m.trace_lines(), (Lines{"out8 3c8 ff", "dac 3c9 3"}));
    // The source is read from its start whatever the first index is: entry 255 receives triple 0,
    // not triple 255.
    EXPECT_EQ(m.adapter().dac().colours[255], (vga::Rgb{0, 1, 2}));
    EXPECT_EQ(m.adapter().dac().colours[254], before[254]);
    m.calls.clear();
    load_palette(rgb.data(), 0, 255, 0);
    EXPECT_EQ(m.trace_lines(), (Lines{"out8 3c8 00", "dac 3c9 765"}));
    EXPECT_EQ(m.adapter().dac().colours[254], (vga::Rgb{762 % 64, 763 % 64, 764 % 64}));
}

TEST_F(Display, LoadPaletteWaitsForTheRetraceBeforeTheIndex) {
    const auto rgb = ramp();
    load_palette(rgb.data(), 0, 1, 1);
    // Waiting after the index or data writes would let the colours change while the picture is
    // being displayed.
    EXPECT_EQ(m.trace_lines(), (Lines{"wait 3da 08", "out8 3c8 00", "dac 3c9 3"}));
}

TEST_F(Display, LoadPaletteRefusedOnceRefusedForTheRun) {
    const auto rgb = ramp();
    const auto before = m.adapter().dac().colours;
    // Any non-zero result stands for a refusal here; the state then becomes -1 and later uploads
    // return without touching a port.
    m.machine().grant_ports_result = 5;
    load_palette(rgb.data(), 0, 10, 0);
    EXPECT_EQ(display.palette_port_state, -1);
    m.machine().grant_ports_result = 0;  // asking again would now succeed, but nobody asks
    load_palette(rgb.data(), 0, 10, 0);
    EXPECT_EQ(display.palette_port_state, -1);
    EXPECT_TRUE(m.calls.empty());
    EXPECT_EQ(m.adapter().dac().colours, before);
}

}  // namespace
