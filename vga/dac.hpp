// The DAC (3C6h-3C9h): 256 colours of three 6-bit intensities. A write to
// 3C8h sets the write index; each third byte written to 3C9h completes a
// colour and moves the index on, wrapping after 255.
#pragma once

#include <array>
#include <cstdint>

#include "vga/frame.hpp"

namespace vga {

struct Dac {
    std::array<Rgb, 256> colours{};  // 6-bit values
    std::uint8_t pel_mask = 0xFF;
    std::uint8_t write_index = 0;
    std::uint8_t read_index = 0;
    int write_phase = 0;  // 0 red, 1 green, 2 blue
    int read_phase = 0;
    std::array<std::uint8_t, 3> pending{};
    bool last_was_read = false;  // 3C7h reports which index was set last

    void set_write_index(std::uint8_t i) {
        write_index = i;
        write_phase = 0;
        last_was_read = false;
    }
    void set_read_index(std::uint8_t i) {
        read_index = i;
        read_phase = 0;
        last_was_read = true;
    }
    // Intensities are 6 bits wide: bits 6-7 of a data byte are ignored.
    void write_data(std::uint8_t value) {
        pending[write_phase] = value & 0x3F;
        if (++write_phase == 3) {
            colours[write_index] = Rgb{pending[0], pending[1], pending[2]};
            write_phase = 0;
            ++write_index;  // uint8_t wraps 255 -> 0
        }
    }
    std::uint8_t read_data() {
        const Rgb& c = colours[read_index];
        const std::uint8_t v = read_phase == 0 ? c.r : read_phase == 1 ? c.g : c.b;
        if (++read_phase == 3) {
            read_phase = 0;
            ++read_index;
        }
        return v;
    }
    std::uint8_t state() const { return last_was_read ? 0x03 : 0x00; }
};

// 6-bit DAC value widened to 8 bits for viewers: the top bits repeat into the
// bottom, so 0 -> 0, 63 -> 255 and the steps stay even.
constexpr std::uint8_t widen_6_to_8(std::uint8_t v6) {
    return static_cast<std::uint8_t>((v6 & 0x3F) << 2 | (v6 & 0x3F) >> 4);
}

}  // namespace vga
