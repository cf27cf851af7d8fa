// The adapter's 80x25 colour text mode: timing from its registers, odd/even
// addressing of B8000h, and characters scanned out through the font in
// plane 2 and the attribute controller, cursor and blink included.
#include <gtest/gtest.h>

#include <string>

#include "tests/support/vga_registers.hpp"
#include "vga/adapter.hpp"
#include "vga/mode_03h.hpp"

namespace {

using test_support::crtc;
using vga::Adapter;

constexpr std::uint32_t text = 0xB8000;

void put(Adapter& a, int row, int column, std::uint8_t code, std::uint8_t attribute) {
    const auto cell = static_cast<std::uint32_t>((row * 80 + column) * 2);
    a.bus_write(text + cell, code);
    a.bus_write(text + cell + 1, attribute);
}
void attribute_register(Adapter& a, int index, int value) {
    (void)a.in8(0x3DA);  // flip-flop to "index"
    a.out8(0x3C0, static_cast<std::uint8_t>(index));
    a.out8(0x3C0, static_cast<std::uint8_t>(value));
    a.out8(0x3C0, 0x20);  // screen on again
}
// The cursor away from the cells a test looks at, unless it moves it.
void cursor_to(Adapter& a, int row, int column) {
    const int at = row * 80 + column;
    crtc(a, 0x0E, at >> 8);
    crtc(a, 0x0F, at & 0xFF);
}

// Mode 03h set and run to its first retrace, cursor parked at the last cell.
Adapter text_mode() {
    Adapter a;
    a.set_mode_03h();
    cursor_to(a, 24, 79);
    a.advance_to(a.next_retrace_start_ps());
    return a;
}

// Moves the beam to the retrace that ends frame n (counted from power-on).
void run_to_frame(Adapter& a, std::uint64_t n) {
    while (a.retrace_count() < n) {
        a.advance_to(a.next_retrace_start_ps());
    }
}

// One line of a cell as '#' (foreground), '.' (background) or '?' (neither).
std::string cell_line(const vga::Frame& f, int row, int column, int line, std::uint8_t fg,
                      std::uint8_t bg) {
    std::string s;
    for (int d = 0; d < 9; ++d) {
        const std::uint8_t v = f.at(column * 9 + d, row * 16 + line);
        s += v == fg ? '#' : v == bg ? '.' : '?';
    }
    return s;
}

TEST(TextTiming, ComesFromTheRegisters) {
    struct Case {
        const char* name;
        std::uint8_t misc, clocking;
        int width;
        double hz;
    };
    const Case cases[] = {
        // 100 characters x 9 dots x 449 lines at 28.322 MHz.
        {"mode 03h", 0x67, 0x00, 720, 70.087},
        // The same CRTC with 8-dot characters at 25.175 MHz: mode 13h's line.
        {"8 dots, 25 MHz", 0x63, 0x01, 640, 70.086},
        // 9-dot characters at 25.175 MHz: a longer line, a slower frame.
        {"9 dots, 25 MHz", 0x63, 0x00, 720, 62.299},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Adapter a;
        a.set_mode_03h();
        a.out8(0x3C2, c.misc);
        a.out16(0x3C4, static_cast<std::uint16_t>(c.clocking << 8 | 0x01));
        const vga::Timing& t = a.timing();
        EXPECT_EQ(t.total_lines, 449);
        EXPECT_NEAR(t.refresh_hz(), c.hz, 0.001);
        vga::Frame f;
        a.scan_out(f);
        EXPECT_EQ(f.width, c.width);
        EXPECT_EQ(f.height, 400);
    }
    Adapter a = text_mode();
    vga::Frame f;
    a.scan_out(f);
    // 720x400 filling a 4:3 screen: pixels 20 wide by 27 tall.
    EXPECT_EQ(f.aspect_x, 20);
    EXPECT_EQ(f.aspect_y, 27);
}

TEST(TextMemory, OddEvenAddressingPutsCharactersInPlane0AndAttributesInPlane1) {
    Adapter a = text_mode();
    struct Case {
        std::uint32_t address;
        std::uint8_t value;
        unsigned plane;
        std::uint32_t offset;
    };
    const Case cases[] = {
        {text + 0, 0x41, 0, 0},            // first cell's character
        {text + 1, 0x1E, 1, 0},            // ... and its attribute, at the same offset
        {text + 161, 0x4F, 1, 160},        // row 1, column 0: attribute
        {text + 0x7FFE, 0x5A, 0, 0x7FFE},  // the window's last cell
        {text + 0x41 * 32 + 2, 0x99, 0, 0x41 * 32 + 2},  // where plane 2 holds 'A', line 2
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.address);
        a.bus_write(c.address, c.value);
        EXPECT_EQ(a.planes().at(c.plane, c.offset), c.value);
        EXPECT_EQ(a.bus_read(c.address), c.value);
    }
    // The map mask (03h) keeps the font in plane 2 out of it.
    EXPECT_EQ(a.planes().at(2, 0x41 * 32 + 2), 0x10);
    EXPECT_EQ(a.planes().at(1, 0x7FFE), 0x07) << "the odd byte after it is still the blank's";
    // Outside B8000h-BFFFFh nothing answers in this mode.
    a.bus_write(0xA0000 + 0x41 * 32 + 2, 0xFF);
    a.bus_write(0xC0000, 0xFF);
    EXPECT_EQ(a.planes().at(0, 0x41 * 32 + 2), 0x99);
    EXPECT_EQ(a.bus_read(0xB0000), 0xFF);
    EXPECT_EQ(a.planes().dropped_writes(), 0u);
}

