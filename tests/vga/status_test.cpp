// Input status 0 and 1, and the 3C0h read, as the beam and the registers
// give them. Bit meanings from FreeVGA ("General Registers": Input Status #0
// and #1; "Attribute Controller Registers": the address register) and the
// IBM VGA technical reference.
#include <gtest/gtest.h>

#include <optional>

#include "vga/adapter.hpp"

namespace {

using vga::Adapter;

// Mode 13h's beam, from power-on: 100 characters a line, 80 displayed; 449
// lines, 400 displayed; retrace from line 412 to 414 (CR10 9Ch, CR11 low
// bits Eh). Input status 1 bit 0 is set outside the displayed characters and
// lines (the inverted display enable), bit 3 from the retrace start line to
// its end; the next edge is the first later moment either bit changes.
TEST(InputStatus1, BitsAndNextEdgeFromTheBeam) {
    Adapter probe;
    probe.set_mode_13h();
    const std::int64_t line = probe.timing().line_ps;
    // The first moment of a line past its 80th character: ceil(80/100 of a line).
    const std::int64_t display_end = (80 * line + 99) / 100;
    const std::int64_t frame = 449 * line;
    struct Case {
        const char* where;
        std::int64_t at;
        std::uint8_t bits;
        std::int64_t next_edge;
    };
    const Case cases[] = {
        {"line 0, first character", 0, 0x00, display_end},
        {"line 0, just before the display end", display_end - 1, 0x00, display_end},
        {"line 0, at the display end", display_end, 0x01, line},
        {"line 1, first character", line, 0x00, line + display_end},
        {"line 399, past the display end: set till the retrace", 399 * line + display_end, 0x01,
         412 * line},
        {"line 400, the vertical blank", 400 * line, 0x01, 412 * line},
        {"line 412, retrace start", 412 * line, 0x09, 414 * line},
        {"line 413, inside the retrace", 413 * line + display_end - 1, 0x09, 414 * line},
        {"line 414, retrace over", 414 * line, 0x01, frame},
        {"line 448, the last", 448 * line + 5, 0x01, frame},
        {"next frame's line 0", frame, 0x00, frame + display_end},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.where);
        Adapter a;
        a.set_mode_13h();
        a.advance_to(c.at);
        EXPECT_EQ(a.in8(0x3DA), c.bits);
        EXPECT_EQ(a.next_status_edge_ps(), c.next_edge);
        a.advance_to(c.next_edge - 1);
        EXPECT_EQ(a.in8(0x3DA), c.bits) << "changed before the edge";
        a.advance_to(c.next_edge);
        EXPECT_NE(a.in8(0x3DA), c.bits) << "no change at the edge";
    }
}

// Horizontal display end at or past the horizontal total: no horizontal
// blank, so bit 0 changes only at the vertical display end and the frame's end.
TEST(InputStatus1, NoHorizontalEdgeWhenEveryCharacterIsDisplayed) {
    Adapter a;
    a.set_mode_13h();
    a.out16(0x3D4, 0x0011);  // protect off
    a.out16(0x3D4, 0x6301);  // display end 100 characters: the whole line
    const std::int64_t line = a.timing().line_ps;
    a.advance_to(10 * line + line / 2);
    EXPECT_EQ(a.in8(0x3DA), 0x00);
    EXPECT_EQ(a.next_status_edge_ps(), 400 * line);
}

TEST(InputStatus0, RetraceInterruptPendingOnlyWhenEnabledAndNotHeldClear) {
    struct Case {
        const char* what;
        int cr11;  // written before the retrace (low bits keep mode 13h's end, Eh)
        std::uint8_t before, after;
    };
    const Case cases[] = {
        {"mode 13h's CR11 8Eh: bit 4 clear holds it clear", 0x8E, 0x70, 0x70},
        {"enabled (bit 5 clear) and released (bit 4 set)", 0x9E, 0x70, 0xF0},
        {"disabled by bit 5", 0xBE, 0x70, 0x70},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Adapter a;
        a.set_mode_13h();
        a.out16(0x3D4, static_cast<std::uint16_t>(c.cr11 << 8 | 0x11));
        EXPECT_EQ(a.in8(0x3C2), c.before);
        a.advance_to(a.next_retrace_start_ps());
        EXPECT_EQ(a.in8(0x3C2), c.after);
    }
    // Writing bit 4 clear clears a pending interrupt.
    Adapter a;
    a.set_mode_13h();
    a.out16(0x3D4, 0x9E11);
    a.advance_to(a.next_retrace_start_ps());
    ASSERT_TRUE(a.retrace_interrupt_pending());
    a.out16(0x3D4, 0x8E11);
    EXPECT_EQ(a.in8(0x3C2), 0x70);
    a.out16(0x3D4, 0x9E11);  // released again: stays clear till the next retrace
    EXPECT_EQ(a.in8(0x3C2), 0x70);
}

TEST(AttributeAddress, ReadsBackAtPort3C0WithPaletteAddressSource) {
    Adapter a;
    (void)a.in8(0x3DA);
    a.out8(0x3C0, 0x33);
    EXPECT_EQ(a.in8(0x3C0), 0x33);
    a.out8(0x3C0, 0x04);  // data for AR13; the index stays
    EXPECT_EQ(a.in8(0x3C0), 0x33);
    EXPECT_EQ(a.attribute(0x13), 0x04);
    a.out8(0x3C0, 0x10);  // index 10h, bit 5 clear
    EXPECT_EQ(a.in8(0x3C0), 0x10);
}

}  // namespace
