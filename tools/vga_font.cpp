// vga_font runs during the build: it turns the IBM VGA's 8x16 character set,
// as Debian's fonts-pc package ships it (Px_IBM_VGA8.ttf, the 8-dot glyphs,
// and Px_IBM_VGA9.ttf, the same character set as a 9-dot VGA shows it), into
// the C++ source of the two tables of the video BIOS that the text mode set
// loads: the 256 glyphs of the 8x16 font and the 9x16 alternates.
//
//   vga_font VGA8.ttf VGA9.ttf OUT.cpp
//
// The fonts are outlines of whole pixels (1600 units a 16-pixel em), so
// FreeType's monochrome rendering at 16 pixels gives back the bitmaps
// exactly. Nothing is drawn or made up here: every dot comes from the files.
//
// The alternates. A VGA stores 8 dots a glyph line and makes the ninth itself
// (blank, or for C0h-DFh a copy of the eighth when AR10 bit 2 is set). For a
// few characters the BIOS has a second, 9x16-mode shape, which the mode set
// loads over the 8x16 one. The 9-dot file shows each character as a 9-dot
// VGA does with line graphics on, so its first 8 columns are the glyph the
// VGA stores, and a character whose 8 columns differ from the 8-dot file's
// has an alternate. The build fails if the ninth column is ever anything but
// what the hardware makes, since then that reading of the file would be wrong.
#include <ft2build.h>
#include FT_FREETYPE_H

#include <array>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "host/code_page_437.hpp"