TEST(TextScanOut, ACharacterWithItsAttributeAndNinthDot) {
    struct Case {
        const char* name;
        std::uint8_t code;
        bool line_graphics;
        int line;
        const char* dots;
    };
    const Case cases[] = {
        {"a letter", 'A', true, 3, "..###...."},
        {"a letter", 'A', true, 7, "#######.."},
        {"a letter: the ninth dot is background", 'A', true, 8, "##...##.."},
        {"line graphics on: C4h's ninth dot copies its eighth", 0xC4, true, 7, "#########"},
        {"line graphics off: C4h's ninth dot is background", 0xC4, false, 7, "########."},
        {"line graphics on: B2h is outside C0h-DFh", 0xB2, true, 0, "##.###.#."},
        {"line graphics on: DBh", 0xDB, true, 15, "#########"},
        // The VGA's 9x16 alternate M, not the 8x16 font's ##...##.
        {"an alternate glyph", 'M', true, 2, "##....##."},
        {"an alternate glyph", 'M', true, 6, "##.##.##."},
        {"an 8x16 glyph beside it", 'N', true, 2, "##...##.."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + ", line " + std::to_string(c.line));
        Adapter a = text_mode();
        if (!c.line_graphics) {
            attribute_register(a, 0x10, 0x08);  // AR10 bit 2 clear
        }
        put(a, 3, 5, c.code, 0x1E);  // yellow on blue
        put(a, 3, 6, 0xDB, 0x07);    // a full block after it: its dots must not leak in
        vga::Frame f;
        a.scan_out(f);
        // Attribute 1Eh: AR0E = 3Eh (yellow) on AR01 = 01h (blue).
        EXPECT_EQ(cell_line(f, 3, 5, c.line, 0x3E, 0x01), c.dots);
        EXPECT_EQ(f.palette[0x3E], (vga::Rgb{0xFF, 0xFF, 0x55}));
        EXPECT_EQ(f.palette[0x01], (vga::Rgb{0x00, 0x00, 0xAA}));
    }
}

