// warpfield's grey palette: a star's brightness from its depth.
#include <cstdint>

#include "display/display.hpp"
#include "warpfield/warpfield.hpp"

void load_grey_ramp() {
    std::uint8_t grey_ramp[765];
    for (int k = 0; k < 255; ++k) {
        const auto level = static_cast<std::uint8_t>(k >> 2);  // 0..63: four colours a step
        grey_ramp[3 * k] = level;
        grey_ramp[3 * k + 1] = level;
        grey_ramp[3 * k + 2] = level;
    }
    console_print("here");
    load_palette(grey_ramp, 0, 255, 0);
    // The figure after "here" was never given a value; it is 0.
    const std::uint16_t reported = 0;
    console_print("%u", static_cast<unsigned>(reported));
}
