// What changed between two pictures, so a host redraws only that.
#pragma once

#include "host/picture_fit.hpp"
#include "vga/frame.hpp"

namespace host {

// The smallest rectangle of pixels that holds every pixel whose index or
// colour differs between before and after. The whole picture when their size,
// shape or palette differ; empty when nothing does.
Rect changed_pixels(const vga::Frame& before, const vga::Frame& after);

}  // namespace host
