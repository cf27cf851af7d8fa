// Blanking as the CRTC's registers set it. During the horizontal and the
// vertical blanking period the VGA forces the DAC to black, whatever the
// attribute controller sends, and the period may fall anywhere in a line or
// a frame, displayed parts included (FreeVGA, CRT Controller Registers:
// Start and End Horizontal Blanking, Start and End Vertical Blanking; "CRTC
// Timing": blanking "takes precedence over all other VGA output").
#pragma once

#include <cstdint>
#include <vector>

#include "vga/crtc.hpp"
#include "vga/timing.hpp"

namespace vga {

struct Blanking {
    // Displayed character clocks of every line (0 .. display_chars - 1), and
    // displayed scan lines (0 .. display_lines - 1), that are blanked.
    std::vector<bool> chars;
    std::vector<bool> lines;
    bool any = false;  // some displayed dot is blanked
    bool operator==(const Blanking&) const = default;
};

// The horizontal period starts at character clock CR02 and lasts until the
// counter's low 6 bits equal CR03 bits 0-4 with CR05 bit 7 as bit 5 (1 to 64
// clocks, carrying on into the next line when the match comes after the
// total); a start past the horizontal total never comes. The vertical period
// starts at scan line CR15 (bit 8 in CR07 bit 3, bit 9 in CR09 bit 5) and
// lasts until the line counter's low 8 bits equal CR16, into the next frame
// if need be. What a steady picture shows: the state each clock and line has
// once the counters have gone round.
Blanking blanking_of(const Crtc& crtc, const Timing& timing);

}  // namespace vga