namespace {

constexpr int cell_height = 16;
constexpr int ascent_px = 12;  // the fonts' ascender: 1200 of 1600 units

// Codes 00h-1Fh and 7Fh show pictures, not control codes: the Unicode
// characters the fonts put them under.
constexpr std::array<char32_t, 32> low_pictures = {
    0x0000, 0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022, 0x25D8, 0x25CB, 0x25D9,
    0x2642, 0x2640, 0x266A, 0x266B, 0x263C, 0x25BA, 0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7,
    0x25AC, 0x21A8, 0x2191, 0x2193, 0x2192, 0x2190, 0x221F, 0x2194, 0x25B2, 0x25BC,
};
constexpr char32_t house = 0x2302;  // 7Fh

char32_t picture_of(int code) {
    if (code < 0x20) {
        return low_pictures[static_cast<std::size_t>(code)];
    }
    if (code == 0x7F) {
        return house;
    }
    return host::unicode_from_cp437(static_cast<std::uint8_t>(code));
}

// One glyph: 16 lines of up to 9 dots, bit 8 the leftmost.
using Lines = std::array<std::uint16_t, cell_height>;

bool render(FT_Face face, int code, int width, Lines* out, std::string* why) {
    *out = {};
    const char32_t c = picture_of(code);
    if (c == 0) {
        return true;  // 00h is blank
    }
    const FT_UInt index = FT_Get_Char_Index(face, c);
    if (index == 0) {
        *why = "no glyph for code " + std::to_string(code);
        return false;
    }
    if (FT_Load_Glyph(face, index, FT_LOAD_RENDER | FT_LOAD_TARGET_MONO | FT_LOAD_MONOCHROME)) {
        *why = "cannot render code " + std::to_string(code);
        return false;
    }
    const FT_GlyphSlot g = face->glyph;
    if ((g->advance.x >> 6) != width) {
        *why = "code " + std::to_string(code) + " is not " + std::to_string(width) + " dots wide";
        return false;
    }
    for (unsigned y = 0; y < g->bitmap.rows; ++y) {
        for (unsigned x = 0; x < g->bitmap.width; ++x) {
            if (!(g->bitmap.buffer[y * static_cast<unsigned>(g->bitmap.pitch) + x / 8] &
                  (0x80 >> (x % 8)))) {
                continue;
            }
            const int line = ascent_px - g->bitmap_top + static_cast<int>(y);
            const int dot = g->bitmap_left + static_cast<int>(x);
            if (line < 0 || line >= cell_height || dot < 0 || dot >= width) {
                *why = "code " + std::to_string(code) + " reaches outside its cell";
                return false;
            }
            (*out)[static_cast<std::size_t>(line)] |= static_cast<std::uint16_t>(0x100 >> dot);
        }
    }
    return true;
}

bool open(FT_Library library, const char* path, FT_Face* face) {
    if (FT_New_Face(library, path, 0, face) || FT_Set_Pixel_Sizes(*face, 0, cell_height)) {
        std::fprintf(stderr, "vga_font: cannot open %s\n", path);
        return false;
    }
    return true;
}

void write_lines(std::FILE* out, const std::array<std::uint8_t, cell_height>& lines) {
    for (std::size_t i = 0; i < lines.size(); ++i) {
        std::fprintf(out, "%s0x%02X", i == 0 ? "" : ", ", lines[i]);
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: vga_font VGA8.ttf VGA9.ttf OUT.cpp\n");
        return 2;
    }
    FT_Library library;
    if (FT_Init_FreeType(&library)) {
        std::fprintf(stderr, "vga_font: cannot start FreeType\n");
        return 1;
    }
    FT_Face face8, face9;
    if (!open(library, argv[1], &face8) || !open(library, argv[2], &face9)) {
        return 1;
    }
    std::array<std::array<std::uint8_t, cell_height>, 256> glyphs{};
    std::vector<std::pair<int, std::array<std::uint8_t, cell_height>>> alternates;
    for (int code = 0; code < 256; ++code) {
        Lines eight, nine;
        std::string why;
        if (!render(face8, code, 8, &eight, &why) || !render(face9, code, 9, &nine, &why)) {
            std::fprintf(stderr, "vga_font: %s\n", why.c_str());
            return 1;
        }
        const bool line_graphics = code >= 0xC0 && code <= 0xDF;
        std::array<std::uint8_t, cell_height> stored{}, shown{};
        for (int line = 0; line < cell_height; ++line) {
            stored[line] = static_cast<std::uint8_t>(eight[line] >> 1);
            shown[line] = static_cast<std::uint8_t>(nine[line] >> 1);
            const bool eighth = nine[line] & 0x002;
            const bool ninth = nine[line] & 0x001;
            if (ninth != (line_graphics && eighth)) {
                std::fprintf(stderr,
                             "vga_font: code %02Xh line %d: the ninth dot is not what the VGA "
                             "makes of the eighth\n",
                             code, line);
                return 1;
            }
        }
        glyphs[static_cast<std::size_t>(code)] = stored;
        if (shown != stored) {
            alternates.emplace_back(code, shown);
        }
    }

    std::FILE* out = std::fopen(argv[3], "w");
    if (!out) {
        std::fprintf(stderr, "vga_font: cannot write %s\n", argv[3]);
        return 1;
    }
    std::fprintf(out,
                 "// Generated by tools/vga_font.cpp from %s and %s (Debian package fonts-pc).\n"
                 "// Do not edit.\n"
                 "#include \"vga/font.hpp\"\n\n"
                 "namespace vga::font {\n\n"
                 "const std::array<Glyph, 256> glyphs_8x16 = {{\n",
                 argv[1], argv[2]);
    for (int code = 0; code < 256; ++code) {
        std::fprintf(out, "    {");
        write_lines(out, glyphs[static_cast<std::size_t>(code)]);
        std::fprintf(out, "},  // %02X\n", code);
    }
    std::fprintf(out, "}};\n\nnamespace {\nconst std::array<Alternate, %zu> alternates = {{\n",
                 alternates.size());
    for (const auto& [code, lines] : alternates) {
        std::fprintf(out, "    {0x%02X, {", code);
        write_lines(out, lines);
        std::fprintf(out, "}},\n");
    }
    std::fprintf(out,
                 "}};\n}  // namespace\n\n"
                 "const std::span<const Alternate> alternates_9x16 = alternates;\n\n"
                 "}  // namespace vga::font\n");
    const bool written = std::fclose(out) == 0;
    FT_Done_Face(face8);
    FT_Done_Face(face9);
    FT_Done_FreeType(library);
    if (!written) {
        std::fprintf(stderr, "vga_font: cannot write %s\n", argv[3]);
        return 1;
    }
    return 0;
}
