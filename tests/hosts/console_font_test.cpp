/*
 * Checks glyph lookup and PSF1 parsing, first on the font from vga_text_font, then on tiny fonts
 * built byte by byte in memory. small_psf1 lays down the header and bitmaps, and add_entry appends
 * the Unicode table after them, glyph by glyph in order. Each parse gets a string for the reason
 * of a failure, which the rejection test searches for a keyword.
 */
#include "host/console_font.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace host {
namespace {

// An empty row list would pass for any value, so the height has to be checked separately.
bool all_rows_are(const ConsoleFont& font, int glyph, std::uint8_t bits) {
    const auto rows = font.rows(glyph);
    return std::all_of(rows.begin(), rows.end(), [&](std::uint8_t r) { return r == bits; });
}

TEST(VgaTextFont, Is8x16WithAUnicodeTable) {
    const ConsoleFont& font = vga_text_font();
    EXPECT_EQ(font.height_px(), 16);
    EXPECT_EQ(font.glyph_count(), 256);
    EXPECT_TRUE(all_rows_are(font, font.glyph_for(U' '), 0x00));
    EXPECT_TRUE(all_rows_are(font, font.glyph_for(U'█'), 0xFF));
    EXPECT_FALSE(all_rows_are(font, font.glyph_for(U'A'), 0x00));
    EXPECT_NE(font.glyph_for(U'A'), font.glyph_for(U'B'));
    EXPECT_NE(font.glyph_for(U'é'), font.glyph_for(U'e'));
    // A character the font lacks shows as its replacement glyph.
    EXPECT_EQ(font.glyph_for(U'\U0001F600'), font.glyph_for(U'\uFFFD'));
}

// A PSF1 font of 256 glyphs, 2 lines tall, glyph n filled with byte n.
std::vector<std::uint8_t> small_psf1(std::uint8_t mode) {
    // Two magic bytes, the mode (bit 1 announces a Unicode table) and the height; with 256 * 2
    // bitmap bytes the file is 516 bytes long.
    std::vector<std::uint8_t> file = {0x36, 0x04, mode, 2};
    for (int glyph = 0; glyph < 256; ++glyph) {
        file.push_back(static_cast<std::uint8_t>(glyph));
        file.push_back(static_cast<std::uint8_t>(glyph));
    }
    return file;
}

// Entries are stored low byte first: 0x263A becomes 3A 26.
void add_entry(std::vector<std::uint8_t>& file, std::uint16_t entry) {
    file.push_back(static_cast<std::uint8_t>(entry & 0xFF));
    file.push_back(static_cast<std::uint8_t>(entry >> 8));
}

TEST(ConsoleFont, WithoutATableGlyphNShowsCharacterN) {
    std::string why;
    const auto font = ConsoleFont::parse_psf1(small_psf1(0x00), &why);
    ASSERT_TRUE(font) << why;
    EXPECT_EQ(font->height_px(), 2);
    EXPECT_EQ(font->glyph_for(U'A'), 'A');
    EXPECT_EQ(font->rows('A')[1], 'A');
    // Without a table only 0 to 255 have glyphs, so 0x2588 falls back to the question mark's.
    EXPECT_EQ(font->glyph_for(U'\u2588'), '?');
}

TEST(ConsoleFont, ReadsTheUnicodeTable) {
    auto file = small_psf1(0x02);
    for (int glyph = 0; glyph < 256; ++glyph) {
        if (glyph == 1) {
            add_entry(file, 0x263A);  // ☺
            add_entry(file, 0xFFFE);  // then a sequence, which cells cannot use
            add_entry(file, 'e');
            add_entry(file, 0x0301);
        } else if (glyph == 2) {
            // Makes glyph 2 the replacement, which is why the lookups of e and Z below expect 2.
            add_entry(file, 0xFFFD);
        } else if (glyph == 0x41) {
            add_entry(file, 'A');
            add_entry(file, 0x0391);  // Greek capital alpha looks the same
        }
        // Ends every glyph's list, even an empty one; the parser counts glyphs by these marks, so
        // a missing one would shift later entries.
        add_entry(file, 0xFFFF);
    }
    std::string why;
    const auto font = ConsoleFont::parse_psf1(file, &why);
    ASSERT_TRUE(font) << why;
    EXPECT_EQ(font->glyph_for(U'☺'), 1);
    EXPECT_EQ(font->glyph_for(U'A'), 0x41);
    EXPECT_EQ(font->glyph_for(U'Α'), 0x41);
    EXPECT_EQ(font->glyph_for(U'e'), 2);  // only in a sequence: replacement glyph
    EXPECT_EQ(font->glyph_for(U'Z'), 2);
}

TEST(ConsoleFont, RejectsBrokenFiles) {
    auto truncated_table = small_psf1(0x02);
    // One entry and no 0xFFFF after it, so the table stops inside glyph 0's list.
    add_entry(truncated_table, 'x');
    auto truncated_glyphs = small_psf1(0x00);
    // Leaves 96 of the 512 bitmap bytes after the header.
    truncated_glyphs.resize(100);
    auto bad_magic = small_psf1(0x00);
    bad_magic[0] = 0x72;  // the first byte of a PSF2 file
    auto zero_height = small_psf1(0x00);
    zero_height[3] = 0;

    struct Case {
        const std::vector<std::uint8_t>& file;
        const char* reason;
    };
    for (const Case& c :
         {Case{bad_magic, "magic"}, Case{zero_height, "0 lines"}, Case{truncated_glyphs, "bitmaps"},
          Case{truncated_table, "Unicode table"}}) {
        std::string why;
        EXPECT_FALSE(ConsoleFont::parse_psf1(c.file, &why)) << c.reason;
        EXPECT_NE(why.find(c.reason), std::string::npos) << why;
    }
}

}  // namespace
}  // namespace host
