// Reducing a frame to the terminal's half cells before chafa draws it.
#include "host/terminal/half_cells.hpp"

#include <algorithm>
#include <array>
#include <cstdlib>

namespace host {

// Averages each half cell's pixels twice, once plainly and once weighted by luma, and stores the
// midpoint of the two means. One white pixel among 15 black ones gives a plain mean of 255 / 16 =
// 15 and a weighted mean of 255, so the half cell becomes (15 + 255 + 1) / 2 = 135.
void pool_half_cells(const vga::Frame& frame, int cols, int rows, std::vector<std::uint8_t>* rgba) {
    const int out_w = cols;
    const int out_h = rows * 2;
    rgba->assign(static_cast<std::size_t>(out_w) * out_h * 4, 0);
    if (frame.width <= 0 || frame.height <= 0 || out_w <= 0 || out_h <= 0) {
        return;
    }
    // Luma (BT.601 weights, 0-255) of each palette colour.
    std::array<std::uint32_t, 256> luma{};
    for (std::size_t i = 0; i < luma.size(); ++i) {
        const vga::Rgb& c = frame.palette[i];
        luma[i] = (299u * c.r + 587u * c.g + 114u * c.b) / 1000u;
    }
    for (int oy = 0; oy < out_h; ++oy) {
        // Each half cell takes the pixels whose top-left corner falls in it,
        // and at least one.
        const int y0 = oy * frame.height / out_h;
        // The max matters when the grid is finer than the frame: with 2 frame rows over 4 output
        // rows, oy 0 computes an end of 0, which is raised to 1, so a row is reused instead of
        // leaving the half cell empty.
        const int y1 = std::max(y0 + 1, (oy + 1) * frame.height / out_h);
        for (int ox = 0; ox < out_w; ++ox) {
            const int x0 = ox * frame.width / out_w;
            const int x1 = std::max(x0 + 1, (ox + 1) * frame.width / out_w);
            std::array<std::uint64_t, 3> sum{}, weighted{};
            std::uint64_t weight = 0, count = 0;
            for (int y = y0; y < y1 && y < frame.height; ++y) {
                // A frame whose DAC changed part-way: this row's colours.
                const bool own = !frame.one_palette();
                const std::array<vga::Rgb, 256>& palette =
                    own ? frame.row_palette(y) : frame.palette;
                for (int x = x0; x < x1 && x < frame.width; ++x) {
                    const std::uint8_t index = frame.at(x, y);
                    const vga::Rgb& c = palette[index];
                    // The luma table is built from frame.palette alone, so with per-row palettes
                    // the weight has to come from c itself.
                    const std::uint32_t l =
                        own ? (299u * c.r + 587u * c.g + 114u * c.b) / 1000u : luma[index];
                    sum[0] += c.r;
                    sum[1] += c.g;
                    sum[2] += c.b;
                    weighted[0] += std::uint64_t{l} * c.r;
                    weighted[1] += std::uint64_t{l} * c.g;
                    weighted[2] += std::uint64_t{l} * c.b;
                    weight += l;
                    ++count;
                }
            }
            std::uint8_t* out = rgba->data() + (static_cast<std::size_t>(oy) * out_w + ox) * 4;
            for (int ch = 0; ch < 3; ++ch) {
                const std::uint64_t mean = count ? sum[ch] / count : 0;
                // The weight can be zero even when a colour is not pure black: {0, 0, 8} has luma
                // 912 / 1000 = 0. The plain mean then stands in, which avoids a division by zero.
                const std::uint64_t bright = weight ? weighted[ch] / weight : mean;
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
