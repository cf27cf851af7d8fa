// Sequencer (3C4h index, 3C5h data): clocking, map mask, memory mode.
#pragma once

#include <array>
#include <cstdint>

#include "vga/registers.hpp"

namespace vga {

// How a CPU store reaches the planes: see Planes::cpu_write.
enum class Routing { planar, chain4, odd_even };

struct Sequencer {
    std::uint8_t index = 0;
    std::array<std::uint8_t, seq::count> regs{};

    void write_data(std::uint8_t value) {
        // Indices above 4 do not exist on the VGA; the write goes nowhere.
        if (index < seq::count) {
            regs[index] = value;
        }
    }
    std::uint8_t read_data() const { return index < seq::count ? regs[index] : 0xFF; }

    std::uint8_t map_mask() const { return regs[seq::map_mask] & 0x0F; }
    bool chain4() const { return (regs[seq::memory_mode] & 0x08) != 0; }
    // Memory mode bit 3 (chain-4) wins over bit 2 clear (odd/even writes).
    Routing routing() const {
        const std::uint8_t m = regs[seq::memory_mode];
        if (m & 0x08) {
            return Routing::chain4;
        }
        return (m & 0x04) ? Routing::planar : Routing::odd_even;
    }
    int dots_per_char() const { return (regs[seq::clocking_mode] & 0x01) ? 8 : 9; }
    // SR01 bit 5: the screen is blanked, the syncs keep running.
    bool screen_off() const { return (regs[seq::clocking_mode] & 0x20) != 0; }
    bool dot_clock_halved() const { return (regs[seq::clocking_mode] & 0x08) != 0; }
};

}  // namespace vga
