// Video memory: four planes of 64 KiB behind the CPU's 64 KiB window.
#pragma once

#include <array>
#include <cstdint>

#include "vga/graphics_controller.hpp"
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
                // One step for each plane the mask opens (one, in a Mode X
                // pixel store).
                for (unsigned m = map_mask & 0x0Fu; m != 0; m &= m - 1) {
                    planes_[__builtin_ctz(m)][offset] = value;
                }
                return;
        }
    }

    // A planar store to the one plane the map mask opens, at an offset
    // inside the window.
    void store_one(unsigned plane, std::uint32_t offset, std::uint8_t value) {
        planes_[plane & 3][offset & (plane_bytes - 1)] = value;
    }

    // Where a CPU byte at window offset n (under 64 KiB) goes, by the same
    // rules: the plane offset, and the planes the routing leaves open (still
    // to be gated by the map mask).
    struct Target {
        std::uint32_t offset;
        std::uint8_t planes;
    };
    static Target target(std::uint32_t offset, Routing routing) {
        switch (routing) {
            case Routing::chain4:
                return {offset & ~3u, static_cast<std::uint8_t>(1u << (offset & 3))};
            case Routing::odd_even:
                return {offset & ~1u, static_cast<std::uint8_t>((offset & 1) ? 0x0A : 0x05)};
            case Routing::planar:
                break;
        }
        return {offset, 0x0F};
    }

    // The four bytes at a plane offset, as the latches take them.
    PlaneBytes bytes_at(std::uint32_t offset) const {
        offset &= plane_bytes - 1;
        return PlaneBytes{planes_[0][offset]} | PlaneBytes{planes_[1][offset]} << 8 |
               PlaneBytes{planes_[2][offset]} << 16 | PlaneBytes{planes_[3][offset]} << 24;
    }
    // Plane p's byte of `bytes` into plane p at the offset, for each plane
    // whose bit is set in `planes`.
    void store(std::uint32_t offset, PlaneBytes bytes, std::uint8_t planes) {
        offset &= plane_bytes - 1;
        for (unsigned p = 0; p < 4; ++p) {
            if (planes & (1u << p)) {
                planes_[p][offset] = plane_byte(bytes, p);
            }
        }
    }

    std::uint8_t at(unsigned plane, std::uint32_t offset) const {
        return planes_[plane & 3][offset & (plane_bytes - 1)];
    }
    const std::uint8_t* plane(unsigned p) const { return planes_[p & 3].data(); }
    // A copy put back to an earlier moment (an inspector's look-back): plane
    // p's bytes as they were then. Never the machine's own adapter.
    std::uint8_t* plane_to_restore(unsigned p) { return planes_[p & 3].data(); }

    // Stores that fell outside the 64 KiB window and were dropped.
    std::uint64_t dropped_writes() const { return dropped_writes_; }
    void count_dropped(std::uint64_t n) { dropped_writes_ += n; }

private:
    std::array<std::array<std::uint8_t, plane_bytes>, 4> planes_{};
    std::uint64_t dropped_writes_ = 0;
};

}  // namespace vga
