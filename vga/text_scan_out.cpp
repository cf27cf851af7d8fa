// Text scan-out: what the CRTC, the character generator and the attribute
// controller make of a character and attribute in planes 0 and 1 and a font
// in plane 2, dot by dot.
#include <algorithm>
#include <array>
#include <bit>
#include <cstring>

#include "vga/adapter.hpp"

namespace vga {

namespace {

// SR03 picks two of the eight font slots in plane 2: map A from bits 5, 3
// and 2, map B from bits 4, 1 and 0. Slot n starts at (n & 3) x 16 KiB plus
// (n >> 2) x 8 KiB.
std::uint32_t font_base(unsigned map) {
    return (map & 3) * 0x4000u + (map >> 2) * 0x2000u;
}

// The cursor blinks with bit 3 of the frame counter (on 8 frames, off 8),
// blinking characters with bit 4 (16 and 16): the VGA divides its vertical
// sync by 16 and by 32 for them. Both start on.
bool cursor_phase_on(std::uint64_t frame) {
    return (frame & 0x08) == 0;
}
bool blink_phase_on(std::uint64_t frame) {
    return (frame & 0x10) == 0;
}

// Eight dots of a glyph line as eight bytes, 00h or FFh, the leftmost
// (bit 7) first in memory: a mask to pick foreground or background bytes.
constexpr std::array<std::uint64_t, 256> dot_masks = [] {
    std::array<std::uint64_t, 256> masks{};
    for (unsigned bits = 0; bits < 256; ++bits) {
        for (unsigned d = 0; d < 8; ++d) {
            if (bits & (0x80u >> d)) {
                masks[bits] |= std::uint64_t{0xFF} << (8 * d);
            }
        }
    }
    return masks;
}();
static_assert(std::endian::native == std::endian::little, "dot masks are laid out little-endian");

}  // namespace

void Adapter::scan_out_text(Frame& frame) const {
    int width = 0, height = 0;
    frame_size(&width, &height);
    start_frame(frame, width, height);
    LineState state = first_line_state();
    scan_text_lines(frame, state, 0, timing_.display_lines);
}

// Scan lines `from` to `to` - 1 into the frame lines they show, with the
// registers as they are now; the whole frame at once takes the row-by-row
// path when nothing splits or pans it.
void Adapter::scan_text_lines(Frame& frame, LineState& state, int from, int to) const {
    const int dots = timing_.dots_per_char;
    const int chars = timing_.display_chars;
    const std::uint8_t max_scan = crtc_.regs[crtc::max_scan_line];
    const int char_height = (max_scan & 0x1F) + 1;
    const int height = frame.height;
    const int width = frame.width;

    // Each of the 16 attributes' DAC index, through the PEL mask.
    std::array<std::uint8_t, 16> colour{};
    for (unsigned a = 0; a < 16; ++a) {
        colour[a] = attribute_.dac_index(a) & dac_.pel_mask;
    }
    const bool blink = attribute_.blink_enabled();
    const bool blink_on = blink_phase_on(retrace_count_);
    const bool line_graphics = attribute_.line_graphics() && dots == 9;

    const std::uint8_t select = sequencer_.regs[seq::char_map_select];
    const std::uint32_t map_a = font_base((select >> 3 & 4) | (select >> 2 & 3));
    const std::uint32_t map_b = font_base((select >> 2 & 4) | (select & 3));

    // The cursor: lines CR0A..CR0B of the cell whose address counter equals
    // CR0E:CR0F, CR0B bits 5-6 cells later (skew). CR0A bit 5 turns it off,
    // and a start below the end shows nothing.
    const std::uint8_t cursor_start = crtc_.regs[crtc::cursor_start];
    const std::uint8_t cursor_end = crtc_.regs[crtc::cursor_end];
    const int cursor_first = cursor_start & 0x1F;
    const int cursor_last = cursor_end & 0x1F;
    const bool cursor_shown = (cursor_start & 0x20) == 0 && cursor_first <= cursor_last &&
                              cursor_phase_on(retrace_count_);
    const std::uint32_t cursor_counter =
        (static_cast<std::uint32_t>(crtc_.regs[crtc::cursor_location_high] << 8 |
                                    crtc_.regs[crtc::cursor_location_low]) +
         ((cursor_end >> 5) & 3)) &
        0xFFFF;
    // The underline: every dot of line CR14 bits 0-4, for attributes whose
    // foreground is 1 and background 0 (bits 6-4 and 2-0 equal to 001b).
    const int underline_line = crtc_.regs[crtc::underline_location] & 0x1F;

    const Addressing addressing = addressing_of(crtc_);
    const std::uint32_t row_step = 2u * crtc_.regs[crtc::offset];
    const std::uint8_t* p0 = planes_.plane(0);
    const std::uint8_t* p1 = planes_.plane(1);
    const std::uint8_t* p2 = planes_.plane(2);

    // A character row's cells, made once for all its lines: the glyph
    // (none while a blinking character is in its off phase), the background
    // as eight bytes and what turns them into the foreground, and the ninth
    // dot as a two-entry table picked by the glyph line's bit 0 (line
    // graphics C0h-DFh copy the eighth dot; every other character shows
    // background there).
    struct Cell {
        const std::uint8_t* glyph;  // line 0 of its glyph in plane 2
        std::uint64_t bg8;          // eight background dots
        std::uint64_t fg_xor_bg8;   // bg8 ^ eight foreground dots
        std::uint8_t fg;
        std::uint8_t ninth_bit;  // 1 for line graphics, else 0
        std::uint8_t ninth[2];   // background, foreground
        bool hidden;             // blinking, in the off phase
        bool underlined;
    };
    static constexpr std::array<std::uint8_t, 32> no_dots{};
    // One cell more than shown, for the dots panning brings in.
    std::vector<Cell> cells(static_cast<std::size_t>(chars) + 1);
    // The row's cells that change whole lines: any underlined one, and the
    // cursor's (-1: none in this row).
    bool row_underlined = false;
    int cursor_cell = -1;
    // Cells are bytes, so everything it reads is copied in first: the stores
    // to them can't make the compiler load it again on every cell.
    const auto load_row = [&cells, &colour, &row_underlined, &cursor_cell, addressing, p0, p1, p2,
                           map_a, map_b, blink, blink_on, line_graphics, cursor_shown,
                           cursor_counter](std::uint32_t row_counter, int count) {
        Cell* const row = cells.data();
        const std::array<std::uint8_t, 16> colours = colour;
        const Addressing mode = addressing;
        const std::uint8_t* const codes = p0;
        const std::uint8_t* const attributes = p1;
        const std::uint8_t* const font = p2;
        const std::uint32_t font_a = map_a;
        const std::uint32_t font_b = map_b;
        const bool blinking = blink;
        const bool blink_shown = blink_on;
        const bool graphics_chars = line_graphics;
        bool underlined = false;
        int cursor = -1;
        for (int k = 0; k < count; ++k) {
            const std::uint32_t counter = (row_counter + static_cast<std::uint32_t>(k)) & 0xFFFF;
            const std::uint32_t address = memory_address(counter, mode);
            const std::uint8_t code = codes[address];
            const std::uint8_t attribute = attributes[address];
            Cell& c = row[k];
            const std::uint32_t base = (attribute & 0x08) ? font_a : font_b;
            const std::uint8_t fg = colours[attribute & 0x0F];
            const std::uint8_t bg = colours[blinking ? (attribute >> 4) & 0x07 : attribute >> 4];
            c.hidden = blinking && (attribute & 0x80) && !blink_shown;
            // A slot is 32 lines; the 16-bit wrap keeps every read in the plane.
            c.glyph = c.hidden ? no_dots.data() : font + ((base + code * 32u) & 0xFFFF);
            c.bg8 = bg * 0x0101010101010101ull;
            c.fg_xor_bg8 = c.bg8 ^ fg * 0x0101010101010101ull;
            c.fg = fg;
            c.ninth_bit = graphics_chars && code >= 0xC0 && code <= 0xDF ? 1 : 0;
            c.ninth[0] = bg;
            c.ninth[1] = fg;
            c.underlined = (attribute & 0x77) == 0x01;
            underlined = underlined || c.underlined;
            if (counter == cursor_counter) {
                cursor = k;
            }
        }
        row_underlined = underlined;
        cursor_cell = cursor_shown ? cursor : -1;
    };
    // Line `line` of the glyphs (the row scan counter's value) of the first
    // `count` cells loaded: eight dots a cell picked between background and
    // foreground by the glyph line's mask, then the lines that show whole
    // cells in the foreground (the underline, of cells not blinked off; the
    // cursor, over anything). Everything it reads is copied in first, so
    // the stores to `out` can't make the compiler load it again on every cell.
    const auto draw_line = [&cells, &row_underlined, &cursor_cell, dots, underline_line,
                            cursor_first, cursor_last](std::uint8_t* out, int line, int count) {
        const Cell* const row = cells.data();
        const unsigned l = static_cast<unsigned>(line) & 31;
        std::uint8_t* o = out;
        if (dots == 9) {
            for (int k = 0; k < count; ++k) {
                const Cell& c = row[k];
                const unsigned bits = c.glyph[l];
                const std::uint64_t eight = c.bg8 ^ (dot_masks[bits] & c.fg_xor_bg8);
                std::memcpy(o, &eight, 8);
                o[8] = c.ninth[bits & c.ninth_bit];
                o += 9;
            }
        } else {
            for (int k = 0; k < count; ++k) {
                const Cell& c = row[k];
                const std::uint64_t eight = c.bg8 ^ (dot_masks[c.glyph[l]] & c.fg_xor_bg8);
                std::memcpy(o, &eight, 8);
                o += 8;
            }
        }
        const auto whole = [out, dots](const Cell& c, int k) {
            std::memset(out + static_cast<std::ptrdiff_t>(k) * dots, c.fg,
                        static_cast<std::size_t>(dots));
        };
        if (row_underlined && line == underline_line) [[unlikely]] {
            for (int k = 0; k < count; ++k) {
                if (row[k].underlined && !row[k].hidden) {
                    whole(row[k], k);
                }
            }
        }
        if (cursor_cell >= 0 && cursor_cell < count && line >= cursor_first && line <= cursor_last)
            [[unlikely]] {
            whole(row[cursor_cell], cursor_cell);
        }
    };

    // AR13 in text modes counts dots: with 9-dot characters 0-7 move the
    // picture 1-8 dots left and 8 not at all, with 8-dot characters 0-7 move
    // it 0-7 (FreeVGA, Horizontal Pixel Panning).
    const int ar13 = attribute_.regs[attr::horizontal_pel_panning] & 0x0F;
    const int pan = dots == 9 ? (ar13 < 8 ? ar13 + 1 : 0) : (ar13 & 7);
    const int split = crtc_.line_compare();
    const int preset = crtc_.preset_row_scan();
    const int byte_pan = crtc_.byte_panning();
    if (from == 0 && to >= timing_.display_lines && split >= timing_.display_lines - 1 &&
        pan == 0 && preset == 0 && byte_pan == 0) {
        const int rows = (height + char_height - 1) / char_height;
        for (int row = 0; row < rows; ++row) {
            load_row(latched_start_ + static_cast<std::uint32_t>(row) * row_step, chars);
            for (int line = 0; line < char_height; ++line) {
                const int y = row * char_height + line;
                if (y >= height) {
                    break;
                }
                draw_line(frame.pixels.data() + static_cast<std::size_t>(y) * width, line, chars);
            }
        }
        return;
    }

    // Scan line by scan line, as the CRTC counts (see scan_graphics_lines):
    // preset row scan, byte panning, the line compare and AR10 bit 5. With
    // CR09 bit 7 frame line y shows scan line 2y.
    const bool doubled = (max_scan & 0x80) != 0;
    std::vector<std::uint8_t> wide(static_cast<std::size_t>(chars + 1) * dots);
    bool loaded = false;
    std::uint32_t loaded_address = 0;
    for (int s = from; s < to; ++s) {
        const int y = doubled ? s / 2 : s;
        if ((!doubled || s % 2 == 0) && y < height) {
            if (!loaded || loaded_address != state.row_address) {
                load_row(state.row_address, chars + 1);
                loaded = true;
                loaded_address = state.row_address;
            }
            std::uint8_t* out = frame.pixels.data() + static_cast<std::size_t>(y) * width;
            const int shift = state.panning_reset ? 0 : pan;
            if (shift == 0) {
                draw_line(out, state.row_scan, chars);
            } else {
                draw_line(wide.data(), state.row_scan, chars + 1);
                std::copy_n(wide.data() + shift, width, out);
            }
        }
        if (s == split) {
            state.row_address = 0;
            state.row_scan = 0;
            state.second_of_pair = false;
            if (attribute_.split_resets_panning()) {
                state.panning_reset = true;
            }
            continue;
        }
        if (doubled && !state.second_of_pair) {
            state.second_of_pair = true;
            continue;
        }
        state.second_of_pair = false;
        if (state.row_scan == char_height - 1) {
            state.row_scan = 0;
            state.row_address += row_step;
        } else {
            state.row_scan = (state.row_scan + 1) & 0x1F;
        }
    }
}

}  // namespace vga
