// Blanking periods as the CRTC's registers place them, inside the displayed
// area too. FreeVGA, CRT Controller Registers, Start Horizontal Blanking:
// "During the horizontal blanking period, the VGA hardware forces the DAC
// into a blanking state ... no matter what color information the attribute
// controller is sending", and it "can be programmed to appear anywhere within
// the scan line", or past the horizontal total, "preventing the horizontal
// blanking from occurring at all"; End Horizontal Blanking: the period ends
// when the character counter's low 6 bits match CR03 bits 0-4 with CR05 bit 7
// as bit 5. "CRTC Timing": the first match "may be on the following scan
// line"; the vertical period runs from the line counter's value in Start
// Vertical Blanking (bits 8 and 9 in CR07 bit 3 and CR09 bit 5) until its
// low 8 bits equal End Vertical Blanking, and "takes precedence over all
// other VGA output".
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "tests/support/vga_registers.hpp"
#include "vga/adapter.hpp"

namespace {

using test_support::crtc;
using test_support::seq;
using vga::Adapter;
using vga::Rgb;

// The colour a plane byte stands for: never index 0, and every shown dot
// from 1 to 200, so an index is left free.
std::uint8_t colour_at_offset(unsigned plane, std::uint32_t offset) {
    return static_cast<std::uint8_t>(1 + (offset * 4 + plane) % 200);
}
std::uint8_t pixel(int x, int y) {
    // Byte mode, 80-byte rows of four dots a byte; frame row y is the row at
    // address 80 y (CR13 28h).
    const std::uint32_t offset =
        static_cast<std::uint32_t>(y) * 80 + static_cast<std::uint32_t>(x) / 4;
    return colour_at_offset(static_cast<unsigned>(x) & 3, offset & 0xFFFF);
}

// Mode 13h unchained: 100 characters a line, 449 lines, 400 of them shown as
// 200 rows. Its blanking (CR02 50h to 22h, CR15 196h to B9h) lies wholly
// outside the displayed area.
Adapter mode_x() {
    Adapter a;
    a.set_mode_13h();
    test_support::unchain(a);
    for (unsigned p = 0; p < 4; ++p) {
        seq(a, 0x02, 1 << p);
        for (std::uint32_t o = 0; o < 0x10000; ++o) {
            a.cpu_write(o, colour_at_offset(p, o));
        }
    }
    seq(a, 0x02, 0x0F);
    crtc(a, 0x11, 0x0E);  // CR00-07 writable
    return a;
}

vga::Frame whole_frame(Adapter& a) {
    a.advance_to(a.next_retrace_start_ps());
    vga::Frame f;
    a.scan_out(f);
    return f;
}

// The same frame as the beam passes it, line by line, taken at its display end.
vga::Frame captured_frame(Adapter& a) {
    a.set_line_capture(true);
    vga::Frame f;
    a.set_frame_handler([&f](Adapter& adapter) { adapter.take_frame(f); });
    a.advance_to(a.next_retrace_start_ps() + 1);
    a.advance_to(a.next_retrace_start_ps() + 1);
    return f;
}

// Every dot of the frame: black where `blanked` says, else the colour video
// memory gives it, through the frame's own palette.
void expect_picture(const vga::Frame& f, const std::function<bool(int, int)>& blanked) {
    int wrong = 0;
    for (int y = 0; y < f.height && wrong < 5; ++y) {
        for (int x = 0; x < f.width && wrong < 5; ++x) {
            if (blanked(x, y)) {
                if (f.colour_at(x, y) != Rgb{}) {
                    ADD_FAILURE() << "not black at " << x << "," << y;
                    ++wrong;
                }
            } else if (f.at(x, y) != pixel(x, y)) {
                ADD_FAILURE() << "at " << x << "," << y << ": " << int{f.at(x, y)} << ", not "
                              << int{pixel(x, y)};
                ++wrong;
            }
        }
    }
}

TEST(Blanking, WhereTheRegistersPutIt) {
    struct Case {
        const char* what;
        std::vector<std::pair<int, int>> writes;  // CRTC index, value
        int width;
        std::function<bool(int, int)> blanked;
    };
    const auto none = [](int, int) { return false; };
    const Case cases[] = {
        {"mode 13h's own: nothing shown is blanked", {}, 320, none},
        {"display end 90 characters (CR01 59h), blanking from 80 (CR02 50h) to 22h: the last 40 "
         "dots black",
         {{0x01, 0x59}},
         360,
         [](int x, int) { return x >= 320; }},
        {"the same with blanking from past the total (CR02 70h): none at all",
         {{0x01, 0x59}, {0x02, 0x70}},
         360,
         none},
        {"an end no clock of the line matches (05h): blanking goes on into the next line's first "
         "5 characters",
         {{0x03, 0x85}, {0x05, 0x01}},
         320,
         [](int x, int) { return x < 20; }},
        {"an end equal to the start's low 6 bits (CR02 50h, end 10h) is not matched at the start "
         "itself: blanking runs on to character 16 of the next line",
         {{0x01, 0x59}, {0x03, 0x90}, {0x05, 0x01}},
         360,
         [](int x, int) { return x >= 320 || x < 64; }},
        {"vertical from scan line 300 (CR15 2Ch, bit 8 from CR07 bit 3) to B9h: rows 150 on",
         {{0x15, 0x2C}},
         320,
         [](int, int y) { return y >= 150; }},
        {"bit 9 from CR09 bit 5 puts that start at 812, past the total: none",
         {{0x15, 0x2C}, {0x09, 0x61}},
         320,
         none},
        {"vertical from 420 to 10h: on past the frame's end, through the next frame's first 16 "
         "lines (8 rows)",
         {{0x15, 0xA4}, {0x16, 0x10}},
         320,
         [](int, int y) { return y < 8; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (const bool line_by_line : {false, true}) {
            SCOPED_TRACE(line_by_line ? "line by line" : "whole frame");
            Adapter a = mode_x();
            for (const auto& [index, value] : c.writes) {
                crtc(a, index, value);
            }
            const vga::Frame f = line_by_line ? captured_frame(a) : whole_frame(a);
            ASSERT_EQ(f.width, c.width);
            ASSERT_EQ(f.height, 200);
            expect_picture(f, c.blanked);
        }
    }
}

// Blanked dots are black whatever the DAC holds: with no black entry, they
// take an index no shown dot uses, made black in the frame alone; the DAC the
// program loaded, and every shown colour, stay as they were.
TEST(Blanking, BlackWithNoBlackInTheDac) {
    Adapter a = mode_x();
    a.out8(0x3C8, 0);
    for (int i = 0; i < 256; ++i) {
        for (int c = 0; c < 3; ++c) {
            a.out8(0x3C9, static_cast<std::uint8_t>(1 + (i + c) % 63));
        }
    }
    crtc(a, 0x01, 0x59);
    const vga::Frame f = whole_frame(a);
    ASSERT_EQ(f.width, 360);
    expect_picture(f, [](int x, int) { return x >= 320; });
    const std::uint8_t black = f.at(340, 10);
    EXPECT_TRUE(black == 0 || black > 200) << "an index the shown dots use: " << int{black};
    EXPECT_EQ(a.dac().colours[black], (Rgb{static_cast<std::uint8_t>(1 + black % 63),
                                           static_cast<std::uint8_t>(1 + (black + 1) % 63),
                                           static_cast<std::uint8_t>(1 + (black + 2) % 63)}));
    EXPECT_EQ(f.colour_at(0, 0), f.palette[pixel(0, 0)]);
    EXPECT_NE(f.colour_at(0, 0), Rgb{});
}

// The same in text: blanking counts character clocks of 9 dots. Mode 03h's
// 80 characters shown as 90 (CR01 59h) with its blanking from character 80
// (CR02 50h, end 22h): the last 90 dots of every line are black, and
// blanking from scan line 300 (CR15 2Ch, bit 8 from CR07 bit 3) blacks out
// the lowest quarter. Every cell has a blue background, so black shows.
TEST(Blanking, TextCountsNineDotCharacters) {
    struct Case {
        const char* what;
        std::vector<std::pair<int, int>> writes;
        std::function<bool(int, int)> blanked;
    };
    const Case cases[] = {
        {"display end 90 characters", {{0x01, 0x59}}, [](int x, int) { return x >= 720; }},
        {"and vertical blanking from line 300",
         {{0x01, 0x59}, {0x15, 0x2C}},
         [](int x, int y) { return x >= 720 || y >= 300; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Adapter a;
        a.set_mode_03h();
        for (std::uint32_t cell = 0; cell < 0x4000; ++cell) {
            a.bus_write(0xB8000 + 2 * cell, static_cast<std::uint8_t>('A' + cell % 26));
            a.bus_write(0xB8000 + 2 * cell + 1, 0x1F);  // white on blue
        }
        crtc(a, 0x11, 0x0E);
        for (const auto& [index, value] : c.writes) {
            crtc(a, index, value);
        }
        const vga::Frame f = whole_frame(a);
        ASSERT_EQ(f.width, 810);
        ASSERT_EQ(f.height, 400);
        int wrong = 0;
        for (int y = 0; y < f.height && wrong < 5; y += 7) {
            for (int x = 0; x < f.width && wrong < 5; ++x) {
                const bool black = f.colour_at(x, y) == Rgb{};
                if (black != c.blanked(x, y)) {
                    ADD_FAILURE() << (black ? "black" : "not black") << " at " << x << "," << y;
                    ++wrong;
                }
            }
        }
    }
}

}  // namespace
