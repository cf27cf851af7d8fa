// Finding the smallest rectangles that changed between two pictures.
#include "host/picture_change.hpp"

#include <algorithm>
#include <cstring>

namespace host {
namespace {

// Whether the pictures differ as wholes: another size, shape or palette.
bool differ_as_wholes(const vga::Frame& before, const vga::Frame& after) {
    return before.width != after.width || before.height != after.height ||
           before.aspect_x != after.aspect_x || before.aspect_y != after.aspect_y ||
           before.palette != after.palette || before.palette_changes != after.palette_changes ||
           before.pixels.size() != after.pixels.size();
}

// The smallest rectangle holding the changed pixels of rows [y0, y1).
Rect changed_in_rows(const vga::Frame& before, const vga::Frame& after, int y0, int y1) {
    const auto w = static_cast<std::size_t>(after.width);
    int top = -1, bottom = -1;
    int left = after.width, right = -1;
    for (int y = y0; y < y1; ++y) {
        const std::uint8_t* a = before.pixels.data() + y * w;
        const std::uint8_t* b = after.pixels.data() + y * w;
        if (std::memcmp(a, b, w) == 0) {
            continue;
        }
        if (top < 0) {
            top = y;
        }
        bottom = y;
        // Only the columns not already inside the rectangle need looking at.
        int x = 0;
        while (x < left && a[x] == b[x]) {
            ++x;
        }
        left = std::min(left, x);
        int r = after.width - 1;
        while (r > right && a[r] == b[r]) {
            --r;
        }
        right = std::max(right, r);
    }
    if (top < 0) {
        return {};
    }
    return {left, top, right - left + 1, bottom - top + 1};
}

}  // namespace

Rect changed_pixels(const vga::Frame& before, const vga::Frame& after) {
    if (differ_as_wholes(before, after)) {
        return {0, 0, after.width, after.height};
    }
    return changed_in_rows(before, after, 0, after.height);
}

std::vector<Rect> changed_bands(const vga::Frame& before, const vga::Frame& after, int band_rows) {
    if (differ_as_wholes(before, after)) {
        return {Rect{0, 0, after.width, after.height}};
    }
    std::vector<Rect> bands;
    const int step = std::max(band_rows, 1);
    for (int y = 0; y < after.height; y += step) {
        const Rect r = changed_in_rows(before, after, y, std::min(y + step, after.height));
        if (r.width <= 0 || r.height <= 0) {
            continue;
        }
        if (!bands.empty() && bands.back().y + bands.back().height == r.y) {
            // Touching the band above: one rectangle for both, unless that
            // would take in more than a quarter of unchanged pixels more.
            Rect& above = bands.back();
            const int left = std::min(above.x, r.x);
            const int right = std::max(above.x + above.width, r.x + r.width);
            const std::int64_t joined = std::int64_t{right - left} * (above.height + r.height);
            const std::int64_t apart =
                std::int64_t{above.width} * above.height + std::int64_t{r.width} * r.height;
            if (4 * (joined - apart) <= joined) {
                above = {left, above.y, right - left, above.height + r.height};
                continue;
            }
        }
        bands.push_back(r);
    }
    return bands;
}

}  // namespace host
