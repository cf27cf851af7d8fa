// The overlay's boxes, laid out and drawn in the VGA font.
#include "host/screen_overlay.hpp"

#include <algorithm>

#include "host/word_wrap.hpp"
#include "vga/font.hpp"

namespace host {
namespace {

// Turns an overlay's message and help into boxes of finished pixels, each with its place in the
// window. The layout picks a whole scale from the area, converts the area into columns and rows of
// text at that scale, wraps the texts to those columns and paints each box unscaled. The message
// goes first, because its top edge and the rows it uses limit the help above it. Nothing is kept
// between calls.
constexpr int glyph_w = 8, glyph_h = 16;
constexpr int padding_x = 8, padding_y = 4;  // box pixels around the text
constexpr int margin = 8;                    // box pixels between a box and the picture's edge

// The VGA's own colours: bright white on blue, headings yellow.
constexpr std::uint32_t box_colour = 0x0000AA;
constexpr std::uint32_t border_colour = 0x5555FF;
constexpr std::uint32_t text_colour = 0xFFFFFF;
constexpr std::uint32_t heading_colour = 0xFFFF55;

// One row of text in a single colour; only headings need to name theirs.
struct Line {
    std::string text;
    std::uint32_t colour = text_colour;
};

// Words filled into lines of at most `columns`; a word longer than a line
// is cut into pieces that fit.
std::vector<std::string> wrap(const std::string& text, int columns) {
    // At least 1, or the cutting loop below would never advance.
    const std::size_t width = static_cast<std::size_t>(std::max(columns, 1));
    std::vector<std::string> lines;
    for (std::string& line : word_wrap(text, width)) {
        // A 25-character line at width 10 becomes pieces of 10, 10 and 5.
        for (std::size_t at = 0; at < line.size(); at += width) {
            lines.push_back(line.substr(at, width));
        }
    }
    return lines;
}

// Columns of text that fit across the area at this scale, inside a box.
int columns_across(const Rect& area, int scale) {
    // An area 640 wide at scale 1 gives (640 - 16 - 16) / 8 = 76 columns, and so does 1280 at
    // scale 2. A tiny area gives zero or less, which the layout checks for.
    return (area.width / scale - 2 * margin - 2 * padding_x) / glyph_w;
}

// Lines that fit down the area at this scale, inside a box.
int rows_down(const Rect& area, int scale) {
    return (area.height / scale - 2 * margin - 2 * padding_y) / glyph_h;
}

// Sizes the box by its longest line and its number of lines. The scale is only recorded: the
// pixels stay one per font pixel.
OverlayBox draw_box(const std::vector<Line>& lines, int scale) {
    std::size_t longest = 0;
    for (const Line& line : lines) {
        longest = std::max(longest, line.text.size());
    }
    OverlayBox box;
    box.scale = scale;
    box.width = static_cast<int>(longest) * glyph_w + 2 * padding_x;
    box.height = static_cast<int>(lines.size()) * glyph_h + 2 * padding_y;
    // Filled with the background first, so the glyph loop paints set bits only.
    box.pixels.assign(static_cast<std::size_t>(box.width) * box.height, box_colour);
    for (int x = 0; x < box.width; ++x) {
        box.pixels[x] = border_colour;
        box.pixels[static_cast<std::size_t>(box.height - 1) * box.width + x] = border_colour;
    }
    for (int y = 0; y < box.height; ++y) {
        box.pixels[static_cast<std::size_t>(y) * box.width] = border_colour;
        box.pixels[static_cast<std::size_t>(y) * box.width + box.width - 1] = border_colour;
    }
    for (std::size_t row = 0; row < lines.size(); ++row) {
        const std::string& text = lines[row].text;
        for (std::size_t column = 0; column < text.size(); ++column) {
            // The cast keeps characters above 127 from becoming a negative index where char is
            // signed.
            const vga::font::Glyph& glyph =
                vga::font::glyphs_8x16[static_cast<std::uint8_t>(text[column])];
            const int left = padding_x + static_cast<int>(column) * glyph_w;
            const int top = padding_y + static_cast<int>(row) * glyph_h;
            for (int gy = 0; gy < glyph_h; ++gy) {
                for (int gx = 0; gx < glyph_w; ++gx) {
                    // The top bit of a glyph's row is its leftmost pixel.
                    if (glyph[gy] & (0x80 >> gx)) {
                        box.pixels[static_cast<std::size_t>(top + gy) * box.width + left + gx] =
                            lines[row].colour;
                    }
                }
            }
        }
    }
    return box;
}

}  // namespace

int overlay_scale(const Rect& area) {
    // The tighter direction decides: 1280x800 gives min(2, 1) = 1. Never 0, since the layout
    // divides by it.
    return std::max(1, std::min(area.width / 640, area.height / 480));
}

std::vector<std::string> key_table_lines(const std::vector<KeyLine>& keys, int columns) {
    // The keys' column takes at most a third of the width; a longer key has
    // a line of its own.
    const auto most = static_cast<std::size_t>(std::max(columns / 3, 1));
    std::size_t key_width = 0;
    for (const KeyLine& key : keys) {
        // Keys over the limit don't widen the column for the others.
        if (key.keys.size() <= most) {
            key_width = std::max(key_width, key.keys.size());
        }
    }
    const int text_columns = std::max(columns - static_cast<int>(key_width) - 2, 8);
    std::vector<std::string> lines;
    for (const KeyLine& key : keys) {
        const std::vector<std::string> words = wrap(key.does, text_columns);
        const std::string indent(key_width + 2, ' ');
        std::size_t first = 0;
        // An overlong key leaves first at 0, so all its words go on the indented lines below it.
        if (key.keys.size() > key_width) {
            lines.push_back(key.keys);
        } else if (!words.empty()) {
            // Padded to the column's width plus a gap of two, where the indented lines start too.
            lines.push_back(key.keys + std::string(key_width + 2 - key.keys.size(), ' ') +
                            words[0]);
            first = 1;
        }
        for (std::size_t i = first; i < words.size(); ++i) {
            lines.push_back(indent + words[i]);
        }
    }
    return lines;
}

std::vector<OverlayBox> lay_out_overlay(const Overlay& overlay, const Rect& area) {
    std::vector<OverlayBox> boxes;
    if (overlay.empty() || area.width <= 0 || area.height <= 0) {
        return boxes;
    }
    const int scale = overlay_scale(area);
    const int columns = columns_across(area, scale);
    int rows_left = rows_down(area, scale);
    if (columns < 1 || rows_left < 1) {
        return boxes;
    }
    int message_top = area.y + area.height;  // where the help must end
    if (!overlay.message.empty()) {
        std::vector<Line> lines;
        for (std::string& text : wrap(overlay.message, columns)) {
            // Lines beyond the rows that fit are dropped.
            if (static_cast<int>(lines.size()) < rows_left) {
                lines.push_back({std::move(text)});
            }
        }
        OverlayBox box = draw_box(lines, scale);
        box.where = {area.x + (area.width - box.width * scale) / 2,
                     area.y + area.height - (margin + box.height) * scale, box.width * scale,
                     box.height * scale};
        message_top = box.where.y;
        // The extra row leaves room for the gap between the boxes: 28 rows less a two-line message
        // leave 25 for the help.
        rows_left -= static_cast<int>(lines.size()) + 1;
        boxes.push_back(std::move(box));
    }
    if (!overlay.help.empty() && rows_left > 0) {
        std::vector<Line> lines;
        for (const HelpSection& section : overlay.help) {
            if (!lines.empty()) {
                lines.push_back({""});
            }
            for (std::string& text : wrap(section.heading, columns)) {
                lines.push_back({std::move(text), heading_colour});
            }
            for (std::string& text : key_table_lines(section.keys, columns)) {
                lines.push_back({std::move(text)});
            }
        }
        // Only ever shortens: the end of a long help is cut.
        lines.resize(std::min<std::size_t>(lines.size(), static_cast<std::size_t>(rows_left)));
        OverlayBox box = draw_box(lines, scale);
        const int w = box.width * scale, h = box.height * scale;
        // Centred, but raised where it would come within a margin of the message. In a 640x480
        // area at the origin, a one-line message starts at 448; 26 lines of help are 424 high, so
        // the centred 28 gives way to 448 - 8 - 424 = 16.
        const int y = std::min(area.y + (area.height - h) / 2, message_top - margin * scale - h);
        box.where = {area.x + (area.width - w) / 2, std::max(y, area.y), w, h};
        boxes.push_back(std::move(box));
    }
    return boxes;
}

}  // namespace host
