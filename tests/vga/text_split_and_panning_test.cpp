// Split screen, panning and preset row scan in text mode 03h, the way
// smooth-scrolling text programs use them, checked against the same screen
// scanned out without them. Register meanings from FreeVGA (CRT Controller
// Registers: Preset Row Scan, Line Compare; Attribute Controller Registers:
// Horizontal Pixel Panning, whose table gives 9-dot modes 1-8 dots for 0-7
// and none for 8) and the IBM VGA technical reference.
#include <gtest/gtest.h>

#include "tests/support/vga_registers.hpp"
#include "vga/adapter.hpp"

namespace {

using test_support::attribute;
using test_support::crtc;
using vga::Adapter;

void start_at(Adapter& a, std::uint32_t counter) {
    crtc(a, 0x0C, static_cast<int>(counter >> 8));
    crtc(a, 0x0D, static_cast<int>(counter & 0xFF));
}

// Mode 03h with every cell of the 32 KiB window a different character and
// colour (no blinking), the cursor off, the start address at row 5.
constexpr std::uint32_t top = 5 * 80;
Adapter text_screen() {
    Adapter a;
    a.set_mode_03h();
    for (std::uint32_t cell = 0; cell < 0x4000; ++cell) {
        a.bus_write(0xB8000 + 2 * cell, static_cast<std::uint8_t>(cell * 7 + 1));
        a.bus_write(0xB8000 + 2 * cell + 1, static_cast<std::uint8_t>((cell * 13 + 1) & 0x7F));
    }
    crtc(a, 0x0A, 0x20);
    start_at(a, top);
    return a;
}
vga::Frame frame_of(Adapter& a) {
    a.advance_to(a.next_retrace_start_ps());
    vga::Frame f;
    a.scan_out(f);
    return f;
}
// Whether frame line y of `f` equals line y0 of `ref`, moved `shift` dots left.
bool same_line(const vga::Frame& f, int y, const vga::Frame& ref, int y0, int shift) {
    for (int x = 0; x + shift < f.width; ++x) {
        if (f.at(x, y) != ref.at(x + shift, y0)) {
            return false;
        }
    }
    return true;
}

TEST(TextPanning, DotsBytesAndPresetRowScan) {
    Adapter plain = text_screen();
    const vga::Frame ref = frame_of(plain);
    struct Case {
        const char* what;
        int ar13, cr08;
        int dots;   // the picture moves this many dots left
        int lines;  // and this many scan lines up
    };
    const Case cases[] = {
        {"AR13 8: no shift with 9-dot characters", 0x08, 0x00, 0, 0},
        {"AR13 0: one dot", 0x00, 0x00, 1, 0},
        {"AR13 3: four dots", 0x03, 0x00, 4, 0},
        {"AR13 7: eight dots", 0x07, 0x00, 8, 0},
        {"byte pan 1: one character", 0x08, 0x20, 9, 0},
        {"byte pan 2 and AR13 1", 0x01, 0x40, 20, 0},
        {"preset row scan 5", 0x08, 0x05, 0, 5},
        {"preset row scan 15, the last line of the first row", 0x08, 0x0F, 0, 15},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Adapter a = text_screen();
        attribute(a, 0x13, c.ar13);
        crtc(a, 0x08, c.cr08);
        const vga::Frame f = frame_of(a);
        ASSERT_EQ(f.width, 720);
        ASSERT_EQ(f.height, 400);
        for (int y : {0, 1, 15, 16, 200, 399 - c.lines}) {
            EXPECT_TRUE(same_line(f, y, ref, y + c.lines, c.dots)) << "line " << y;
        }
    }
}

// Line compare 199: lines 0-199 show the screen from the start address, line
// 200 on from address 0, glyph line 0 first. With AR10 bit 5 the split is not
// panned; without it, it is.
TEST(TextPanning, SplitScreenFromAddressZero) {
    Adapter from_zero = text_screen();
    start_at(from_zero, 0);
    const vga::Frame zero = frame_of(from_zero);
    Adapter plain = text_screen();
    const vga::Frame ref = frame_of(plain);
    for (const auto& [ar10, split_dots] : {std::pair{0x0C, 4}, std::pair{0x2C, 0}}) {
        SCOPED_TRACE(ar10);
        Adapter a = text_screen();
        attribute(a, 0x10, ar10);
        attribute(a, 0x13, 0x03);
        crtc(a, 0x18, 199);
        crtc(a, 0x07, 0x0F);  // line compare bit 8 clear (bit 4 writable under the protect)
        crtc(a, 0x09, 0x0F);  // bit 9 clear, 16 lines a row
        const vga::Frame f = frame_of(a);
        for (int y : {0, 100, 199}) {
            EXPECT_TRUE(same_line(f, y, ref, y, 4)) << "line " << y;
        }
        for (int y : {200, 201, 215, 216, 399}) {
            EXPECT_TRUE(same_line(f, y, zero, y - 200, split_dots)) << "line " << y;
        }
    }
}

}  // namespace
