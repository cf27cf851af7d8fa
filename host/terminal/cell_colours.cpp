// The terminal's cell colours at each depth, and their SGR codes.
#include "host/terminal/cell_colours.hpp"

#include <algorithm>
#include <array>

#include "host/terminal/escape_digits.hpp"
#include "host/terminal/half_cells.hpp"

namespace host {
namespace {

// VGA's 16 text colours, in ANSI order: what the Linux console shows and what
// most terminal themes stay close to.
constexpr std::array<vga::Rgb, 16> standard = {{
    {0, 0, 0},
    {170, 0, 0},
    {0, 170, 0},
    {170, 85, 0},
    {0, 0, 170},
    {170, 0, 170},
    {0, 170, 170},
    {170, 170, 170},
    {85, 85, 85},
    {255, 85, 85},
    {85, 255, 85},
    {255, 255, 85},
    {85, 85, 255},
    {255, 85, 255},
    {85, 255, 255},
    {255, 255, 255},
}};

// A near-grey is a colour whose channels spread less than this; a plain
// colour one whose channels spread at least coloured_spread.
constexpr int neutral_spread = 24;
constexpr int coloured_spread = 40;
// A half cell at least this bright (luma 0-255) is something to see: a star
// of one pixel pooled with its dark surroundings comes out around here.
constexpr int visible_luma = 24;

int luma(vga::Rgb c) {
    return (299 * c.r + 587 * c.g + 114 * c.b) / 1000;
}

// Weighted squared distance: the eye is most sensitive to green, least to blue.
int distance(vga::Rgb a, vga::Rgb b) {
    const int dr = a.r - b.r, dg = a.g - b.g, db = a.b - b.b;
    return 3 * dr * dr + 4 * dg * dg + 2 * db * db;
}

int nearest_of(vga::Rgb c, int count, bool greys_only, bool black_allowed,
               bool colours_only = false) {
    int best = -1, best_distance = 0;
    for (int i = black_allowed ? 0 : 1; i < count; ++i) {
        const vga::Rgb& p = standard[static_cast<std::size_t>(i)];
        const bool grey = p.r == p.g && p.g == p.b;
        if ((greys_only && !grey) || (colours_only && grey)) {
            continue;
        }
        const int d = distance(c, p);
        if (best < 0 || d < best_distance) {
            best = i;
            best_distance = d;
        }
    }
    return best;
}

std::uint32_t nearest_standard(vga::Rgb c, int count) {
    const int hi = std::max({c.r, c.g, c.b});
    const int spread = hi - std::min({c.r, c.g, c.b});
    const bool visible = luma(c) >= visible_luma;
    if (spread < neutral_spread) {
        return static_cast<std::uint32_t>(nearest_of(c, count, true, !visible));
    }
    if (spread >= coloured_spread && visible) {
        // Plainly coloured: the colour of its hue, never a grey or black. A
        // dark one is compared at the standard colours' level, so that dark
        // grass is green rather than dark grey.
        const int level = std::max(hi, 170);
        auto lift = [&](std::uint8_t v) { return static_cast<std::uint8_t>(v * level / hi); };
        return static_cast<std::uint32_t>(
            nearest_of({lift(c.r), lift(c.g), lift(c.b)}, count, false, false, true));
    }
    return static_cast<std::uint32_t>(nearest_of(c, count, false, !visible));
}

}  // namespace

vga::Rgb standard_colour(int index) {
    return standard[static_cast<std::size_t>(index & 15)];
}

std::uint8_t xterm_240_index(vga::Rgb s) {
    auto level = [](std::uint8_t v) { return v == 0 ? 0 : (v - 55) / 40; };
    if (s.r == s.g && s.g == s.b && (s.r - 8) % 10 == 0 && s.r >= 8 && s.r <= 238) {
        return static_cast<std::uint8_t>(232 + (s.r - 8) / 10);
    }
    return static_cast<std::uint8_t>(16 + 36 * level(s.r) + 6 * level(s.g) + level(s.b));
}

std::uint32_t colour_key(TerminalColours depth, vga::Rgb c) {
    switch (depth) {
        case TerminalColours::automatic:
        case TerminalColours::truecolor:
            return std::uint32_t{c.r} << 16 | std::uint32_t{c.g} << 8 | c.b;
        case TerminalColours::indexed_256:
            return xterm_240_index(nearest_xterm_240(c));
        case TerminalColours::indexed_16:
            return nearest_standard(c, 16);
        case TerminalColours::indexed_8:
            return nearest_standard(c, 8);
        case TerminalColours::none:
            return luma(c) >= visible_luma ? 1 : 0;
    }
    return 0;
}

char* put_sgr(char* p, TerminalColours depth, bool foreground, std::uint32_t key) {
    switch (depth) {
        case TerminalColours::automatic:
        case TerminalColours::truecolor:
            p = foreground ? put_text(p, "38;2;") : put_text(p, "48;2;");
            p = put_decimal(p, key >> 16 & 0xFF);
            *p++ = ';';
            p = put_decimal(p, key >> 8 & 0xFF);
            *p++ = ';';
            return put_decimal(p, key & 0xFF);
        case TerminalColours::indexed_256:
            p = foreground ? put_text(p, "38;5;") : put_text(p, "48;5;");
            return put_decimal(p, key);
        case TerminalColours::indexed_16:
        case TerminalColours::indexed_8:
            // The bright eight through the aixterm codes (90-97, 100-107),
            // which the Linux console and every xterm descendant take.
            return put_decimal(p, (foreground ? 30 : 40) + (key < 8 ? key : 60 + key - 8));
        case TerminalColours::none:
            return p;
    }
    return p;
}

void append_sgr(std::string* out, TerminalColours depth, bool foreground, std::uint32_t key) {
    char codes[max_sgr_bytes + 3];
    out->append(codes, put_sgr(codes, depth, foreground, key));
}

}  // namespace host
