// Where the CRTC's blanking periods fall in the displayed area.
#include "vga/blanking.hpp"

namespace vga {

namespace {

// A counter running from 0 to `total` - 1 over and over, blanking switched on
// when it equals `start` and off when its bits under `end_mask` equal `end`
// (the end is compared from the clock after the start on, so a period is 1
// to end_mask + 1 counts long). Three rounds reach the state every later
// round repeats; the third gives the first `shown` counts.
std::vector<bool> blanked_counts(int total, int start, int end, int end_mask, int shown) {
    std::vector<bool> out(static_cast<std::size_t>(shown > 0 ? shown : 0));
    bool on = false;
    for (int round = 0; round < 3; ++round) {
        for (int c = 0; c < total; ++c) {
            if (on && (c & end_mask) == end) {
                on = false;
            }
            if (c == start) {
                on = true;
            }
            if (round == 2 && c < shown) {
                out[static_cast<std::size_t>(c)] = on;
            }
        }
    }
    return out;
}

}  // namespace

Blanking blanking_of(const Crtc& crtc, const Timing& timing) {
    const auto& r = crtc.regs;
    Blanking b;
    const int h_start = r[crtc::start_horizontal_blanking];
    const int h_end = (r[crtc::end_horizontal_blanking] & 0x1F) |
                      ((r[crtc::end_horizontal_retrace] >> 7) & 1) << 5;
    const int shown_chars =
        timing.display_chars < timing.chars_per_line ? timing.display_chars : timing.chars_per_line;
    b.chars = blanked_counts(timing.chars_per_line, h_start, h_end, 0x3F, shown_chars);
    const int v_start = r[crtc::start_vertical_blanking] | (r[crtc::overflow] >> 3 & 1) << 8 |
                        (r[crtc::max_scan_line] >> 5 & 1) << 9;
    const int v_end = r[crtc::end_vertical_blanking];
    const int shown_lines =
        timing.display_lines < timing.total_lines ? timing.display_lines : timing.total_lines;
    b.lines = blanked_counts(timing.total_lines, v_start, v_end, 0xFF, shown_lines);
    for (const bool blanked : b.chars) {
        b.any = b.any || blanked;
    }
    for (const bool blanked : b.lines) {
        b.any = b.any || blanked;
    }
    return b;
}

}  // namespace vga
