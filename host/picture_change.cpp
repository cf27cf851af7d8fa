// Finding the smallest rectangle that changed between two pictures.
#include "host/picture_change.hpp"

#include <algorithm>
#include <cstring>

namespace host {

// Scans the rows from the top and grows a bounding box around the differing palette indices.
// Differences in size, aspect or palette are settled first by returning the whole picture, so the
// scan can compare indices alone and both buffers share one row stride.
Rect changed_pixels(const vga::Frame& before, const vga::Frame& after) {
    const Rect whole{0, 0, after.width, after.height};
    if (before.width != after.width || before.height != after.height ||
        before.aspect_x != after.aspect_x || before.aspect_y != after.aspect_y ||
        before.palette != after.palette || before.palette_changes != after.palette_changes ||
        before.pixels.size() != after.pixels.size()) {
        return whole;
    }
    const auto w = static_cast<std::size_t>(after.width);
    int top = -1, bottom = -1;
    int left = after.width, right = -1;
    for (int y = 0; y < after.height; ++y) {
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
        // If row 3 differs only at column 5, left and right become 5; a later row differing at 2
        // and 9 widens them to 2 and 9.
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
    // Both edges are inclusive, hence the +1: columns 2 to 9 are 8 wide.
    return {left, top, right - left + 1, bottom - top + 1};
}

}  // namespace host
