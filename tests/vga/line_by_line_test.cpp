// The picture scanned out line by line as the beam passes: DAC writes and
// stores to the displayed page reach the lines the beam has not yet passed,
// and the frame is complete at the vertical display end. The VGA's DAC turns
// each pixel into colour as it is sent (FreeVGA, "DAC Operation": a colour
// written to the DAC takes effect at once), and the CRTC fetches each line
// from memory as it displays it (IBM VGA technical reference, CRT controller;
// FreeVGA, "CRTC Operation"), so a change part-way through a frame shows on
// the lines after it only.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "vga/adapter.hpp"

namespace {

using vga::Adapter;
using vga::Frame;
using vga::Rgb;

// Mode 13h: 449 lines of which 400 are displayed, two scan lines a frame row
// (CR09 41h), the retrace from line 412. A frame taken at every display end.
struct Beam {
    Adapter a;
    std::vector<Frame> frames;
    std::int64_t line = 0;
    std::int64_t frame_start = 0;  // line 0 of the frame the tests work in

    Beam() {
        a.set_mode_13h();
        a.set_line_capture(true);
        a.set_frame_handler([this](Adapter& adapter) {
            frames.emplace_back();
            adapter.take_frame(frames.back());
        });
        line = a.timing().line_ps;
        // Into the vertical blank after a retrace: the next line 0 is frame's.
        a.advance_to(a.next_retrace_start_ps() + 1);
        frame_start = a.next_retrace_start_ps() - 412 * line;
        frames.clear();
    }
    // In line l's horizontal blank (past its 80th character of 100).
    std::int64_t hblank_of(int l) const { return frame_start + l * line + 90 * line / 100; }
    void set_colour(std::uint8_t index, Rgb c) {
        a.out8(0x3C8, index);
        a.out8(0x3C9, c.r);
        a.out8(0x3C9, c.g);
        a.out8(0x3C9, c.b);
    }
    void fill_rows(int first, int count, std::uint8_t value) {
        a.cpu_fill(static_cast<std::uint32_t>(first) * 320, value,
                   static_cast<std::uint32_t>(count) * 320);
    }
    const Frame& finish_frame() {
        a.advance_to(frame_start + 400 * line);
        EXPECT_EQ(frames.size(), 1u);
        return frames.back();
    }
};

constexpr Rgb red{63, 0, 0};
constexpr Rgb green{0, 63, 0};
constexpr Rgb red8{255, 0, 0};
constexpr Rgb green8{0, 255, 0};

// A program flips the page before the retrace and sets the palette in the
// blank after it: the frame from that retrace shows the new page in the new
// colours, both at once (the start address is latched at retrace start,
// FreeVGA, "Start Address"; the DAC is read as each pixel goes out).
TEST(LineByLine, PaletteWrittenInTheBlankShowsWithTheFlipBesideIt) {
    Beam b;
    b.fill_rows(0, 50, 1);             // page 0 (the one on view): colour 1
    b.fill_rows(50, 50, 2);            // page 1 at 16000: colour 2
    b.a.advance_to(b.hblank_of(300));  // the frame before: displaying
    // Doubleword mode: the start address counts 4-byte character clocks.
    b.a.out16(0x3D4, 0x0F0C);  // start address 0FA0h = 4000
    b.a.out16(0x3D4, 0xA00D);
    b.a.advance_to(b.frame_start + 412 * b.line + 1);  // past the retrace
    b.frame_start += 449 * b.line;
    b.frames.clear();
    b.set_colour(2, green);  // in the blank, before line 0
    const Frame& f = b.finish_frame();
    EXPECT_EQ(f.start_address, 4000u);
    EXPECT_EQ(f.at(0, 0), 2);
    EXPECT_TRUE(f.one_palette());
    EXPECT_EQ(f.palette[2], green8);
}

// A DAC write in the horizontal blank of scan line l colours the frame rows
// whose first scan line (2y) is past l; the rows above keep the colour they
// were shown in.
TEST(LineByLine, MidFrameDacChangeColoursOnlyTheRowsBelow) {
    struct Case {
        int line;       // the write comes in this line's horizontal blank
        int first_row;  // the first frame row in the new colour (200: none)
    };
    const Case cases[] = {
        {0, 1},      // line 0 is row 0's; line 1 is not shown
        {1, 1},      // line 2 starts row 1
        {99, 50},    // lines 0-99 shown: rows 0-49
        {100, 51},   // line 100 (row 50) shown too
        {397, 199},  // row 199's first line, 398, still to come
        {398, 200},  // every row's first line shown: the change is below the picture
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        Beam b;
        b.set_colour(1, red);
        b.fill_rows(0, 200, 1);
        b.a.advance_to(b.hblank_of(c.line));
        b.set_colour(1, green);
        const Frame& f = b.finish_frame();
        EXPECT_EQ(f.palette[1], red8);
        for (int y : {0, c.first_row - 1, c.first_row, 199}) {
            if (y < 0 || y > 199) {
                continue;
            }
            EXPECT_EQ(f.colour_at(5, y), y < c.first_row ? red8 : green8) << "row " << y;
        }
        if (c.first_row == 200) {
            EXPECT_TRUE(f.one_palette());
        } else {
            ASSERT_EQ(f.palette_changes.size(), 1u);
            EXPECT_EQ(f.palette_changes[0].first_row, c.first_row);
        }
    }
}

// A DAC change on every line (raster bars): each row's colour is the one set
// in the line before its first scan line.
TEST(LineByLine, ADacChangeEveryLineGivesEveryRowItsOwnColour) {
    Beam b;
    b.fill_rows(0, 200, 1);
    for (int l = 0; l < 400; ++l) {
        b.a.advance_to(b.hblank_of(l));
        b.set_colour(1, Rgb{static_cast<std::uint8_t>(l / 2 % 64), 0, 0});
    }
    const Frame& f = b.finish_frame();
    // Row y (line 2y) shows what was set in line 2y - 1: (2y - 1) / 2 = y - 1.
    for (int y = 1; y < 200; ++y) {
        EXPECT_EQ(f.colour_at(0, y).r, vga::widen_6_to_8(static_cast<std::uint8_t>((y - 1) % 64)))
            << y;
    }
    EXPECT_EQ(f.palette_changes.size(), 199u);
}

// A store to the page on view: below the beam it shows in this frame, above
// it in the next (the CRTC has fetched those lines already).
TEST(LineByLine, StoreToTheVisiblePageTearsAtTheBeam) {
    struct Case {
        int row;
        bool this_frame;
    };
    const Case cases[] = {{150, true}, {101, true}, {99, false}, {10, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.row);
        Beam b;
        b.a.advance_to(b.hblank_of(200));  // lines 0-200 shown: rows 0-100
        b.a.cpu_write(static_cast<std::uint32_t>(c.row) * 320 + 7, 9);
        const Frame& f = b.finish_frame();
        EXPECT_EQ(f.at(7, c.row), c.this_frame ? 9 : 0);
        // The next frame shows it wherever it is.
        b.frames.clear();
        b.frame_start += 449 * b.line;
        EXPECT_EQ(b.finish_frame().at(7, c.row), 9);
    }
}

// A DAC entry no pixel of the rows below uses changes nothing they show:
// the frame keeps one palette, the one of its first line.
TEST(LineByLine, ChangeToAColourNoRowShowsLeavesOnePalette) {
    Beam b;
    b.set_colour(1, red);
    b.fill_rows(0, 200, 1);
    b.a.advance_to(b.hblank_of(100));
    b.set_colour(7, green);  // no pixel is 7
    const Frame& f = b.finish_frame();
    EXPECT_TRUE(f.one_palette());
    EXPECT_EQ(f.colour_at(0, 199), red8);
}

// A mode set part-way through a frame: the frame on its way out ends there,
// as it was, and goes out at the display end in its own shape.
TEST(LineByLine, FrameEndedByAModeSetKeepsItsShapeAndPicture) {
    Beam b;
    b.set_colour(1, red);
    b.fill_rows(0, 200, 1);
    b.a.advance_to(b.hblank_of(250));
    b.a.end_frame_here();
    b.a.set_mode_03h();
    // The new clock moves the display end by a few picoseconds.
    b.a.advance_to(b.frame_start + 410 * b.line);
    ASSERT_EQ(b.frames.size(), 1u);
    const Frame& f = b.frames.back();
    EXPECT_EQ(f.width, 320);
    EXPECT_EQ(f.height, 200);
    EXPECT_EQ(f.colour_at(9, 199), red8);
}

// With nothing written while the frame is displayed, the frame taken at its
// display end is the one a whole scan-out at that moment gives.
TEST(LineByLine, UnchangedFrameMatchesTheWholeScanOut) {
    Beam b;
    for (int y = 0; y < 200; ++y) {
        b.fill_rows(y, 1, static_cast<std::uint8_t>(y));
    }
    b.a.advance_to(b.hblank_of(10));
    b.a.out16(0x3C4, 0x0F02);  // a register write that changes no line
    b.a.advance_to(b.hblank_of(20));
    b.a.cpu_write(65000, 5);  // past the last row's bytes
    const Frame& f = b.finish_frame();
    Frame whole;
    b.a.scan_out(whole);
    EXPECT_TRUE(f.same_picture(whole));
}

}  // namespace
