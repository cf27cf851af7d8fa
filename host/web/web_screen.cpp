// Painting the page's screen: the changed rows of each frame as RGBA.
#include "host/web/web_screen.hpp"

#include "host/picture_change.hpp"

namespace host {

Rect WebScreen::show(const vga::Frame& frame) {
    if (frame.width <= 0) {
        return {};
    }
    const bool everything = frame.width != shown_.width || frame.height != shown_.height;
    const Rect changed =
        everything ? Rect{0, 0, frame.width, frame.height} : changed_pixels(shown_, frame);
    if (changed.width <= 0 || changed.height <= 0) {
        return {};
    }
    shown_ = frame;  // a vector copied over another reuses its memory
    canvas_.resize(static_cast<std::size_t>(shown_.width) * shown_.height * 4);
    // Whole rows: a row is a few hundred pixels, and the page hands the
    // canvas only the rectangle that changed.
    for (int y = changed.y; y < changed.y + changed.height; ++y) {
        shown_.row_rgb(y, canvas_.data() + static_cast<std::size_t>(y) * shown_.width * 4, true);
    }
    return changed;
}

}  // namespace host
