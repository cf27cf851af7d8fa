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
    return scaler_.draw_frame(painted_, changed, canvas_pixel, canvas_.data(), width_);
}

}  // namespace host
