// Beam timing derived from the registers, never from a table of known modes:
// a program that programs the CRTC wrong gets the wrong refresh, as it would
// on a real card.
#pragma once

#include <cstdint>

#include "vga/crtc.hpp"
#include "vga/sequencer.hpp"

namespace vga {

struct Timing {
    std::int64_t dot_clock_hz = 0;  // after the sequencer's divide-by-two
    int dots_per_char = 8;
    int chars_per_line = 0;      // horizontal total: CR00 + 5
    int display_chars = 0;       // horizontal display end: CR01 + 1
    int total_lines = 0;         // vertical total: 10-bit VT + 2
    int display_lines = 0;       // vertical display end: 10-bit VDE + 1
    int retrace_start_line = 0;  // 10-bit VRS
    int retrace_end_line = 0;    // first line after VRS whose low 4 bits equal CR11 bits 0-3
    int scan_lines_per_row = 1;  // (CR09 bits 0-4 + 1), doubled by CR09 bit 7
    std::int64_t line_ps = 0;    // one scan line, in picoseconds

    std::int64_t frame_ps() const { return line_ps * total_lines; }
    double refresh_hz() const { return 1e12 / static_cast<double>(frame_ps()); }
    // The dots of a whole frame: the refresh rate is exactly dot_clock_hz / frame_dots().
    std::int64_t frame_dots() const {
        return static_cast<std::int64_t>(dots_per_char) * chars_per_line * total_lines;
    }
    bool has_retrace() const { return retrace_start_line < total_lines; }
    bool operator==(const Timing&) const = default;
};

// Misc output bits 2-3 pick the dot clock: 0 is 25.175 MHz, 1 is 28.322 MHz.
// Values 2 and 3 select an external clock that a bare VGA does not have; we
// treat them as 25.175 MHz.
inline constexpr std::int64_t clock_25mhz_hz = 25'175'000;
inline constexpr std::int64_t clock_28mhz_hz = 28'322'000;

Timing derive_timing(std::uint8_t misc_output, const Sequencer& sequencer, const Crtc& crtc);

}  // namespace vga
