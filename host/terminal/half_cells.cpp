// Reducing a frame to the terminal's half cells before chafa draws it.
#include "host/terminal/half_cells.hpp"

#include <algorithm>
#include <array>
#include <cstdlib>

namespace host {

namespace {

// The source pixels [first, end) that one half cell takes along an axis: those whose top-left
// corner falls in it, and at least one. Worked out once a picture, not once a cell.
struct Span {
    int first = 0;
    int end = 0;
};

void spans_of(int src, int out, std::vector<Span>* spans) {
    spans->resize(static_cast<std::size_t>(out));
    for (int o = 0; o < out; ++o) {
        const int first = static_cast<int>(std::int64_t{o} * src / out);
        const int end = std::max(first + 1, static_cast<int>(std::int64_t{o + 1} * src / out));
        (*spans)[static_cast<std::size_t>(o)] = {first, std::min(end, src)};
    }
}

// A palette colour as the pooling adds it up: its channels, its luma (BT.601 weights, 0-255),
// and the channels weighted by that luma.
struct Pooled {
    std::uint32_t r, g, b, luma, luma_r, luma_g, luma_b;
};
using PooledPalette = std::array<Pooled, 256>;

void pooled_palette(const std::array<vga::Rgb, 256>& palette, PooledPalette* out) {
    for (std::size_t i = 0; i < palette.size(); ++i) {
        const vga::Rgb& c = palette[i];
        const std::uint32_t l = (299u * c.r + 587u * c.g + 114u * c.b) / 1000u;
        (*out)[i] = {c.r, c.g, c.b, l, l * c.r, l * c.g, l * c.b};
    }
}

}  // namespace

// Sums fit 32 bits: a half cell takes a few pixels of a frame at most 720x480, each adding at
// most 255 * 255 to a weighted channel.
void pool_half_cells(const vga::Frame& frame, int cols, int rows, std::vector<std::uint8_t>* rgba) {
    const int out_w = cols;
    const int out_h = rows * 2;
    rgba->assign(static_cast<std::size_t>(std::max(out_w, 0)) * std::max(out_h, 0) * 4, 0);
    if (frame.width <= 0 || frame.height <= 0 || out_w <= 0 || out_h <= 0) {
        return;
    }
    thread_local std::vector<Span> columns, lines;
    thread_local std::vector<PooledPalette> palettes;
    spans_of(frame.width, out_w, &columns);
    spans_of(frame.height, out_h, &lines);
    // One table for the frame's palette and one for each change the DAC made part-way.
    palettes.resize(frame.palette_changes.size() + 1);
    pooled_palette(frame.palette, &palettes[0]);
    for (std::size_t k = 0; k < frame.palette_changes.size(); ++k) {
        pooled_palette(frame.palette_changes[k].palette, &palettes[k + 1]);
    }
    auto table_of_row = [&](int y) -> const PooledPalette& {
        std::size_t k = 0;
        while (k < frame.palette_changes.size() && frame.palette_changes[k].first_row <= y) {
            ++k;
        }
        return palettes[k];
    };
    std::uint8_t* out = rgba->data();
    for (int oy = 0; oy < out_h; ++oy) {
        const Span rows_taken = lines[static_cast<std::size_t>(oy)];
        for (int ox = 0; ox < out_w; ++ox, out += 4) {
            const Span cols_taken = columns[static_cast<std::size_t>(ox)];
            std::uint32_t sum_r = 0, sum_g = 0, sum_b = 0;
            std::uint32_t weighted_r = 0, weighted_g = 0, weighted_b = 0, weight = 0;
            for (int y = rows_taken.first; y < rows_taken.end; ++y) {
                // A frame whose DAC changed part-way: this row's colours.
                const PooledPalette& table = table_of_row(y);
                const std::uint8_t* row =
                    frame.pixels.data() + static_cast<std::size_t>(y) * frame.width;
                for (int x = cols_taken.first; x < cols_taken.end; ++x) {
                    const Pooled& c = table[row[x]];
                    sum_r += c.r;
                    sum_g += c.g;
                    sum_b += c.b;
                    weighted_r += c.luma_r;
                    weighted_g += c.luma_g;
                    weighted_b += c.luma_b;
                    weight += c.luma;
                }
            }
            const auto count = static_cast<std::uint32_t>((rows_taken.end - rows_taken.first) *
                                                          (cols_taken.end - cols_taken.first));
            const std::uint32_t sums[3] = {sum_r, sum_g, sum_b};
            const std::uint32_t weighted[3] = {weighted_r, weighted_g, weighted_b};
            for (int ch = 0; ch < 3; ++ch) {
                const std::uint32_t mean = sums[ch] / count;
                const std::uint32_t bright = weight ? weighted[ch] / weight : mean;
                out[ch] = static_cast<std::uint8_t>((mean + bright + 1) / 2);
            }
            out[3] = 0xFF;
        }
    }
}

namespace {

// xterm's colour cube levels and its grey ramp 8, 18, ... 238.
constexpr std::array<int, 6> cube_levels = {0, 95, 135, 175, 215, 255};
// Below this spread between the channels a colour counts as grey.
constexpr int neutral_spread = 24;

// Levels are compared strictly, so a tie keeps the earlier one: 115 lies 20 from both 95 and 135
// and becomes 95. count must be at least 1.
int nearest_of(int v, const int* levels, int count) {
    int best = levels[0];
    for (int i = 1; i < count; ++i) {
        if (std::abs(levels[i] - v) < std::abs(best - v)) {
            best = levels[i];
        }
    }
    return best;
}

}  // namespace

vga::Rgb nearest_xterm_240(vga::Rgb c) {
    const int lo = std::min({c.r, c.g, c.b});
    const int hi = std::max({c.r, c.g, c.b});
    if (hi - lo < neutral_spread) {
        // Greys: the ramp and the cube's own diagonal.
        std::array<int, 30> greys{};
        for (int i = 0; i < 24; ++i) {
            greys[i] = 8 + 10 * i;
        }
        // The cube's levels add 0 and 255, which the ramp lacks: a mean of 252 goes to 255 rather
        // than 238.
        std::copy(cube_levels.begin(), cube_levels.end(), greys.begin() + 24);
        const int mean = (c.r + c.g + c.b) / 3;
        const auto g = static_cast<std::uint8_t>(nearest_of(mean, greys.data(), 30));
        return {g, g, g};
    }
    auto level = [](std::uint8_t v) {
        return static_cast<std::uint8_t>(nearest_of(v, cube_levels.data(), 6));
    };
    // Each channel snaps alone: {100, 60, 20} becomes {95, 95, 0}.
    return {level(c.r), level(c.g), level(c.b)};
}

// Rewrites the pixels in place and leaves alpha as it was.
void snap_to_xterm_240(std::vector<std::uint8_t>* rgba) {
    for (std::size_t i = 0; i + 3 < rgba->size(); i += 4) {
        std::uint8_t* p = rgba->data() + i;
        const vga::Rgb snapped = nearest_xterm_240({p[0], p[1], p[2]});
        p[0] = snapped.r;
        p[1] = snapped.g;
        p[2] = snapped.b;
    }
}

}  // namespace host
