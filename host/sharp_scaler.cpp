// The sharp scaler: whole-number blocks, the seam pixels blended by coverage.
#include "host/sharp_scaler.hpp"

#include <algorithm>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace host {
namespace {

// count blocks of K window pixels, block i all colours[source[i]].
template <int K>
void store_blocks(const std::uint8_t* source, const std::uint32_t* colours, int count,
                  std::uint32_t* out) {
    for (int i = 0; i < count; ++i, out += K) {
        const std::uint32_t c = colours[source[i]];
        for (int j = 0; j < K; ++j) {
            out[j] = c;
        }
    }
}

void store_blocks(const std::uint8_t* source, const std::uint32_t* colours, int count, int k,
                  std::uint32_t* out) {
    switch (k) {
        case 1:
            return store_blocks<1>(source, colours, count, out);
        case 2:
            return store_blocks<2>(source, colours, count, out);
        case 3:
            return store_blocks<3>(source, colours, count, out);
        case 4:
            return store_blocks<4>(source, colours, count, out);
        case 5:
            return store_blocks<5>(source, colours, count, out);
        case 6:
            return store_blocks<6>(source, colours, count, out);
        default:
            for (int i = 0; i < count; ++i, out += k) {
                std::fill(out, out + k, colours[source[i]]);
            }
    }
}

}  // namespace

// Each channel's a * weight_a + b * (256 - weight_a) is at most 255 * 256, so it is exact in
// 16 bits: eight channels (two pixels) a multiply, the same bytes blend_pixels() gives.
void blend_rows(const std::uint32_t* a, const std::uint32_t* b, std::uint32_t weight_a,
                std::uint32_t* out, int count) {
    int x = 0;
#if defined(__SSE2__)
    const __m128i wa = _mm_set1_epi16(static_cast<short>(weight_a));
    const __m128i wb = _mm_set1_epi16(static_cast<short>(256 - weight_a));
    const __m128i zero = _mm_setzero_si128();
    for (; x + 4 <= count; x += 4) {
        const __m128i pa = _mm_loadu_si128(reinterpret_cast<const __m128i*>(a + x));
        const __m128i pb = _mm_loadu_si128(reinterpret_cast<const __m128i*>(b + x));
        const __m128i lo =
            _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(_mm_unpacklo_epi8(pa, zero), wa),
                                         _mm_mullo_epi16(_mm_unpacklo_epi8(pb, zero), wb)),
                           8);
        const __m128i hi =
            _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(_mm_unpackhi_epi8(pa, zero), wa),
                                         _mm_mullo_epi16(_mm_unpackhi_epi8(pb, zero), wb)),
                           8);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + x), _mm_packus_epi16(lo, hi));
    }
#endif
    for (; x < count; ++x) {
        out[x] = blend_pixels(a[x], b[x], weight_a);
    }
}

std::vector<int> SharpScaler::whole_blocks(int src, int dst) {
    std::vector<int> out(static_cast<std::size_t>(std::max(dst, 0)));
    const std::int64_t s = src, d = dst;
    for (std::int64_t x = 0; x < d; ++x) {
        out[static_cast<std::size_t>(x)] = static_cast<int>(((2 * x + 1) * s) / (2 * d));
    }
    return out;
}

// Along one axis, measured in units where a source pixel is dst long and a
// window pixel src long: source pixel i covers [i*dst, (i+1)*dst) and window
// pixel x covers [x*src, (x+1)*src), so all edges are whole numbers.
std::vector<SharpScaler::Tap> SharpScaler::taps(int src, int dst) {
    std::vector<Tap> out(static_cast<std::size_t>(std::max(dst, 0)));
    const std::int64_t s = src, d = dst;
    for (std::int64_t x = 0; x < d; ++x) {
        Tap& t = out[static_cast<std::size_t>(x)];
        if (d < s) {  // reduction: the source pixel under the window pixel's centre
            t.first = static_cast<int>(((2 * x + 1) * s) / (2 * d));
            continue;
        }
        const std::int64_t start = x * s;
        const std::int64_t first = start / d;
        const std::int64_t first_end = (first + 1) * d;
        t.first = static_cast<int>(first);
        if (first_end >= start + s || first + 1 >= s) {
            continue;  // inside one source pixel
        }
        const auto weight = static_cast<std::uint32_t>(((first_end - start) * 256 + s / 2) / s);
        if (weight == 0) {
            t.first = static_cast<int>(first + 1);
        } else if (weight < full_weight) {
            t.weight_first = weight;
        }
    }
    return out;
}

