// What a Mode X picture shows under the split screen, the panning registers
// and blanking. Register meanings from FreeVGA (CRT Controller Registers:
// Line Compare, Preset Row Scan, Maximum Scan Line, Overflow; Attribute
// Controller Registers: Attribute Mode Control, Horizontal Pixel Panning,
// the address register's Palette Address Source; Sequencer Registers:
// Clocking Mode, Screen Disable) and the IBM VGA technical reference.
#include <gtest/gtest.h>

#include <initializer_list>
#include <utility>

#include "tests/support/vga_registers.hpp"
#include "vga/adapter.hpp"

namespace {

using test_support::attribute;
using test_support::crtc;
using test_support::seq;
using vga::Adapter;

// A byte that names its plane and offset, so every pixel says where it came from.
std::uint8_t marker(unsigned plane, std::uint32_t offset) {
    return static_cast<std::uint8_t>((offset * 4 + plane) * 37 + 11);
}
// Pixel i of the row whose address counter starts at `row` (byte mode).
std::uint8_t pixel_of_row(std::uint32_t row, int i) {
    return marker(static_cast<unsigned>(i) & 3, (row + static_cast<std::uint32_t>(i) / 4) & 0xFFFF);
}

// Mode 13h unchained (byte mode, 80-byte rows, 200 rows of two scan lines),
// every plane byte a marker, the start address at row 10.
constexpr std::uint32_t start = 10 * 80;
Adapter mode_x() {
    Adapter a;
    a.set_mode_13h();
    test_support::unchain(a);
    for (unsigned p = 0; p < 4; ++p) {
        seq(a, 0x02, 1 << p);
        for (std::uint32_t o = 0; o < 0x10000; ++o) {
            a.cpu_write(o, marker(p, o));
        }
    }
    seq(a, 0x02, 0x0F);
    crtc(a, 0x0C, start >> 8);
    crtc(a, 0x0D, start & 0xFF);
    return a;
}
vga::Frame frame_of(Adapter& a) {
    a.advance_to(a.next_retrace_start_ps());
    vga::Frame f;
    a.scan_out(f);
    return f;
}
// Frame row y shows the row whose address counter starts at `row`, moved
// `shift` pixels left.
void expect_row(const vga::Frame& f, int y, std::uint32_t row, int shift) {
    for (int x : {0, 1, 2, 3, 4, 5, 161, f.width - 4, f.width - 1}) {
        EXPECT_EQ(f.at(x, y), pixel_of_row(row, x + shift)) << "x " << x << ", row " << y;
    }
}

// Line compare L: scan lines 0..L show the top from the start address, line
// L + 1 starts again from address 0. A frame row shows the first of its two
// scan lines, so the split's first frame row is the first whose first line
// is past L.
TEST(SplitScreen, TenBitLineCompareAgainstTheLineCounter) {
    struct Case {
        const char* what;
        int cr18, cr07_bit4, cr09;  // CR09 also keeps max scan line 1 (two lines a row)
        int first_split_row;        // -1: no split within the 200 rows
        int split_line_in_row;      // the split's scan line the first split row shows (0 or 1)
    };
    const Case cases[] = {
        {"3FFh, mode 13h's value: none", 0xFF, 0x10, 0x41, -1, 0},
        {"199: the split starts a row", 199, 0x00, 0x01, 100, 0},
        {"200: inside row 100, which keeps its first line", 200, 0x00, 0x01, 101, 1},
        {"0: from the second scan line", 0x00, 0x00, 0x01, 1, 1},
        {"bit 8 from CR07 bit 4: 256", 0x00, 0x10, 0x01, 129, 1},
        {"bit 9 from CR09 bit 6: 512, past the display", 0x00, 0x00, 0x41, -1, 0},
        {"bits 8 and 9 clear, low 8 bits 399: the last line, none", 0x8F, 0x10, 0x01, -1, 0},
        {"doubled by CR09 bit 7 instead, 199", 199, 0x00, 0x80, 100, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Adapter a = mode_x();
        crtc(a, 0x18, c.cr18);
        crtc(a, 0x07, 0x0F | c.cr07_bit4);  // bit 4 stays writable under CR11's protect
        crtc(a, 0x09, c.cr09);
        const vga::Frame f = frame_of(a);
        ASSERT_EQ(f.height, 200);
        const int split = c.first_split_row < 0 ? 200 : c.first_split_row;
        for (int y : {0, split - 1, split, split + 1, 199}) {
            if (y < 0 || y >= 200) {
                continue;
            }
            if (y < split) {
                expect_row(f, y, start + 80u * y, 0);
            } else {
                // Split line k = 2 (y - split) + the line it starts on; row k / 2.
                const int k = 2 * (y - split) + c.split_line_in_row;
                expect_row(f, y, 80u * (k / 2), 0);
            }
        }
    }
}

// AR13 in 256-colour mode moves the picture left in half pixels: 2, 4 and 6
// are 1-3 pixels; an odd value's half pixel is rounded down. The pixels
// shifted in on the right come from the next character clock.
TEST(Panning, PelPanningInHalfPixelsAndBytePanning) {
    struct Case {
        const char* what;
        int ar13, cr08;
        int shift;
        std::uint32_t extra;  // character clocks added by the byte pan
    };
    const Case cases[] = {
        {"none", 0, 0x00, 0, 0},
        {"AR13 1: half a pixel", 1, 0x00, 0, 0},
        {"AR13 2: one pixel", 2, 0x00, 1, 0},
        {"AR13 4: two", 4, 0x00, 2, 0},
        {"AR13 6: three", 6, 0x00, 3, 0},
        {"AR13 7", 7, 0x00, 3, 0},
        {"AR13 bit 3 ignored", 0x0A, 0x00, 1, 0},
        {"byte pan 1", 0, 0x20, 0, 1},
        {"byte pan 3 and pel 2", 2, 0x60, 1, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Adapter a = mode_x();
        attribute(a, 0x13, c.ar13);
        crtc(a, 0x08, c.cr08);
        const vga::Frame f = frame_of(a);
        for (int y : {0, 1, 100, 199}) {
            expect_row(f, y, start + c.extra + 80u * y, c.shift);
        }
    }
}

// Below the split the address restarts at 0; AR10 bit 5 also drops the pel
// panning to 0 there, else the split scrolls sideways with the top.
TEST(Panning, SplitScreenKeepsOrDropsThePanningByAr10Bit5) {
    for (const auto& [ar10, split_shift] : {std::pair{0x41, 2}, std::pair{0x61, 0}}) {
        SCOPED_TRACE(ar10);
        Adapter a = mode_x();
        attribute(a, 0x10, ar10);
        attribute(a, 0x13, 4);
        crtc(a, 0x08, 0x20);  // byte pan: the top only, the split starts at 0
        crtc(a, 0x18, 199);
        crtc(a, 0x07, 0x0F);
        crtc(a, 0x09, 0x01);
        const vga::Frame f = frame_of(a);
        expect_row(f, 99, start + 1 + 80u * 99, 2);
        expect_row(f, 100, 0, split_shift);
        expect_row(f, 150, 80u * 50, split_shift);
    }
}

// With 4-line rows (CR09 3) the frame has 100 rows, each its first scan
// line. Preset row scan starts the top row part-way: 0-3 lines of it are
// gone, so the row boundaries move up, and a frame row whose first line now
// falls in the next row shows that row.
TEST(Panning, PresetRowScanStartsTheFirstRowPartWay) {
    for (int preset : {0, 1, 2, 3}) {
        SCOPED_TRACE(preset);
        Adapter a = mode_x();
        crtc(a, 0x09, 0x43);  // four lines a row, line compare bit 9 kept
        crtc(a, 0x08, preset);
        const vga::Frame f = frame_of(a);
        ASSERT_EQ(f.height, 100);
        // Frame row y is scan line 4y, row (4y + preset) / 4 of memory.
        for (int y : {0, 1, 50, 99}) {
            expect_row(f, y, start + 80u * static_cast<std::uint32_t>((4 * y + preset) / 4), 0);
        }
    }
}

// Blanking: the wire carries black, so the frame is colour 0 everywhere and
// colour 0 is black whatever the DAC holds.
TEST(Blanking, ScreenOffAndPaletteAddressSource) {
    struct Case {
        const char* what;
        void (*set)(Adapter&);
        bool blank;
    };
    const Case cases[] = {
        {"on", [](Adapter&) {}, false},
        {"SR01 bit 5: screen off", [](Adapter& a) { seq(a, 0x01, 0x21); }, true},
        {"attribute index written without bit 5",
         [](Adapter& a) {
             (void)a.in8(0x3DA);
             a.out8(0x3C0, 0x13);
             a.out8(0x3C0, 0x00);
         },
         true},
        {"and set again",
         [](Adapter& a) {
             (void)a.in8(0x3DA);
             a.out8(0x3C0, 0x13);
             a.out8(0x3C0, 0x00);
             a.out8(0x3C0, 0x20);
         },
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Adapter a = mode_x();
        a.out8(0x3C8, 0);
        for (int v : {10, 20, 30}) {
            a.out8(0x3C9, static_cast<std::uint8_t>(v));
        }
        c.set(a);
        const vga::Frame f = frame_of(a);
        ASSERT_EQ(f.width, 320);
        if (c.blank) {
            for (int y : {0, 99, 199}) {
                for (int x : {0, 7, 319}) {
                    EXPECT_EQ(f.at(x, y), 0);
                }
            }
            EXPECT_EQ(f.palette[0], (vga::Rgb{0, 0, 0}));
        } else {
            expect_row(f, 0, start, 0);
            EXPECT_EQ(f.dac6[0], (vga::Rgb{10, 20, 30}));
        }
    }
}

}  // namespace
