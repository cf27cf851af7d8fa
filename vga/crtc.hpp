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
    // in CR07 bit 4, which stays writable. The adapter asks affects_timing()
    // afterwards whether the beam's timing must be derived again.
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
    // The 10-bit line compare: CR18, with bit 8 in CR07 bit 4 and bit 9 in
    // CR09 bit 6. When the scan line counter equals it, the next line starts
    // from address 0 (the split screen).
    int line_compare() const {
        return regs[crtc::line_compare] | (regs[crtc::overflow] & 0x10) << 4 |
               (regs[crtc::max_scan_line] & 0x40) << 3;
    }
    // CR08 bits 0-4: the row scan counter's value at the top of the frame.
    int preset_row_scan() const { return regs[crtc::preset_row_scan] & 0x1F; }
    // CR08 bits 5-6: character clocks added to the start address.
    int byte_panning() const { return (regs[crtc::preset_row_scan] >> 5) & 3; }
    // Registers whose change moves the beam timing.
    static bool affects_timing(int index) {
        return index <= crtc::overflow || index == crtc::max_scan_line ||
               (index >= crtc::vertical_retrace_start && index <= crtc::vertical_display_end);
    }
};

// The CRTC's character address counter becomes a memory address according
// to the addressing mode. Doubleword (CR14 bit 6): the counter moves up two
// bits and its bits 12-13 come round to 0-1. Word (CR17 bit 6 clear): up one
// bit, with bit 13, or bit 15 when CR17 bit 5 is set, coming round to bit 0.
// Byte (CR17 bit 6 set): unchanged.
enum class Addressing { byte, word13, word15, doubleword };

inline Addressing addressing_of(const Crtc& crtc) {
    if (crtc.regs[crtc::underline_location] & 0x40) {
        return Addressing::doubleword;
    }
    const std::uint8_t mode = crtc.regs[crtc::mode_control];
    if (mode & 0x40) {
        return Addressing::byte;
    }
    return (mode & 0x20) ? Addressing::word15 : Addressing::word13;
}

inline std::uint32_t memory_address(std::uint32_t counter, Addressing a) {
    counter &= 0xFFFF;
    switch (a) {
        case Addressing::byte:
            return counter;
        case Addressing::word13:
            return ((counter << 1) | ((counter >> 13) & 1)) & 0xFFFF;
        case Addressing::word15:
            return ((counter << 1) | ((counter >> 15) & 1)) & 0xFFFF;
        case Addressing::doubleword:
            return ((counter << 2) | ((counter >> 14) & 3)) & 0xFFFF;
    }
    return counter;
}

}  // namespace vga
