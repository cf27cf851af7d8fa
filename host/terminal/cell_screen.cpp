// The picture as half-block cells, and the cells that changed since the last one.
#include "host/terminal/cell_screen.hpp"

#include <algorithm>
#include <cstring>
#include <string_view>

#include "host/terminal/cell_colours.hpp"
#include "host/terminal/escape_digits.hpp"

namespace host {
namespace {

// A cell as one number: glyph in the top bits, then the foreground and the
// background colour keys (24 bits each). What the terminal shows is kept as
// the colours of the top and the bottom half (glyph blank).
enum Glyph : std::uint64_t { blank = 0, upper = 1, lower = 2, full = 3 };
constexpr std::uint64_t unknown = ~std::uint64_t{0};

std::uint64_t cell(Glyph glyph, std::uint32_t fg, std::uint32_t bg) {
    return std::uint64_t{glyph} << 56 | std::uint64_t{fg} << 28 | bg;
}
Glyph glyph_of(std::uint64_t c) {
    return static_cast<Glyph>(c >> 56);
}
std::uint32_t fg_of(std::uint64_t c) {
    return static_cast<std::uint32_t>(c >> 28 & 0xFFFFFFF);
}
std::uint32_t bg_of(std::uint64_t c) {
    return static_cast<std::uint32_t>(c & 0xFFFFFFF);
}

constexpr std::string_view glyph_text[] = {" ", "\u2580", "\u2584", "\u2588"};

// The most one cell can take: a cursor move (CSI row ; col H, five digits each), both colours
// (CSI 38;2;r;g;b ; 48;2;r;g;b m) and a glyph of three bytes, with room to spare.
constexpr std::size_t max_cell_bytes = 2 + 5 + 1 + 5 + 1 + 2 + 2 * max_sgr_bytes + 1 + 1 + 3 + 8;

std::uint32_t key_at(TerminalColours depth, const std::uint8_t* p) {
    return colour_key(depth, {p[0], p[1], p[2]});
}

}  // namespace

void CellScreen::reset(TerminalColours depth, Rect placed, int screen_cols) {
    depth_ = depth;
    placed_ = placed;
    screen_cols_ = screen_cols;
    shown_.assign(static_cast<std::size_t>(std::max(placed.width, 0)) *
                      static_cast<std::size_t>(std::max(placed.height, 0)),
                  unknown);
}

void CellScreen::forget() {
    std::fill(shown_.begin(), shown_.end(), unknown);
}

void CellScreen::update(const std::vector<std::uint8_t>& half_cells, std::string* out) {
    cells_written_ = 0;
    const int w = placed_.width, h = placed_.height;
    if (half_cells.size() < static_cast<std::size_t>(w) * h * 2 * 4) {
        return;
    }
    const bool coloured = depth_ != TerminalColours::none;
    // Where the terminal's cursor is (0-based, -1: not known) and which
    // colours it draws with (unknown at the start: another update, a clear
    // or the terminal itself may have changed them).
    int cursor_row = -1, cursor_col = -1;
    std::uint64_t pen_fg = unknown, pen_bg = unknown;
    // Every code is written straight into one buffer as large as the worst case, appended to
    // out once at the end.
    const std::size_t worst = static_cast<std::size_t>(w) * h * max_cell_bytes;
    if (codes_.size() < worst) {
        codes_.resize(worst);
    }
    char* p = codes_.data();
    for (int row = 0; row < h; ++row) {
        const std::uint8_t* top = half_cells.data() + static_cast<std::size_t>(row) * 2 * w * 4;
        const std::uint8_t* bottom = top + static_cast<std::size_t>(w) * 4;
        for (int col = 0; col < w; ++col) {
            const std::uint32_t t = key_at(depth_, top + col * 4);
            const std::uint32_t b = key_at(depth_, bottom + col * 4);
            // What the cell looks like: its two halves' colours.
            const std::uint64_t look = cell(blank, t, b);
            std::uint64_t& shown = shown_[static_cast<std::size_t>(row) * w + col];
            if (shown == look) {
                continue;
            }
            shown = look;
            ++cells_written_;

            const int screen_row = placed_.y + row, screen_col = placed_.x + col;
            if (cursor_row == screen_row && cursor_col >= 0 && cursor_col < screen_col) {
                p = put_text(p, "\x1b[");
                p = put_decimal(p, static_cast<std::uint32_t>(screen_col - cursor_col));
                *p++ = 'C';
            } else if (cursor_row != screen_row || cursor_col != screen_col) {
                p = put_text(p, "\x1b[");
                p = put_decimal(p, static_cast<std::uint32_t>(screen_row + 1));
                *p++ = ';';
                p = put_decimal(p, static_cast<std::uint32_t>(screen_col + 1));
                *p++ = 'H';
            }
            // The same look can be drawn two ways: the one that keeps more of
            // the pen's colours costs fewer bytes.
            std::uint64_t want;
            if (!coloured) {
                want = cell(static_cast<Glyph>((t ? upper : blank) | (b ? lower : blank)), 0, 0);
            } else if (t == b) {
                want = pen_fg == t && pen_bg != t ? cell(full, t, 0) : cell(blank, 0, t);
            } else {
                const int upper_cost = (pen_fg != t) + (pen_bg != b);
                const int lower_cost = (pen_fg != b) + (pen_bg != t);
                want = lower_cost < upper_cost ? cell(lower, b, t) : cell(upper, t, b);
            }
            if (coloured) {
                const bool set_fg = pen_fg != fg_of(want) && glyph_of(want) != blank;
                const bool set_bg = pen_bg != bg_of(want) && glyph_of(want) != full;
                if (set_fg || set_bg) {
                    p = put_text(p, "\x1b[");
                    if (set_fg) {
                        p = put_sgr(p, depth_, true, fg_of(want));
                        pen_fg = fg_of(want);
                    }
                    if (set_bg) {
                        if (set_fg) {
                            *p++ = ';';
                        }
                        p = put_sgr(p, depth_, false, bg_of(want));
                        pen_bg = bg_of(want);
                    }
                    *p++ = 'm';
                }
            }
            const std::string_view glyph = glyph_text[glyph_of(want)];
            std::memcpy(p, glyph.data(), glyph.size());
            p += glyph.size();
            cursor_row = screen_row;
            // After the last column the cursor waits to wrap: place it again.
            cursor_col = screen_col + 1 < screen_cols_ ? screen_col + 1 : -1;
        }
    }
    out->append(codes_.data(), p);
}

}  // namespace host
