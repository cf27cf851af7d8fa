// The inspection views: registers decoded by name, the displayed area, the
// timing, and video memory as the program addresses it. Expected meanings
// from the IBM VGA technical reference (register descriptions: Miscellaneous
// Output, Clocking Mode, Memory Mode, Offset, Underline Location, Mode
// Control, Line Compare) and FreeVGA (CRT Controller Registers; Sequencer
// Registers; "VGA Hardware": unchained 256-colour addressing).
#include "vga/inspect.hpp"

#include <gtest/gtest.h>

#include <string>

#include "tests/support/vga_registers.hpp"

namespace {

using test_support::crtc;
using test_support::seq;
using vga::Adapter;

// Mode 13h unchained with 320x240 timing (480 lines, 25 MHz, each row shown
// twice) and `offset` words a row: what warpfield (40) and tilepan (80) set.
Adapter unchained(int offset, bool lines_240) {
    Adapter a;
    a.set_mode_13h();
    test_support::unchain(a);
    crtc(a, 0x13, offset);
    if (lines_240) {
        test_support::timing_240(a);
    }
    return a;
}

std::string field(const Adapter& a, const std::string& name) {
    for (const vga::RegisterField& f : vga::decode_registers(a)) {
        if (f.name == name) {
            return vga::describe(f);
        }
    }
    return "(no " + name + ")";
}

// IBM VGA technical reference, register descriptions: Miscellaneous Output
// (clock select, sync polarities and the vertical size they tell the
// monitor), Memory Mode (chain-4), Offset, Underline Location, Mode Control,
// Vertical Total and the Overflow bits; FreeVGA "CRT Controller Registers".
TEST(InspectRegisters, NamedFieldsForTheModesTheProgramsSet) {
    Adapter mode13;
    mode13.set_mode_13h();
    const Adapter warp = unchained(40, true);
    const Adapter pan = unchained(80, false);
    struct Case {
        const Adapter* adapter;
        const char* name;
        const char* expected;
    };
    const Case cases[] = {
        // Mode 13h: chain-4, doubleword addressing, 40 words = 320 CPU bytes a row.
        {&mode13, "SR04", "SR04 memory mode chain-4, 256 KiB"},
        {&mode13, "CR13", "CR13 offset 40: 320 bytes a line"},
        {&mode13, "CR14", "CR14 underline location doubleword mode"},
        {&mode13, "Misc",
         "Misc output colour I/O at 3Dxh, RAM on, 25.175 MHz clock, sync -+: 400 lines"},
        {&mode13, "CR09", "CR09 maximum scan line 2 lines a row"},
        {&mode13, "CR18", "CR18 line compare 1023: no split"},
        {&mode13, "GR05", "GR05 mode write mode 0, read mode 0, 256 colours"},
        // Unchained: planar stores, byte addressing.
        {&warp, "SR04", "SR04 memory mode unchained (planar), 256 KiB"},
        {&warp, "CR13", "CR13 offset 40: 80 bytes a line"},
        {&warp, "CR17", "CR17 mode control byte mode"},
        {&warp, "CR06", "CR06 vertical total 527 lines a frame"},
        {&warp, "CR12", "CR12 vertical display end 480 lines shown"},
        {&warp, "CR10", "CR10 vertical retrace start line 490"},
        {&warp, "Misc",
         "Misc output colour I/O at 3Dxh, RAM on, 25.175 MHz clock, sync --: 480 lines"},
        {&warp, "CR09", "CR09 maximum scan line 2 lines a row"},
        {&pan, "CR13", "CR13 offset 80: 160 bytes a line"},
        {&pan, "SR02", "SR02 map mask CPU writes planes 0 1 2 3"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(field(*c.adapter, c.name), c.expected) << c.name;
    }
}

// FreeVGA "Sequencer Registers" (Map Mask, Clocking Mode's Screen Disable),
// "Graphics Registers" (Data Rotate's logical operation, Bit Mask) and the
// Line Compare's bits 8 and 9 in the Overflow and Maximum Scan Line
// registers (FreeVGA "CRT Controller Registers").
TEST(InspectRegisters, FieldsFollowWritesAndEveryBlockIsThere) {
    Adapter a = unchained(40, true);
    seq(a, 0x02, 0x05);
    crtc(a, 0x18, 99);  // split after line 99 (bits 8-9 clear in CR07/CR09 above)
    crtc(a, 0x07, 0x2E);
    crtc(a, 0x09, 0x01);
    a.out16(0x3CE, 0x1803);  // XOR, rotate 0
    a.out16(0x3CE, 0x0F08);
    EXPECT_EQ(field(a, "SR02"), "SR02 map mask CPU writes planes 0 2");
    EXPECT_EQ(field(a, "CR18"), "CR18 line compare split after line 99");
    EXPECT_EQ(field(a, "GR03"), "GR03 data rotate rotate 0, XOR");
    EXPECT_EQ(field(a, "GR08"), "GR08 bit mask bits 0Fh from the CPU, the rest from the latches");
    seq(a, 0x01, 0x21);
    EXPECT_EQ(field(a, "SR01"), "SR01 clocking mode 8-dot characters, screen off");
    int per_block[vga::register_block_count] = {};
    for (const vga::RegisterField& f : vga::decode_registers(a)) {
        ++per_block[static_cast<int>(f.block)];
    }
    // Misc; SR00-04; CR00-18; GR00-08; AR00-14 and the index; the DAC's four.
    const int expected[vga::register_block_count] = {1, 5, 25, 9, 22, 4};
    for (int b = 0; b < vga::register_block_count; ++b) {
        EXPECT_EQ(per_block[b], expected[b]) << vga::block_name(vga::RegisterBlock(b));
    }
}

// FreeVGA "Accessing the VGA Registers": a data port writes the register
// its index port selected (the graphics controller decodes index bits 0-3,
// the attribute controller bits 0-4, bit 5 being Palette Address Source);
// "DAC Operation": each colour written moves the write index on.
TEST(InspectRegisters, WritesInTheLogNameTheirRegisters) {
    vga::FrameLog log;
    log.begin(0, 525);
    log.writes = {{10, 0x3D5, 0x4B, 0x0C}, {11, 0x3C5, 0x0F, 0x02}, {12, 0x3C9, 63, -1},
                  {13, 0x3CF, 0xFF, 0x18}, {14, 0x3D4, 0x0D, -1},   {15, 0x3C0, 0x41, 0x30}};
    struct Case {
        vga::RegisterBlock block;
        int index;
        bool expected;
    };
    const Case cases[] = {
        {vga::RegisterBlock::crtc, 0x0C, true},
        {vga::RegisterBlock::crtc, 0x0D, false},  // the index port alone writes no register
        {vga::RegisterBlock::sequencer, 0x02, true},
        {vga::RegisterBlock::dac, 1, true},           // a colour moves the write index
        {vga::RegisterBlock::graphics, 0x08, true},   // GR index bits 0-3 select
        {vga::RegisterBlock::attribute, 0x10, true},  // bit 5 is the palette source
        {vga::RegisterBlock::misc, 0, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(vga::written(log, c.block, c.index), c.expected)
            << vga::block_name(c.block) << " " << c.index;
    }
}

// The start address is latched at retrace start (FreeVGA, "Start Address");
// the Offset gives the row's width and the Line Compare ends the start
// address's rows, the next line coming from address 0 (FreeVGA, "CRT
// Controller Registers").
TEST(InspectArea, StartOffsetAndSplitGiveTheDisplayedRows) {
    struct Case {
        int offset;
        bool lines_240;
        std::uint16_t start;
        int split;  // -1: none
        vga::DisplayedArea expected;
    };
    const Case cases[] = {
        // warpfield's second page: 240 rows of 80 bytes from 240 x 80.
        {40, true, 19200, -1, {19200, 80, 80, 240, 0, 320, 240}},
        // tilepan's view: 160-byte rows, 80 of them shown, 200 rows.
        {80, false, 161, -1, {161, 160, 80, 200, 0, 320, 200}},
        // A split after line 199 of 480 (rows doubled): 100 rows, then 140 from 0.
        {40, true, 800, 199, {800, 80, 80, 100, 140, 320, 240}},
    };
    for (const Case& c : cases) {
        Adapter a = unchained(c.offset, c.lines_240);
        crtc(a, 0x0C, c.start >> 8);
        crtc(a, 0x0D, c.start & 0xFF);
        if (c.split >= 0) {
            crtc(a, 0x18, c.split);
            crtc(a, 0x07, a.crtc().regs[0x07] & ~0x10);
            crtc(a, 0x09, a.crtc().regs[0x09] & ~0x40);
        }
        // The area is the latched start's: nothing moves until the retrace.
        EXPECT_EQ(vga::displayed_area(a).start, 0u);
        a.advance_to(a.next_retrace_start_ps());
        EXPECT_EQ(vga::displayed_area(a), c.expected) << c.start;
    }
}

// IBM VGA technical reference: mode 13h runs 800 dots a line at 25.175 MHz
// (31.469 kHz) and 449 lines a frame (70.086 Hz); Vertical Total 20Dh gives
// 527 lines, 59.71 Hz.
TEST(InspectTiming, RatesFromTheRegisters) {
    Adapter mode13;
    mode13.set_mode_13h();
    const vga::TimingSummary t13 = vga::summarise_timing(mode13.timing());
    EXPECT_EQ(t13.dots_per_line, 800);
    EXPECT_EQ(t13.total_lines, 449);
    EXPECT_NEAR(t13.line_khz, 31.469, 0.001);
    EXPECT_NEAR(t13.frame_hz, 70.086, 0.001);
    const vga::TimingSummary t240 = vga::summarise_timing(unchained(40, true).timing());
    EXPECT_EQ(t240.total_lines, 527);
    EXPECT_EQ(t240.display_lines, 480);
    EXPECT_NEAR(t240.frame_hz, 59.71, 0.01);
}

// FreeVGA "VGA Hardware" and "Sequencer Registers" (Memory Mode): unchained,
// pixel x of a row is in plane x mod 4 at byte x / 4; chain-4, CPU byte n is
// in plane n mod 4.
TEST(InspectMemory, PixelsLieWhereTheProgramPutThem) {
    struct Case {
        bool chained;
        int row_bytes, x, y;
        vga::PixelPlace expected;
    };
    const Case cases[] = {
        {false, 80, 0, 0, {0, 0, 0}},
        {false, 80, 7, 0, {1, 3, 1}},
        {false, 80, 319, 239, {239 * 80 + 79, 3, 239 * 80 + 79}},
        {false, 160, 641 - 2, 1, {160 + 159, 3, 160 + 159}},
        {true, 320, 5, 1, {325, 1, 324}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(vga::pixel_place(c.chained, c.row_bytes, c.x, c.y), c.expected)
            << c.x << "," << c.y;
    }

    // A pixel written as the program writes it shows at its place in the view.
    Adapter a = unchained(40, true);
    seq(a, 0x02, 1 << 2);
    a.cpu_write(240 * 80 + 10, 77);  // page 1, row 0, byte 10: pixel 42 in plane 2
    vga::MemoryView view;
    vga::memory_view(a, 80, &view);
    ASSERT_EQ(view.width, 320);
    ASSERT_EQ(view.height, 820);
    EXPECT_FALSE(view.chained);
    EXPECT_EQ(view.pixels[240 * 320 + 42], 77);
    EXPECT_EQ(view.pixels[240 * 320 + 41], 0);
    std::vector<std::uint8_t> plane;
    int height = 0;
    vga::plane_image(a, 2, 80, &plane, &height);
    EXPECT_EQ(height, 820);
    EXPECT_EQ(plane[240 * 80 + 10], 77);
}

// The beam's line, for the frame log: IBM VGA technical reference, mode 13h
// timing (a line of 800 dots at 25.175 MHz, 449 lines a frame). The frame
// the beam is in may be frames past the last display end handled.
TEST(InspectBeam, TheLineComesFromTheTimeIntoTheFrame) {
    Adapter a;
    a.set_mode_13h();
    const vga::Timing& t = a.timing();
    const std::int64_t frame0 = a.beam_frame_start_ps();
    a.advance_to(frame0 + 100 * t.line_ps + t.line_ps / 2);
    EXPECT_EQ(a.beam_line(), 100);
    EXPECT_EQ(a.beam_frame_start_ps(), frame0);
    a.advance_to(frame0 + 2 * t.frame_ps() + 5 * t.line_ps + 1);
    EXPECT_EQ(a.beam_line(), 5);
    EXPECT_EQ(a.beam_frame_start_ps(), frame0 + 2 * t.frame_ps());
}

}  // namespace

namespace {

using test_support::gr;

// The stores of a frame by runs of whole rows: latchcopy's copy between its
// two pages, with stores at 00362h and 07725h and nothing between, gives two
// runs, not one band over both pages; a fill across a 64-bit word of the
// bitmap joins its rows.
TEST(InspectStores, RowRunsNotOneBand) {
    vga::FrameLog log;
    log.begin(0, 449);
    log.store(10, 0x0362, 1);
    log.store(11, 0x7725, 1);
    const std::vector<vga::RowRun> two = vga::stored_rows(log, 80);
    ASSERT_EQ(two.size(), 2u);
    EXPECT_EQ(two[0], (vga::RowRun{0x0362 / 80, 0x0362 / 80}));
    EXPECT_EQ(two[1], (vga::RowRun{0x7725 / 80, 0x7725 / 80}));
    EXPECT_TRUE(log.stored_at(0x7725));
    EXPECT_FALSE(log.stored_at(0x7724));

    log.begin(0, 449);
    log.store(0, 60, 80 * 3);  // bytes 60-299: rows 0 to 3 of 80 bytes
    log.store(0, 0xFFFE, 2);   // the window's last two bytes
    const std::vector<vga::RowRun> fill = vga::stored_rows(log, 80);
    ASSERT_EQ(fill.size(), 2u);
    EXPECT_EQ(fill[0], (vga::RowRun{0, 3}));
    EXPECT_EQ(fill[1], (vga::RowRun{0xFFFF / 80, 0xFFFF / 80}));
    EXPECT_TRUE(log.stored_at(299));
    EXPECT_FALSE(log.stored_at(300));
}

// Reads of one port in a row are one span, from its first line to its last:
// a wait loop on input status 1 is one span, not a tick a read; any other
// access ends it.
TEST(InspectReads, AWaitLoopIsOneSpan) {
    vga::FrameLog log;
    log.begin(0, 449);
    for (int line = 5; line <= 400; ++line) {
        log.read(line, 0x3DA, line < 400 ? 0x00 : 0x08);
    }
    log.other_access();  // the write after the wait
    log.read(401, 0x3DA, 0x09);
    log.read(402, 0x3C9, 0x3F);  // another port: a span of its own
    ASSERT_EQ(log.reads.size(), 3u);
    EXPECT_EQ(log.reads[0], (vga::PortReadSpan{5, 400, 0x3DA, 0x00, 0x08, 396}));
    EXPECT_EQ(log.reads[1].count, 1u);
    EXPECT_EQ(log.reads[2].port, 0x3C9);
}

// The latches hold the four plane bytes of the last CPU read; what a write
// meets follows GR05's write mode and GR08's bit mask (IBM VGA, Graphics
// Controller: Mode Register, Bit Mask Register; FreeVGA "Graphics Registers").
TEST(InspectLatches, TheLastReadsBytesAndWhatAWriteMeets) {
    Adapter a = unchained(40, true);
    for (int p = 0; p < 4; ++p) {
        seq(a, 0x02, 1 << p);
        a.cpu_write(0x100, static_cast<std::uint8_t>(0x10 + p));
    }
    a.cpu_read(0x100);
    vga::LatchSummary l = vga::latch_summary(a);
    EXPECT_EQ(l.bytes, (std::array<std::uint8_t, 4>{0x10, 0x11, 0x12, 0x13}));
    EXPECT_EQ(l.write_mode, 0);
    EXPECT_NE(l.meets.find("all bits from it"), std::string::npos) << l.meets;
    gr(a, 0x05, 0x41);  // write mode 1: the latch copy
    l = vga::latch_summary(a);
    EXPECT_EQ(l.write_mode, 1);
    EXPECT_NE(l.meets.find("latch byte as it is"), std::string::npos) << l.meets;
    gr(a, 0x05, 0x40);
    gr(a, 0x08, 0x0F);
    l = vga::latch_summary(a);
    EXPECT_EQ(l.bit_mask, 0x0F);
    EXPECT_NE(l.meets.find("bits 0Fh from it, the rest from the latch"), std::string::npos)
        << l.meets;
}

// The CRTC latches the start address at the start of the vertical retrace
// (IBM VGA, Start Address High/Low; FreeVGA "CRTC Registers": "latched at
// the start of vertical retrace"): a write after it shows a frame later, and
// the note says where each happened.
TEST(InspectStartAddress, TheNoteSaysWhereItWasWrittenAndLatched) {
    Adapter a = unchained(40, true);
    vga::FrameLog log;
    log.begin(0, a.timing().total_lines);
    EXPECT_EQ(vga::start_address_note(a, log), "") << "written and latched agree";
    crtc(a, 0x0C, 0x4B);
    log.writes.push_back({495, 0x3D5, 0x4B, 0x0C});
    const std::string note = vga::start_address_note(a, log);
    EXPECT_NE(note.find("4B00h written at line 495"), std::string::npos) << note;
    EXPECT_NE(note.find("0000h on show, latched at the retrace start of line 490"),
              std::string::npos)
        << note;
    EXPECT_NE(note.find("next frame"), std::string::npos) << note;
}

// Every register names where the reference describes it.
TEST(InspectRegisters, EachNamesItsReference) {
    Adapter a = unchained(40, true);
    for (const vga::RegisterField& f : vga::decode_registers(a)) {
        const std::string ref = vga::register_reference(f);
        EXPECT_EQ(ref.rfind("IBM VGA: ", 0), 0u) << f.name;
        EXPECT_NE(ref.find("FreeVGA"), std::string::npos) << f.name;
    }
}

}  // namespace