TEST(TextScanOut, CursorLinesFromCr0aAndCr0b) {
    struct Case {
        const char* name;
        int start, end;     // CR0A, CR0B
        const char* lines;  // the 16 lines of the cursor's cell: 1 all foreground
    };
    const Case cases[] = {
        {"as the mode set leaves it", 0x0D, 0x0E, "0000000000000110"},
        {"a block", 0x00, 0x0F, "1111111111111111"},
        {"one line", 0x0F, 0x0F, "0000000000000001"},
        {"CR0A bit 5 turns it off", 0x2D, 0x0E, "0000000000000000"},
        {"a start after the end shows nothing", 0x0E, 0x0D, "0000000000000000"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Adapter a = text_mode();
        cursor_to(a, 2, 10);
        crtc(a, 0x0A, c.start);
        crtc(a, 0x0B, c.end);
        vga::Frame f;
        a.scan_out(f);
        std::string lines;
        for (int line = 0; line < 16; ++line) {
            lines += cell_line(f, 2, 10, line, 0x07, 0x00) == "#########" ? '1' : '0';
        }
        EXPECT_EQ(lines, c.lines);
    }
    // CR0B bits 5-6 skew the cursor one cell right per count.
    Adapter a = text_mode();
    cursor_to(a, 2, 10);
    crtc(a, 0x0B, 0x2E);
    vga::Frame f;
    a.scan_out(f);
    EXPECT_EQ(cell_line(f, 2, 10, 13, 0x07, 0x00), ".........");
    EXPECT_EQ(cell_line(f, 2, 11, 13, 0x07, 0x00), "#########");
}

// Frame by frame from 1 to 40: 1 where the cell shows its foreground on the
// line looked at.
std::string shown_over_frames(Adapter& a, int row, int column, int line, std::uint8_t fg,
                              std::uint8_t bg) {
    std::string shown;
    vga::Frame f;
    for (std::uint64_t n = 1; n <= 40; ++n) {
        run_to_frame(a, n);
        a.scan_out(f);
        shown += cell_line(f, row, column, line, fg, bg) == "#########" ? '1' : '0';
    }
    return shown;
}

TEST(TextScanOut, CursorBlinksEvery16FramesWhateverIsWritten) {
    Adapter a = text_mode();
    cursor_to(a, 0, 0);
    std::string shown;
    vga::Frame f;
    for (std::uint64_t n = 1; n <= 40; ++n) {
        run_to_frame(a, n);
        put(a, 0, 0, static_cast<std::uint8_t>('a' + n % 26), 0x07);  // a print moves nothing
        a.scan_out(f);
        shown += cell_line(f, 0, 0, 14, 0x07, 0x00) == "#########" ? '1' : '0';
    }
    EXPECT_EQ(shown, "1111111000000001111111100000000111111110");
}

TEST(TextScanOut, AttributeBit7BlinksEvery32FramesOrBrightensTheBackground) {
    // A full block, white on black, blinking.
    {
        Adapter a = text_mode();
        put(a, 4, 4, 0xDB, 0x8F);
        EXPECT_EQ(shown_over_frames(a, 4, 4, 0, 0x3F, 0x00),
                  "1111111111111110000000000000000111111111");
    }
    // AR10 bit 3 clear: bit 7 is the background's intensity; nothing blinks.
    {
        Adapter a = text_mode();
        attribute_register(a, 0x10, 0x04);
        put(a, 4, 4, 'A', 0x8F);
        // Line 0 of 'A' is all background: dark grey (AR08 = 38h) in every frame.
        EXPECT_EQ(shown_over_frames(a, 4, 4, 0, 0x38, 0x3F), std::string(40, '1'));
        vga::Frame f;
        a.scan_out(f);
        EXPECT_EQ(cell_line(f, 4, 4, 3, 0x3F, 0x38), "..###....");
    }
}

TEST(TextScanOut, StartAddressAndOffsetMoveTheScreen) {
    Adapter a = text_mode();
    put(a, 1, 0, 0xDB, 0x0F);
    crtc(a, 0x0C, 0);
    crtc(a, 0x0D, 80);  // one row on: row 1 shows at the top
    a.advance_to(a.next_retrace_start_ps());
    vga::Frame f;
    a.scan_out(f);
    EXPECT_EQ(cell_line(f, 0, 0, 0, 0x3F, 0x00), "#########");
    EXPECT_EQ(cell_line(f, 1, 0, 0, 0x3F, 0x00), ".........");
}

}  // namespace
