// Mode 03h's register values and palette, as the video BIOS sets them.
#include "vga/mode_03h.hpp"

namespace vga::mode_03h {

std::array<Rgb, 64> palette() {
    std::array<Rgb, 64> p{};
    for (unsigned i = 0; i < p.size(); ++i) {
        auto gun = [i](unsigned two_thirds_bit, unsigned one_third_bit) {
            return static_cast<std::uint8_t>(((i >> two_thirds_bit) & 1) * 0x2A +
                                             ((i >> one_third_bit) & 1) * 0x15);
        };
        p[i] = Rgb{gun(2, 5), gun(1, 4), gun(0, 3)};
    }
    return p;
}

}  // namespace vga::mode_03h
