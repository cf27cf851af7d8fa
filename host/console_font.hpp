// The character generator of the window's text mode: an 8-pixel-wide bitmap
// font in the Linux console's PSF1 format, with its Unicode table.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <unordered_map>
#include <vector>

namespace host {

class ConsoleFont {
public:
    static constexpr int width_px = 8;  // PSF1 glyphs are one byte wide

    int height_px() const { return height_px_; }
    int glyph_count() const { return glyph_count_; }

    // The glyph that shows a character; the font's replacement glyph (for
    // U+FFFD, else '?') when it has none.
    int glyph_for(char32_t c) const;

    // One byte per scan line, top first; bit 7 is the leftmost pixel.
    std::span<const std::uint8_t> rows(int glyph) const;

    // Reads a PSF1 file (already uncompressed). Without a Unicode table,
    // glyph n shows character n.
    static std::optional<ConsoleFont> parse_psf1(std::span<const std::uint8_t> file,
                                                 std::string* why);

private:
    int height_px_ = 0;
    int glyph_count_ = 0;
    int replacement_glyph_ = 0;
    std::vector<std::uint8_t> bitmaps_;
    std::unordered_map<char32_t, int> glyph_of_;
    bool has_table_ = false;
};

// The VGA-style 8x16 font built into this program (Lat15-VGA16 from the
// console-setup-linux package, embedded at build time).
const ConsoleFont& vga_text_font();

}  // namespace host