void SharpScaler::configure(int src_w, int src_h, int dst_w, int dst_h) {
    if (src_w == src_w_ && src_h == src_h_ && dst_w == dst_w_ && dst_h == dst_h_) {
        return;
    }
    src_w_ = std::max(src_w, 0);
    src_h_ = std::max(src_h, 0);
    dst_w_ = std::max(dst_w, 0);
    dst_h_ = std::max(dst_h, 0);
    columns_ = taps(src_w_, dst_w_);
    whole_across_ = src_w_ > 0 && dst_w_ >= src_w_ && dst_w_ % src_w_ == 0 ? dst_w_ / src_w_ : 0;
    rows_ = taps(src_h_, dst_h_);
    upper_.resize(static_cast<std::size_t>(dst_w_));
    lower_.resize(static_cast<std::size_t>(dst_w_));
}

Rect SharpScaler::affected(const Rect& r) const {
    const int x0 = std::clamp(r.x, 0, src_w_), x1 = std::clamp(r.x + r.width, 0, src_w_);
    const int y0 = std::clamp(r.y, 0, src_h_), y1 = std::clamp(r.y + r.height, 0, src_h_);
    if (x0 >= x1 || y0 >= y1 || dst_w_ == 0 || dst_h_ == 0) {
        return {};
    }
    // Window pixel x touches source [a, b) when x*src < b*dst and
    // (x+1)*src > a*dst; a reduction's nearest pixel lies in that range too.
    auto first = [](std::int64_t a, std::int64_t src, std::int64_t dst) {
        return static_cast<int>(a * dst / src);
    };
    auto end = [](std::int64_t b, std::int64_t src, std::int64_t dst) {
        return static_cast<int>((b * dst + src - 1) / src);
    };
    const int dx0 = first(x0, src_w_, dst_w_), dx1 = std::min(end(x1, src_w_, dst_w_), dst_w_);
    const int dy0 = first(y0, src_h_, dst_h_), dy1 = std::min(end(y1, src_h_, dst_h_), dst_h_);
    return {dx0, dy0, dx1 - dx0, dy1 - dy0};
}

void SharpScaler::line(const std::uint8_t* source_row, const std::uint32_t* colours, int x0, int x1,
                       std::uint32_t* out) const {
    if (const int k = whole_across_; k > 0) {
        // Whole blocks: a part block at either end of the range, whole ones between.
        int x = x0;
        for (; x < x1 && x % k != 0; ++x) {
            out[x] = colours[source_row[x / k]];
        }
        const int blocks = std::max(x1 / k - x / k, 0);
        store_blocks(source_row + x / k, colours, blocks, k, out + x);
        for (x += blocks * k; x < x1; ++x) {
            out[x] = colours[source_row[x / k]];
        }
        return;
    }
    for (int x = x0; x < x1; ++x) {
        const Tap& t = columns_[static_cast<std::size_t>(x)];
        const std::uint32_t a = colours[source_row[t.first]];
        out[x] = t.weight_first == full_weight
                     ? a
                     : blend_pixels(a, colours[source_row[t.first + 1]], t.weight_first);
    }
}

