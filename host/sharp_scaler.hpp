// Our own enlargement of an indexed picture into 32-bit window pixels, for
// when there is no GPU to do it. Every source pixel becomes a block of whole
// window pixels; where the window size is not a whole multiple of the picture,
// only the one row or column that straddles two source pixels is a blend of
// them, weighted by how much of it each covers. So the picture is as sharp as
// nearest-neighbour at any size, without its uneven pixel widths.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <vector>

#include "host/picture_fit.hpp"
#include "vga/frame.hpp"

namespace host {

class SharpScaler {
public:
    // Source of src_w x src_h pixels shown as dst_w x dst_h window pixels.
    // Smaller than the source, each window pixel takes its nearest source pixel.
    void configure(int src_w, int src_h, int dst_w, int dst_h);

    // The window pixels that depend on the source pixels in source_rect.
    Rect affected(const Rect& source_rect) const;

    // Draws the window pixels that depend on source_rect (clipped to the
    // picture) from indices (src_w x src_h, row by row) through colours (256
    // pixels in the window's format, 8 bits a channel) into dst, whose first
    // pixel is the picture's top left and whose rows are dst_pitch_px apart.
    // Returns the rectangle drawn, relative to dst.
    Rect draw(const std::uint8_t* indices, const std::uint32_t* colours, const Rect& source_rect,
              std::uint32_t* dst, int dst_pitch_px);
    // The same for a frame (configured for its size) and each of
    // source_rects, each band of rows through the palette those rows were
    // shown in, turned into window pixels once; `pixel` turns a colour into
    // a window pixel. Returns the rectangle drawn for each source rectangle,
    // in their order (empty for one off the picture).
    std::vector<Rect> draw_frame(const vga::Frame& frame, const std::vector<Rect>& source_rects,
                                 const std::function<std::uint32_t(const vga::Rgb&)>& pixel,
                                 std::uint32_t* dst, int dst_pitch_px);

    // Along one axis of src pixels shown as dst, the source pixel each output pixel takes
    // whole: the one under its centre. Enlarged, every source pixel is a block of whole output
    // pixels, blocks differing by one at most (200 rows to 960 lines: blocks of 4 or 5), and no
    // pixel is a blend; reduced, each output pixel is its nearest source pixel, as in draw().
    static std::vector<int> whole_blocks(int src, int dst);

    int src_w() const { return src_w_; }
    int src_h() const { return src_h_; }
    int dst_w() const { return dst_w_; }
    int dst_h() const { return dst_h_; }

private:
    // A window pixel along one axis: weight_first/256 of source pixel first,
    // the rest of first + 1. full_weight: first alone.
    struct Tap {
        int first = 0;
        std::uint32_t weight_first = full_weight;
    };
    static constexpr std::uint32_t full_weight = 256;
    static std::vector<Tap> taps(int src, int dst);
    void line(const std::uint8_t* source_row, const std::uint32_t* colours, int x0, int x1,
              std::uint32_t* out) const;

    int src_w_ = 0, src_h_ = 0, dst_w_ = 0, dst_h_ = 0;
    // dst_w_ / src_w_ when the window is a whole multiple across (1280 of 320: 4), else 0:
    // then line() looks each source colour up once and stores it that many times.
    int whole_across_ = 0;
    std::vector<Tap> columns_, rows_;
    std::vector<std::uint32_t> upper_, lower_;  // a blended row's two source lines
    std::array<std::uint32_t, 256> colours_{};  // draw_frame's palette in window pixels
};

// out[x] = blend_pixels(a[x], b[x], weight_a) for x in [0, count), four pixels at a time.
void blend_rows(const std::uint32_t* a, const std::uint32_t* b, std::uint32_t weight_a,
                std::uint32_t* out, int count);

// Mixes two pixels of 8-bit channels: weight_a/256 of a, the rest of b.
inline std::uint32_t blend_pixels(std::uint32_t a, std::uint32_t b, std::uint32_t weight_a) {
    const std::uint32_t weight_b = 256 - weight_a;
    const std::uint32_t even =
        (((a & 0x00FF00FFu) * weight_a + (b & 0x00FF00FFu) * weight_b) >> 8) & 0x00FF00FFu;
    const std::uint32_t odd =
        (((a >> 8) & 0x00FF00FFu) * weight_a + ((b >> 8) & 0x00FF00FFu) * weight_b) & 0xFF00FF00u;
    return even | odd;
}

}  // namespace host
