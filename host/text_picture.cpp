/*
 * Paints each cell of the console into an indexed-colour frame, one glyph per cell, with the
 * cursor laid over the glyph as a solid bar. Size, aspect, colour tables and pixels are all set on
 * each call, so a frame used before can be passed in again.
 */
#include "host/text_picture.hpp"

#include <algorithm>

#include "host/console_font.hpp"

namespace host {

void draw_text_picture(const TextConsole& console, bool cursor, vga::Frame* picture) {
    const ConsoleFont& font = vga_text_font();
    constexpr int cell_w = ConsoleFont::width_px;
    constexpr int cell_h = 16;
    constexpr int width = TextConsole::columns * cell_w;  // 640
    constexpr int height = TextConsole::rows * cell_h;    // 400
    vga::Frame& p = *picture;
    p.width = width;
    p.height = height;
    p.pixels.resize(static_cast<std::size_t>(width) * height);
    p.aspect_x = 5;  // 640x400 on a 4:3 monitor
    p.aspect_y = 6;
    p.dac6 = {};
    p.palette = {};
    // The same grey on two scales: 42 of 63 and 0xAA (170) of 255 are both two thirds.
    p.dac6[text_foreground_index] = {42, 42, 42};
    p.palette[text_foreground_index] = {0xAA, 0xAA, 0xAA};
    const int glyph_h = std::min(font.height_px(), cell_h);
    for (int row = 0; row < TextConsole::rows; ++row) {
        for (int column = 0; column < TextConsole::columns; ++column) {
            const auto glyph = font.rows(font.glyph_for(console.at(column, row)));
            const bool has_cursor =
                cursor && row == console.cursor_row() && column == console.cursor_column();
            for (int line = 0; line < cell_h; ++line) {
                // A font shorter than the cell leaves the lines below it blank; a taller one is
                // cut off.
                std::uint8_t bits = line < glyph_h ? glyph[line] : 0;
                if (has_cursor && line >= text_cursor_first_line && line <= text_cursor_last_line) {
                    bits = 0xFF;
                }
                std::uint8_t* out = p.pixels.data() +
                                    static_cast<std::size_t>(row * cell_h + line) * width +
                                    column * cell_w;
                for (int x = 0; x < cell_w; ++x) {
                    // Bit 7 is the leftmost pixel.
                    out[x] = (bits & (0x80 >> x)) ? text_foreground_index : text_background_index;
                }
            }
        }
    }
}

}  // namespace host
