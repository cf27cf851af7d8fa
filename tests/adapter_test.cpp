// The adapter model on its own: timing from registers, the start-address
// latch, CPU writes through the sequencer, scan-out.
#include "vga/adapter.hpp"

#include <gtest/gtest.h>

#include <cmath>

#include "tests/support/vga_registers.hpp"
#include "vga/mode_13h.hpp"

namespace {

using test_support::crtc;
using test_support::seq;
using test_support::timing_240;
using test_support::unchain;
using vga::Adapter;

// Drives the adapter model through its registers, memory window and clock, and compares its state
// or a scanned-out frame with known values. Each test builds its own Adapter, or one per table
// row, so no state passes between cases. Beam tests step to exact picoseconds with advance_to, and
// the scan-out tests first advance to a retrace start, because that is when a new start address is
// latched.
TEST(Timing, ComesFromTheRegisters) {
    struct Case {
        const char* name;
        void (*setup)(Adapter&);
        int total_lines, display_lines, retrace_start, retrace_end, rows;
        double hz;
    };
    // A line is 800 dots in all three cases, so the rate is the dot clock over 800 times the
    // lines: 25.175 MHz / (800 * 449) is 70.086 Hz, and / (800 * 527) is 59.713 Hz.
    const Case cases[] = {
        {"mode 13h", [](Adapter& a) { a.set_mode_13h(); }, 449, 400, 412, 414, 200, 70.086},
        // VT 20Dh + 2: 527 lines. 640x480's 525 lines (VT 20Bh) would give 59.94 Hz.
        {"240-line",
         [](Adapter& a) {
             a.set_mode_13h();
             timing_240(a);
         },
         527, 480, 490, 492, 240, 59.713},
        {"28 MHz clock",
         [](Adapter& a) {
             a.set_mode_13h();
             // Bits 2-3 of the miscellaneous output register choose the clock. The line counts
             // stay as they were and only the rate rises: 28.322 MHz / (800 * 449) is 78.847 Hz.
             a.out8(0x3C2, 0x67);
         },
         449, 400, 412, 414, 200, 78.847},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Adapter a;
        c.setup(a);
        const vga::Timing& t = a.timing();
        EXPECT_EQ(t.total_lines, c.total_lines);
        EXPECT_EQ(t.display_lines, c.display_lines);
        EXPECT_EQ(t.retrace_start_line, c.retrace_start);
        EXPECT_EQ(t.retrace_end_line, c.retrace_end);
        EXPECT_EQ(t.display_lines / t.scan_lines_per_row, c.rows);
        EXPECT_NEAR(t.refresh_hz(), c.hz, 0.001);
    }
}

TEST(Timing, ProtectBitGuardsCr00ToCr07ButNotLineCompareBit8) {
    Adapter a;
    a.set_mode_13h();  // leaves CR11 bit 7 set
    crtc(a, 0x06, 0x0D);
    crtc(a, 0x07, 0x3E);  // only bit 4 (line compare bit 8) may change: 1Fh -> 0Fh
    EXPECT_EQ(a.crtc().regs[0x06], 0xBF);
    EXPECT_EQ(a.crtc().regs[0x07], 0x3E & 0x10 ? 0x1F : 0x0F);
    // The total is still the mode set's: BFh from CR06, 256 from bit 0 of CR07, and 2, so 191 +
    // 256 + 2 = 449.
    EXPECT_EQ(a.timing().total_lines, 449);
    crtc(a, 0x11, 0x0E);  // protect off
    crtc(a, 0x06, 0x0D);
    EXPECT_EQ(a.crtc().regs[0x06], 0x0D);
}

TEST(Beam, RetraceBitAndEdges) {
    Adapter a;
    a.set_mode_13h();
    const auto& t = a.timing();
    const std::int64_t start = t.retrace_start_line * t.line_ps;
    // One picosecond short of the edge the bit must still be clear, and on the edge itself set:
    // the start belongs to the retrace, the end does not.
    a.advance_to(start - 1);
    EXPECT_FALSE(a.in_vertical_retrace());
    EXPECT_EQ(a.next_retrace_edge_ps(), start);
    a.advance_to(start);
    EXPECT_TRUE(a.in_vertical_retrace());
    EXPECT_EQ(a.in8(0x3DA) & 0x08, 0x08);
    EXPECT_EQ(a.next_retrace_edge_ps(), t.retrace_end_line * t.line_ps);
    a.advance_to(t.retrace_end_line * t.line_ps);
    EXPECT_FALSE(a.in_vertical_retrace());
    // With this frame's retrace over, the next change is the start of the following one, a whole
    // frame after the first.
    EXPECT_EQ(a.next_retrace_edge_ps(), start + t.frame_ps());
}

// Where bit 3 never changes there is no edge to wait for: a spin would
// otherwise be sent to a moment that looks no different.
TEST(Beam, NoEdgeWhenTheRetraceBitNeverChanges) {
    struct Case {
        const char* what;
        int vertical_total, retrace_start, retrace_end;
        bool in_retrace;
    };
    for (const Case c : {
             Case{"retrace from line 0 past a 4-line frame's end", 0x02, 0x00, 0x00, true},
             Case{"retrace from line 0 to exactly the frame's end", 0x0E, 0x00, 0x00, true},
             Case{"retrace starts after the last line", 0x02, 0x08, 0x09, false},
         }) {
        SCOPED_TRACE(c.what);
        Adapter a;
        a.set_mode_13h();
        crtc(a, 0x11, 0x00);  // protect off, so CR06 and CR07 take
        // Clears the high bits of the vertical total and retrace start, which would otherwise add
        // to the small values written next.
        crtc(a, 0x07, 0x00);
        crtc(a, 0x06, c.vertical_total);
        crtc(a, 0x10, c.retrace_start);
        crtc(a, 0x11, c.retrace_end);
        // Forty half-line steps cover 20 lines, more than the longest frame here (16), so the wrap
        // into the next frame is sampled too.
        for (int step = 0; step < 40; ++step) {
            EXPECT_EQ(a.in_vertical_retrace(), c.in_retrace) << "at step " << step;
            a.advance_to(a.now_ps() + a.timing().line_ps / 2);
        }
        EXPECT_EQ(a.next_retrace_edge_ps(), std::nullopt);
    }
}

// Just short of that the bit still changes: a retrace from line 1 runs to
// the frame's end, and line 0 of the next frame is outside it.
TEST(Beam, RetraceFromLineOneEndsAtTheFrameEnd) {
    Adapter a;
    a.set_mode_13h();
    crtc(a, 0x11, 0x00);
    crtc(a, 0x07, 0x00);
    crtc(a, 0x06, 0x02);  // 4 lines
    crtc(a, 0x10, 0x01);
    const auto& t = a.timing();
    const std::int64_t frame_start = a.next_retrace_start_ps() - t.line_ps;
    a.advance_to(a.next_retrace_start_ps());
    ASSERT_TRUE(a.in_vertical_retrace());
    EXPECT_EQ(a.next_retrace_edge_ps(), frame_start + t.frame_ps());
    a.advance_to(frame_start + t.frame_ps());
    EXPECT_FALSE(a.in_vertical_retrace());
}

TEST(Beam, StartAddressIsLatchedAtRetraceStart) {
    Adapter a;
    a.set_mode_13h();
    std::vector<std::uint32_t> latched;
    // Records the start address at each retrace, so the test sees both which values were latched
    // and how often.
    a.set_retrace_handler([&](Adapter& ad) { latched.push_back(ad.latched_start()); });
    const std::int64_t first = a.next_retrace_start_ps();
    const std::int64_t frame = a.timing().frame_ps();
    a.advance_to(first - 1);
    crtc(a, 0x0C, 0x12);  // written before the retrace: shows in the coming frame
    crtc(a, 0x0D, 0x34);
    a.advance_to(first + 1);
    // Only the high byte changes here; the second latch joins it to the low byte written earlier,
    // which gives 5634h.
    crtc(a, 0x0C, 0x56);  // written just after: waits a whole frame
    a.advance_to(first + frame - 1);
    a.advance_to(first + frame);
    ASSERT_EQ(latched.size(), 2u);
    EXPECT_EQ(latched[0], 0x1234u);
    EXPECT_EQ(latched[1], 0x5634u);
}

TEST(Memory, PlanarAndChain4WritesThroughTheMapMask) {
    struct Case {
        const char* name;
        bool chain4;
        int map_mask;
        std::uint32_t offset;
        std::array<bool, 4> planes_hit;
        std::uint32_t plane_offset;
    };
    // In chain-4 the low two bits of the offset choose the plane and are cleared in the plane's
    // own offset: 1001 is plane 1 at 1000. Map mask 0Dh (1101b) leaves plane 1 out, so in the last
    // case the byte reaches no plane.
    const Case cases[] = {
        {"planar, all planes", false, 0x0F, 1000, {true, true, true, true}, 1000},
        {"planar, plane 2", false, 0x04, 1000, {false, false, true, false}, 1000},
        {"planar, planes 0 and 3", false, 0x09, 7, {true, false, false, true}, 7},
        {"chain-4 picks plane n & 3", true, 0x0F, 1001, {false, true, false, false}, 1000},
        {"chain-4 offset keeps bits above 1",
         true,
         0x0F,
         0xFFFF,
         {false, false, false, true},
         0xFFFC},
        {"chain-4 gated by map mask", true, 0x0D, 1001, {false, false, false, false}, 1000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Adapter a;
        // Bit 3 of sequencer register 4 is chain-4: set in 0Eh, clear in 06h.
        seq(a, 0x04, c.chain4 ? 0x0E : 0x06);
        seq(a, 0x02, c.map_mask);
        a.cpu_write(c.offset, 0xAB);
        for (unsigned p = 0; p < 4; ++p) {
            EXPECT_EQ(a.planes().at(p, c.plane_offset), c.planes_hit[p] ? 0xAB : 0x00)
                << "plane " << p;
        }
    }
}

TEST(Memory, WritesOutsideTheWindowAreDroppedAndCounted) {
    Adapter a;
    unchain(a);
    a.cpu_write(0x10000, 1);
    // Of the 20h bytes from FFF0h, 10h fit up to FFFFh and 10h are dropped; the single write above
    // makes the count 11h.
    a.cpu_fill(0xFFF0, 7, 0x20);
    EXPECT_EQ(a.planes().dropped_writes(), 1u + 0x10u);
    EXPECT_EQ(a.planes().at(0, 0xFFFF), 7);
    EXPECT_EQ(a.planes().at(0, 0x0000), 0);  // nothing wrapped round
}

TEST(Dac, SixBitColoursThreeWritesEach) {
    Adapter a;
    a.out8(0x3C8, 254);
    // Components keep six bits, so 41h is stored as 01h and 80h as 00h. The index moves on by
    // itself after every third byte.
    for (int v : {0x3F, 0x41, 0x80, 1, 2, 3, 9}) {  // 254, then 255, then wraps to 0
        a.out8(0x3C9, static_cast<std::uint8_t>(v));
    }
    EXPECT_EQ(a.dac().colours[254], (vga::Rgb{0x3F, 0x01, 0x00}));
    EXPECT_EQ(a.dac().colours[255], (vga::Rgb{1, 2, 3}));
    EXPECT_EQ(a.dac().write_index, 0);
    EXPECT_EQ(a.dac().colours[0], (vga::Rgb{0, 0, 0}));  // one byte pending, not a colour yet
}

TEST(ModeSet, DefaultPaletteLandmarks) {
    Adapter a;
    a.set_mode_13h();
    // The entries checked lie at the borders of the default palette's groups: 15 ends the 16 text
    // colours, 31 the greys, 32 starts the bright hues and 104, 72 entries later, the same hues at
    // a lower intensity.
    const auto& c = a.dac().colours;
    EXPECT_EQ(c[0], (vga::Rgb{0, 0, 0}));
    EXPECT_EQ(c[15], (vga::Rgb{63, 63, 63}));
    EXPECT_EQ(c[31], (vga::Rgb{63, 63, 63}));
    EXPECT_EQ(c[32], (vga::Rgb{0, 0, 63}));
    EXPECT_EQ(c[40], (vga::Rgb{63, 0, 0}));
    EXPECT_EQ(c[104], (vga::Rgb{0, 0, 28}));
    EXPECT_EQ(c[247], (vga::Rgb{11, 12, 16}));
    for (int i = 248; i < 256; ++i) {
        EXPECT_EQ(c[i], (vga::Rgb{0, 0, 0})) << i;
    }
}

// Fills plane p at offset o with a value that names both, so a scan-out can
// be checked against where each pixel must have come from.
std::uint8_t marker(unsigned plane, std::uint32_t offset) {
    // 37 is odd, so values repeat only after 256 steps of offset * 4 + plane, or 64 offsets; a
    // pixel fetched from a neighbouring plane or byte shows. Plane 1 at offset 2 gives 9 * 37 + 11
    // = 344, stored as 88.
    return static_cast<std::uint8_t>((offset * 4 + plane) * 37 + 11);
}

TEST(ScanOut, RowsFromStartAddressOffsetAndLines) {
    struct Case {
        const char* name;
        bool tall;         // 240-line timing
        int offset_words;  // CR13
        std::uint16_t start;
        int width, height, aspect_x, aspect_y;
    };
    // CR13 counts words, so 28h is 80 bytes a row, or 320 pixels over four planes. Start 19200 is
    // 240 rows of 80, and 32080 is 200 rows of 160 plus 80 bytes. From FFF0h the first row passes
    // the end of the plane after 16 bytes, at x = 64.
    const Case cases[] = {
        {"80-byte rows, 200 lines", false, 0x28, 0, 320, 200, 5, 6},
        {"80-byte rows, 240 lines, page 1", true, 0x28, 19200, 320, 240, 1, 1},
        {"160-byte rows, 200 lines, panned", false, 0x50, 32080, 320, 200, 5, 6},
        {"160-byte rows, start near the top wraps", false, 0x50, 0xFFF0, 320, 200, 5, 6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Adapter a;
        a.set_mode_13h();
        if (c.tall) {
            timing_240(a);
        }
        unchain(a);
        crtc(a, 0x13, c.offset_words);
        for (unsigned p = 0; p < 4; ++p) {
            // One plane at a time, since a CPU write puts the same byte in each plane the mask
            // enables.
            seq(a, 0x02, 1 << p);
            for (std::uint32_t o = 0; o < 0x10000; ++o) {
                a.cpu_write(o, marker(p, o));
            }
        }
        crtc(a, 0x0C, c.start >> 8);
        crtc(a, 0x0D, c.start & 0xFF);
        a.advance_to(a.next_retrace_start_ps());
        vga::Frame f;
        a.scan_out(f);
        ASSERT_EQ(f.width, c.width);
        ASSERT_EQ(f.height, c.height);
        EXPECT_EQ(f.aspect_x, c.aspect_x);
        EXPECT_EQ(f.aspect_y, c.aspect_y);
        for (int y : {0, 1, c.height / 2, c.height - 1}) {
            for (int x : {0, 1, 2, 3, 4, 161, c.width - 1}) {
                // Four neighbouring pixels share an offset and differ by plane. On the 240-line
                // page, x = 161 in row 1 is offset 19200 + 80 + 40 = 19320, plane 1. The mask
                // wraps the address at 64 KiB.
                const std::uint32_t o = (c.start + y * 2u * c.offset_words + x / 4u) & 0xFFFF;
                EXPECT_EQ(f.at(x, y), marker(x & 3, o)) << x << "," << y;
            }
        }
    }
}

TEST(ScanOut, Mode13hShowsChain4WritesInOrder) {
    Adapter a;
    a.set_mode_13h();
    for (std::uint32_t n = 0; n < 64000; ++n) {
        a.cpu_write(n, static_cast<std::uint8_t>(n * 7));
    }
    a.advance_to(a.next_retrace_start_ps());
    vga::Frame f;
    a.scan_out(f);
    ASSERT_EQ(f.width, 320);
    ASSERT_EQ(f.height, 200);
    // Byte n must be pixel n in reading order: 12345 is x = 185 in row 38. The pairs 3, 4 and 319,
    // 320 cross a plane group and a row end.
    for (int n : {0, 1, 2, 3, 4, 319, 320, 12345, 63999}) {
        EXPECT_EQ(f.at(n % 320, n / 320), static_cast<std::uint8_t>(n * 7)) << n;
    }
    // The frame's palette has 8-bit components: the DAC's 63 comes out as 255.
    EXPECT_EQ(f.palette[15], (vga::Rgb{255, 255, 255}));
}

// A reset is an assignment of a saved copy (the fuzzer resets so between
// inputs): a copy carries every register, the planes and the beam, and shares
// nothing with the adapter it was taken from.
TEST(Snapshot, AssigningASavedCopyRestoresEverything) {
    Adapter a;
    a.set_mode_13h();
    a.cpu_write(100, 0x5A);
    // Stops a little inside a retrace, so the copy is taken with the beam between edges and a
    // start address already latched.
    a.advance_to(a.next_retrace_start_ps() + 12345);
    const Adapter saved = a;
    vga::Frame saved_frame;
    saved.scan_out(saved_frame);

    timing_240(a);
    unchain(a);
    a.cpu_fill(0, 0xEE, 0x10000);
    a.out8(0x3C8, 100);
    // One byte of three leaves a colour half written, a state that the assignment below must
    // replace as well.
    a.out8(0x3C9, 1);
    crtc(a, 0x0C, 0x12);
    a.advance_to(a.now_ps() + 5 * a.timing().frame_ps());
    vga::Frame f;
    saved.scan_out(f);
    EXPECT_TRUE(f.same_picture(saved_frame)) << "the copy saw the original change";

    a = saved;
    // a is restored by assignment after many changes and b is built fresh from the same copy;
    // given the same steps, the two must then agree in everything compared below.
    Adapter b = saved;
    for (Adapter* x : {&a, &b}) {
        x->cpu_write(101, 0x33);
        x->advance_to(x->next_retrace_start_ps());
        x->advance_to(x->now_ps() + x->timing().frame_ps() / 3);
    }
    EXPECT_EQ(a.timing(), saved.timing());
    EXPECT_EQ(a.now_ps(), b.now_ps());
    EXPECT_EQ(a.retrace_count(), b.retrace_count());
    EXPECT_EQ(a.next_retrace_edge_ps(), b.next_retrace_edge_ps());
    EXPECT_EQ(a.in8(0x3DA), b.in8(0x3DA));
    vga::Frame fb;
    a.scan_out(f);
    b.scan_out(fb);
    EXPECT_TRUE(f.same_picture(fb));
    EXPECT_EQ(f.time_ps, fb.time_ps);
    EXPECT_EQ(f.number, fb.number);
    // The byte written before the copy was taken is back, in place of the EEh fill.
    EXPECT_EQ(f.at(100 % 320, 0), 0x5A);
}

}  // namespace
