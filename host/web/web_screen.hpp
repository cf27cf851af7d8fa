// The page's screen: each frame as canvas pixels at the frame's own size (the
// browser's compositor enlarges the canvas, each pixel a block of whole
// display pixels), converting only the rows that changed since the last one.
#pragma once

#include <cstdint>
#include <vector>

#include "host/picture_fit.hpp"
#include "vga/frame.hpp"

namespace host {

class WebScreen {
public:
    // Shows a frame: paints it into canvas(), width() x height() pixels row
    // by row as RGBA. Returns the rectangle that changed since the last
    // frame; empty when nothing did.
    Rect show(const vga::Frame& frame);

    bool has_frame() const { return shown_.width > 0; }
    const vga::Frame& shown() const { return shown_; }
    const std::uint8_t* canvas() const { return canvas_.data(); }
    int width() const { return shown_.width; }
    int height() const { return shown_.height; }

private:
    vga::Frame shown_;
    std::vector<std::uint8_t> canvas_;
};

}  // namespace host
