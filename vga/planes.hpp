// Video memory: four planes of 64 KiB behind the CPU's 64 KiB window.
#pragma once

#include <array>
#include <cstdint>

#include "vga/registers.hpp"
#include "vga/sequencer.hpp"

namespace vga {

class Planes {
public:
    // A CPU byte store at window offset n, as the sequencer routes it.
    // Planar (SR04 bit 2 set, bit 3 clear): offset n of every plane whose
    // map-mask bit is set.
    // Chain-4 (SR04 bit 3): plane n & 3 only, at offset n & ~3 (the IBM VGA
    // keeps the address bits and uses bits 0-1 to pick the plane, so each
    // plane fills every fourth byte), still gated by the map mask.
    // Odd/even (SR04 bit 2 clear): bit 0 picks planes 0 and 2 (even) or 1
    // and 3 (odd), at offset n & ~1, so a text cell's character (even byte)
    // and attribute (odd byte) sit at the same offset of planes 0 and 1,
    // where the CRTC's word-mode fetch finds them; gated by the map mask.
    void cpu_write(std::uint32_t offset, std::uint8_t value, std::uint8_t map_mask,
                   Routing routing) {
        if (offset >= aperture_bytes) {
            ++dropped_writes_;
            return;
        }
        switch (routing) {
            case Routing::chain4: {
                const unsigned plane = offset & 3;
                if (map_mask & (1u << plane)) {
                    planes_[plane][offset & ~3u] = value;
                }
                return;
            }
            case Routing::odd_even:
                for (unsigned plane = offset & 1; plane < 4; plane += 2) {
                    if (map_mask & (1u << plane)) {
                        planes_[plane][offset & ~1u] = value;
                    }
                }
                return;
            case Routing::planar:
                for (unsigned plane = 0; plane < 4; ++plane) {
                    if (map_mask & (1u << plane)) {
                        planes_[plane][offset] = value;
                    }
                }
                return;
        }
    }

    std::uint8_t at(unsigned plane, std::uint32_t offset) const {
        return planes_[plane & 3][offset & (plane_bytes - 1)];
    }
    const std::uint8_t* plane(unsigned p) const { return planes_[p & 3].data(); }

    // Stores that fell outside the 64 KiB window and were dropped.
    std::uint64_t dropped_writes() const { return dropped_writes_; }
    void count_dropped(std::uint64_t n) { dropped_writes_ += n; }

private:
    std::array<std::array<std::uint8_t, plane_bytes>, 4> planes_{};
    std::uint64_t dropped_writes_ = 0;
};

}  // namespace vga
