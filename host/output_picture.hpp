// The picture the outputs write (recordings, frames, screenshots, the screenshot key): the
// frame as the adapter made it, or at an output scale of N the 4:3 picture at N times 320x240,
// every VGA pixel a block of whole output pixels (the sharp scaler's blocks, never a blend).
// Blocks only repeat pixels, so the scaled picture keeps the frame's indices and palettes: it
// stays indexed, and a GIF or an indexed PNG takes it as it takes a raw frame.
#pragma once

#include <vector>

#include "vga/frame.hpp"

namespace host {

// --output-scale: raw, or 1 to max_output_scale times 320x240.
inline constexpr int raw_output_scale = 0;
inline constexpr int max_output_scale = 8;

class OutputPicture {
public:
    explicit OutputPicture(int scale = raw_output_scale) : scale_(scale) {}

    int scale() const { return scale_; }
    bool raw() const { return scale_ == raw_output_scale; }

    // The picture the outputs write for frame: frame itself when raw; else the scaled picture,
    // held here until the next call. Its pixels are square (aspect 1:1); the rest (palettes,
    // number, time, rate) is the frame's, a palette change's first row moved to the first line
    // of that row's block.
    const vga::Frame& of(const vga::Frame& frame);

private:
    int scale_;
    int src_w_ = -1, src_h_ = -1;
    std::vector<int> columns_, rows_;  // the source column and row of each output pixel
    vga::Frame scaled_;
};

}  // namespace host
