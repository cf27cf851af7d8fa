#include "host/console_font.hpp"

#include <cstdio>
#include <cstdlib>
#include <utility>

namespace host {

// Generated at configure time from the font file (see host/window/CMakeLists.txt).
extern const std::uint8_t embedded_console_font[];
extern const std::size_t embedded_console_font_size;

namespace {

// PSF1 header: magic 36h 04h, mode byte, bytes per glyph (= height, 8 px wide).
constexpr std::uint8_t psf1_magic0 = 0x36;
constexpr std::uint8_t psf1_magic1 = 0x04;
constexpr std::uint8_t psf1_mode_512 = 0x01;     // 512 glyphs instead of 256
constexpr std::uint8_t psf1_mode_hastab = 0x02;  // a Unicode table follows
constexpr std::uint8_t psf1_mode_hasseq = 0x04;  // the table holds sequences
constexpr std::size_t psf1_header_bytes = 4;
// In the table each glyph's entries end with FFFFh; FFFEh starts the
// multi-character sequences of that glyph, which a console cell cannot use.
constexpr std::uint16_t table_glyph_end = 0xFFFF;
constexpr std::uint16_t table_sequence_start = 0xFFFE;

}  // namespace

int ConsoleFont::glyph_for(char32_t c) const {
    if (!has_table_) {
        return c < static_cast<char32_t>(glyph_count_) ? static_cast<int>(c) : replacement_glyph_;
    }
    const auto it = glyph_of_.find(c);
    return it == glyph_of_.end() ? replacement_glyph_ : it->second;
}

std::span<const std::uint8_t> ConsoleFont::rows(int glyph) const {
    if (glyph < 0 || glyph >= glyph_count_) {
        glyph = replacement_glyph_;
    }
    return std::span(bitmaps_).subspan(static_cast<std::size_t>(glyph) * height_px_, height_px_);
}

std::optional<ConsoleFont> ConsoleFont::parse_psf1(std::span<const std::uint8_t> file,
                                                   std::string* why) {
    auto fail = [&](const char* reason) {
        if (why) {
            *why = reason;
        }
        return std::optional<ConsoleFont>{};
    };
    if (file.size() < psf1_header_bytes || file[0] != psf1_magic0 || file[1] != psf1_magic1) {
        return fail("not a PSF1 console font (bad magic number)");
    }
    const std::uint8_t mode = file[2];
    ConsoleFont font;
    font.height_px_ = file[3];
    font.glyph_count_ = (mode & psf1_mode_512) ? 512 : 256;
    if (font.height_px_ == 0) {
        return fail("PSF1 font with glyphs 0 lines tall");
    }
    const std::size_t bitmap_bytes = static_cast<std::size_t>(font.glyph_count_) * font.height_px_;
    if (file.size() < psf1_header_bytes + bitmap_bytes) {
        return fail("PSF1 font is truncated in its glyph bitmaps");
    }
    const auto bitmaps = file.subspan(psf1_header_bytes, bitmap_bytes);
    font.bitmaps_.assign(bitmaps.begin(), bitmaps.end());

    if (mode & (psf1_mode_hastab | psf1_mode_hasseq)) {
        font.has_table_ = true;
        auto table = file.subspan(psf1_header_bytes + bitmap_bytes);
        int glyph = 0;
        bool in_sequences = false;
        for (std::size_t i = 0; glyph < font.glyph_count_; i += 2) {
            if (i + 1 >= table.size()) {
                return fail("PSF1 font is truncated in its Unicode table");
            }
            const std::uint16_t entry = static_cast<std::uint16_t>(table[i] | (table[i + 1] << 8));
            if (entry == table_glyph_end) {
                ++glyph;
                in_sequences = false;
            } else if (entry == table_sequence_start) {
                in_sequences = true;
            } else if (!in_sequences) {
                font.glyph_of_.emplace(entry, glyph);  // the first glyph listed wins
            }
        }
    }
    font.replacement_glyph_ = '?';
    if (font.has_table_) {
        font.replacement_glyph_ = 0;
        for (char32_t c : {char32_t{0xFFFD}, char32_t{'?'}}) {
            if (const auto it = font.glyph_of_.find(c); it != font.glyph_of_.end()) {
                font.replacement_glyph_ = it->second;
                break;
            }
        }
    }
    return font;
}

const ConsoleFont& vga_text_font() {
    static const ConsoleFont font = [] {
        std::string why;
        auto parsed = ConsoleFont::parse_psf1(
            std::span(embedded_console_font, embedded_console_font_size), &why);
        if (!parsed) {
            // The build embedded a file it had checked; this is a broken build.
            std::fprintf(stderr, "built-in console font: %s\n", why.c_str());
            std::abort();
        }
        return *std::move(parsed);
    }();
    return font;
}

}  // namespace host