Rect SharpScaler::draw(const std::uint8_t* indices, const std::uint32_t* colours,
                       const Rect& source_rect, std::uint32_t* dst, int dst_pitch_px) {
    const Rect area = affected(source_rect);
    if (area.width <= 0 || area.height <= 0) {
        return {};
    }
    const int x0 = area.x, x1 = area.x + area.width;
    const std::size_t row_bytes = static_cast<std::size_t>(area.width) * sizeof(std::uint32_t);
    // Each source row is enlarged across once, and the window rows it makes
    // are copies of it or, at a seam, blends of it with its neighbour below.
    // A source row first met in a row that is its copy is enlarged straight
    // into that window row, which the next rows copy (the window's memory
    // written once a pixel); one first met at a seam goes into one of two
    // line buffers.
    int held[2] = {-1, -1};
    std::uint32_t* lines[2] = {upper_.data(), lower_.data()};
    std::uint32_t* const buffers[2] = {upper_.data(), lower_.data()};
    auto line_of = [&](int source_row, std::uint32_t* into) -> const std::uint32_t* {
        for (int i = 0; i < 2; ++i) {
            if (held[i] == source_row) {
                return lines[i];
            }
        }
        const int i = held[0] < held[1] ? 0 : 1;  // rows only go down: drop the upper one
        held[i] = source_row;
        lines[i] = into != nullptr ? into : buffers[i];
        line(indices + static_cast<std::ptrdiff_t>(source_row) * src_w_, colours, x0, x1, lines[i]);
        return lines[i];
    };
    for (int y = area.y; y < area.y + area.height; ++y) {
        const Tap& t = rows_[static_cast<std::size_t>(y)];
        std::uint32_t* out = dst + static_cast<std::ptrdiff_t>(y) * dst_pitch_px;
        if (t.weight_first == full_weight) {
            const std::uint32_t* upper = line_of(t.first, out);
            if (upper != out) {
                std::memcpy(out + x0, upper + x0, row_bytes);
            }
            continue;
        }
        const std::uint32_t* upper = line_of(t.first, nullptr);
        const std::uint32_t* lower = line_of(t.first + 1, nullptr);
        blend_rows(upper + x0, lower + x0, t.weight_first, out + x0, x1 - x0);
    }
    return area;
}

std::vector<Rect> SharpScaler::draw_frame(
    const vga::Frame& frame, const std::vector<Rect>& source_rects,
    const std::function<std::uint32_t(const vga::Rgb&)>& pixel, std::uint32_t* dst,
    int dst_pitch_px) {
    const std::vector<vga::PaletteChange>& changes = frame.palette_changes;
    std::vector<Rect> drawn(source_rects.size());
    for (std::size_t k = 0; k <= changes.size(); ++k) {
        const int first = k == 0 ? 0 : changes[k - 1].first_row;
        const int end = k < changes.size() ? changes[k].first_row : frame.height;
        bool converted = false;
        for (std::size_t i = 0; i < source_rects.size(); ++i) {
            const Rect& source_rect = source_rects[i];
            const int y0 = std::max(first, source_rect.y);
            const int y1 = std::min(end, source_rect.y + source_rect.height);
            if (y0 >= y1) {
                continue;
            }
            if (!converted) {  // this band's palette in window pixels, once
                const std::array<vga::Rgb, 256>& palette =
                    k == 0 ? frame.palette : changes[k - 1].palette;
                std::transform(palette.begin(), palette.end(), colours_.begin(), pixel);
                converted = true;
            }
            const Rect band =
                draw(frame.pixels.data(), colours_.data(),
                     Rect{source_rect.x, y0, source_rect.width, y1 - y0}, dst, dst_pitch_px);
            if (band.width <= 0 || band.height <= 0) {
                continue;
            }
            Rect& all = drawn[i];
            if (all.width <= 0) {
                all = band;
                continue;
            }
            const int right = std::max(all.x + all.width, band.x + band.width);
            const int bottom = std::max(all.y + all.height, band.y + band.height);
            all.x = std::min(all.x, band.x);
            all.y = std::min(all.y, band.y);
            all.width = right - all.x;
            all.height = bottom - all.y;
        }
    }
    return drawn;
}

}  // namespace host
