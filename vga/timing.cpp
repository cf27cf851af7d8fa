// Deriving the beam's timing from the clock, sequencer and CRTC registers.
#include "vga/timing.hpp"

namespace vga {

namespace {

// The overflow register CR07 carries bit 8 (and bit 9) of the vertical values.
int ten_bits(std::uint8_t low, std::uint8_t overflow, int bit8_at, int bit9_at) {
    return low | ((overflow >> bit8_at) & 1) << 8 | ((overflow >> bit9_at) & 1) << 9;
}

}  // namespace

Timing derive_timing(std::uint8_t misc_output, const Sequencer& sequencer, const Crtc& crtc) {
    const auto& r = crtc.regs;
    const std::uint8_t ov = r[crtc::overflow];
    Timing t;
    t.dot_clock_hz = ((misc_output >> 2) & 3) == 1 ? clock_28mhz_hz : clock_25mhz_hz;
    if (sequencer.dot_clock_halved()) {
        t.dot_clock_hz /= 2;
    }
    t.dots_per_char = sequencer.dots_per_char();
    t.chars_per_line = r[crtc::horizontal_total] + 5;
    t.display_chars = r[crtc::horizontal_display_end] + 1;
    // Vertical total holds the last line's count minus one, and the counter
    // runs one line past it: IBM gives it as "total scan lines - 2". The
    // 400-line table (VT 1BFh) thus has 449 lines, 70.086 Hz at 25.175 MHz.
    t.total_lines = ten_bits(r[crtc::vertical_total], ov, 0, 5) + 2;
    t.display_lines = ten_bits(r[crtc::vertical_display_end], ov, 1, 6) + 1;
    t.retrace_start_line = ten_bits(r[crtc::vertical_retrace_start], ov, 2, 7);
    // Retrace ends when the low 4 bits of the line counter match CR11 bits
    // 0-3: somewhere in the 16 lines after it started.
    const int end_bits = r[crtc::vertical_retrace_end] & 0x0F;
    int end = t.retrace_start_line + 1;
    while ((end & 0x0F) != end_bits) {
        ++end;
    }
    t.retrace_end_line = end;
    const std::uint8_t msl = r[crtc::max_scan_line];
    t.scan_lines_per_row = ((msl & 0x1F) + 1) * ((msl & 0x80) ? 2 : 1);
    const std::int64_t dots_per_line = std::int64_t{t.chars_per_line} * t.dots_per_char;
    t.line_ps = (dots_per_line * 1'000'000'000'000 + t.dot_clock_hz / 2) / t.dot_clock_hz;
    return t;
}

}  // namespace vga
