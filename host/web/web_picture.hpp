// A frame as the page's canvas takes it: 8-bit red, green, blue and opaque
// alpha for every pixel, each row through the DAC colours it was shown in.
#pragma once

#include <cstdint>
#include <vector>

#include "vga/frame.hpp"

namespace host {

void frame_rgba(const vga::Frame& frame, std::vector<std::uint8_t>* rgba);

}  // namespace host
