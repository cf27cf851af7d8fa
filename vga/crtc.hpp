// CRT controller (3D4h index, 3D5h data): timing, start address, row width
// and addressing mode.
#pragma once

#include <array>
#include <cstdint>

#include "vga/registers.hpp"

namespace vga {

struct Crtc {
    std::uint8_t index = 0;
    std::array<std::uint8_t, crtc::count> regs{};

    // CR11 bit 7 guards CR00-07 against writes, except the line compare bit 8
    // in CR07 bit 4, which stays writable. Returns whether timing may change.
    void write_data(std::uint8_t value) {
        if (index >= crtc::count) {
            return;  // CR19 and up: not present on the VGA
        }
        if (write_protected() && index <= crtc::overflow) {
            if (index == crtc::overflow) {
                regs[index] = static_cast<std::uint8_t>((regs[index] & ~0x10) | (value & 0x10));
            }
            return;
        }
        regs[index] = value;
    }
    std::uint8_t read_data() const { return index < crtc::count ? regs[index] : 0xFF; }

    bool write_protected() const { return (regs[crtc::vertical_retrace_end] & 0x80) != 0; }
    std::uint16_t start_address() const {
        return static_cast<std::uint16_t>(regs[crtc::start_address_high] << 8 |
                                          regs[crtc::start_address_low]);
    }
    // Registers whose change moves the beam timing.
    static bool affects_timing(int index) {
        return index <= crtc::overflow || index == crtc::max_scan_line ||
               (index >= crtc::vertical_retrace_start && index <= crtc::vertical_display_end);
    }
};

}  // namespace vga
