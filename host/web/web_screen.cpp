// Painting the page's screen with the software scaler.
#include "host/web/web_screen.hpp"

#include <algorithm>
#include <cstring>

#include "host/picture_change.hpp"

namespace host {

namespace {

// A canvas pixel as ImageData lays it out in memory: R, G, B, A bytes, so a
// little-endian word of A B G R. The scaler blends channel by channel, so the
// order is its caller's choice.
std::uint32_t canvas_pixel(const vga::Rgb& c) {
    return 0xFF000000u | static_cast<std::uint32_t>(c.b) << 16 |
           static_cast<std::uint32_t>(c.g) << 8 | c.r;
}

}  // namespace

void WebScreen::take(const vga::Frame& frame) {
    newest_ = frame;  // a vector copied over another reuses its memory
}

Rect WebScreen::paint(int width, int height) {
    if (newest_.width <= 0 || width <= 0 || height <= 0) {
        return {};
    }
    const bool everything = !painted_any_ || width != width_ || height != height_ ||
                            newest_.width != painted_.width || newest_.height != painted_.height;
    if (everything) {
        width_ = width;
        height_ = height;
        canvas_.assign(static_cast<std::size_t>(width) * height, 0xFF000000u);
        scaler_.configure(newest_.width, newest_.height, width, height);
    }
    const Rect changed =
        everything ? Rect{0, 0, newest_.width, newest_.height} : changed_pixels(painted_, newest_);
    painted_ = newest_;
    painted_any_ = true;
    if (changed.width <= 0 || changed.height <= 0) {
        return {};
    }
    const auto map_colours = [this](const std::array<vga::Rgb, 256>& palette) {
        std::transform(palette.begin(), palette.end(), colours_.begin(), canvas_pixel);
    };
    // Band by band, each through the palette its rows were shown in.
    Rect drawn{};
    bool any = false;
    for (std::size_t k = 0; k <= painted_.palette_changes.size(); ++k) {
        const int first = k == 0 ? 0 : painted_.palette_changes[k - 1].first_row;
        const int end = k < painted_.palette_changes.size() ? painted_.palette_changes[k].first_row
                                                            : painted_.height;
        const int y0 = std::max(first, changed.y);
        const int y1 = std::min(end, changed.y + changed.height);
        if (y0 >= y1) {
            continue;
        }
        map_colours(k == 0 ? painted_.palette : painted_.palette_changes[k - 1].palette);
        const Rect band =
            scaler_.draw(painted_.pixels.data(), colours_.data(),
                         Rect{changed.x, y0, changed.width, y1 - y0}, canvas_.data(), width_);
        if (!any) {
            drawn = band;
            any = true;
        } else {
            const int right = std::max(drawn.x + drawn.width, band.x + band.width);
            const int bottom = std::max(drawn.y + drawn.height, band.y + band.height);
            drawn.x = std::min(drawn.x, band.x);
            drawn.y = std::min(drawn.y, band.y);
            drawn.width = right - drawn.x;
            drawn.height = bottom - drawn.y;
        }
    }
    return drawn;
}

}  // namespace host
