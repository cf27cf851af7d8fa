// Attribute controller (3C0h index and data through one flip-flop, 3C1h
// read): the sixteen palette registers, mode control, colour plane enable and
// colour select. In text modes it turns each dot's 4-bit attribute into a DAC
// index; the 256-colour path passes the planes' bytes straight to the DAC.
#pragma once

#include <array>
#include <cstdint>

#include "vga/registers.hpp"

namespace vga {

struct AttributeController {
    // Bits 0-4 pick the register; bit 5 (palette address source) is set
    // when the CPU is done with the palette and the screen shows.
    std::uint8_t index = 0;
    // Reading 3DAh clears it; each write to 3C0h toggles it between index
    // (false) and data (true).
    bool flip_flop_data = false;
    std::array<std::uint8_t, 32> regs{};

    void write(std::uint8_t value) {
        if (flip_flop_data) {
            regs[index & 0x1F] = value;
        } else {
            index = value;
        }
        flip_flop_data = !flip_flop_data;
    }
    std::uint8_t read_data() const { return regs[index & 0x1F]; }

    // Index bit 5 (palette address source) clear: the CPU has the palette
    // and the screen is blanked.
    bool palette_to_screen() const { return (index & 0x20) != 0; }
    // AR10 bit 5: a line compare match sets the pel panning to 0 for the
    // rest of the frame.
    bool split_resets_panning() const { return (regs[attr::mode_control] & 0x20) != 0; }
    // AR13 in 256-colour mode counts half pixels: 0, 2, 4 and 6 shift the
    // picture 0-3 pixels left (FreeVGA, Attribute Controller Registers:
    // Horizontal Pixel Panning). An odd value's half pixel is rounded down;
    // bit 3 plays no part.
    int pixel_panning_256() const { return (regs[attr::horizontal_pel_panning] & 0x07) >> 1; }

    bool line_graphics() const { return (regs[attr::mode_control] & 0x04) != 0; }
    // AR10 bit 3: attribute bit 7 blinks the character instead of being
    // the background's intensity.
    bool blink_enabled() const { return (regs[attr::mode_control] & 0x08) != 0; }

    // A dot's 4-bit attribute through colour plane enable (AR12), the
    // palette (AR00-0F, 6 bits) and colour select (AR14): bits 7-6 always
    // from AR14 bits 3-2, bits 5-4 from AR14 bits 1-0 when AR10 bit 7 is set.
    std::uint8_t dac_index(unsigned attribute) const {
        const std::uint8_t p = regs[(attribute & regs[attr::colour_plane_enable]) & 0x0F] & 0x3F;
        const std::uint8_t select = regs[attr::colour_select];
        std::uint8_t v = static_cast<std::uint8_t>((select & 0x0C) << 4 | p);
        if (regs[attr::mode_control] & 0x80) {
            v = static_cast<std::uint8_t>((v & 0xCF) | (select & 0x03) << 4);
        }
        return v;
    }
};

}  // namespace vga
