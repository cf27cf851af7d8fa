// Placing a 4:3 picture on a window or a terminal.
#include "host/picture_fit.hpp"

#include <algorithm>
#include <cstdint>

namespace host {

Rect fit_picture(int area_w, int area_h, int unit_w, int unit_h, int shape_w, int shape_h) {
    if (area_w <= 0 || area_h <= 0 || unit_w <= 0 || unit_h <= 0) {
        return {};
    }
    // In square measure the area is area_w*unit_w by area_h*unit_h. A picture
    // h units tall is h*unit_h*shape_w/shape_h square wide, which is that over
    // unit_w units. Try the full height first; if too wide, use the full width.
    const std::int64_t height_to_width_num = std::int64_t{unit_h} * shape_w;
    const std::int64_t height_to_width_den = std::int64_t{unit_w} * shape_h;
    std::int64_t h = area_h;
    std::int64_t w = (h * height_to_width_num + height_to_width_den / 2) / height_to_width_den;
    if (w > area_w) {
        w = area_w;
        h = (w * height_to_width_den + height_to_width_num / 2) / height_to_width_num;
        h = std::min<std::int64_t>(h, area_h);
    }
    if (w <= 0 || h <= 0) {
        return {};
    }
    const int wi = static_cast<int>(w);
    const int hi = static_cast<int>(h);
    return {(area_w - wi) / 2, (area_h - hi) / 2, wi, hi};
}

Prescale sharp_prescale(int src_w, int src_h, int shown_w, int shown_h) {
    if (src_w <= 0 || src_h <= 0) {
        return {};
    }
    const int x = std::max(1, (shown_w + src_w - 1) / src_w);
    const int y = std::max(1, (shown_h + src_h - 1) / src_h);
    return {x, y};
}

Size initial_window_size(int desktop_w, int desktop_h) {
    constexpr int base_w = 320, base_h = 240;
    if (desktop_w <= 0 || desktop_h <= 0) {  // size unknown
        return {2 * base_w, 2 * base_h};
    }
    const int room_w = desktop_w * 9 / 10;
    const int room_h = desktop_h * 9 / 10;
    const int factor = std::min(room_w / base_w, room_h / base_h);
    if (factor >= 2) {
        return {base_w * factor, base_h * factor};
    }
    if (desktop_w >= 2 * base_w && desktop_h >= 2 * base_h) {
        return {2 * base_w, 2 * base_h};
    }
    const Rect r = fit_picture(desktop_w, desktop_h, 1, 1);
    return {std::max(r.width, 1), std::max(r.height, 1)};
}

}  // namespace host
