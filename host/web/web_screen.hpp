// The page's screen: the newest frame enlarged to the canvas's size by the
// window's own software scaler (host/sharp_scaler.hpp: every pixel a block
// of whole canvas pixels, only the row or column between two blocks a blend),
// redrawing only what changed since the last painting.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "host/picture_fit.hpp"
#include "host/sharp_scaler.hpp"
#include "vga/frame.hpp"

namespace host {

class WebScreen {
public:
    // A new frame to show; the last one given is painted.
    void take(const vga::Frame& frame);
    bool has_frame() const { return newest_.width > 0; }
    const vga::Frame& newest() const { return newest_; }

    // Paints the newest frame on a canvas of width x height pixels (4:3, the
    // page's job) into canvas(), row by row as RGBA. Returns the rectangle
    // that changed; empty when nothing did.
    Rect paint(int width, int height);
    const std::uint8_t* canvas() const {
        return reinterpret_cast<const std::uint8_t*>(canvas_.data());
    }

private:
    vga::Frame newest_;
    vga::Frame painted_;
    bool painted_any_ = false;
    int width_ = 0, height_ = 0;
    SharpScaler scaler_;
    std::vector<std::uint32_t> canvas_;
};

}  // namespace host
