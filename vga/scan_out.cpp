// Scan-out: what the CRTC would fetch, frame row by frame row. The 256-colour
// path is here; text is in text_scan_out.cpp.
#include <numeric>

#include "vga/adapter.hpp"

namespace vga {

void Adapter::scan_out(Frame& frame) const {
    if (text_mode()) {
        scan_out_text(frame);
    } else {
        scan_out_graphics(frame);
    }
}

void Adapter::start_frame(Frame& frame, int width, int height) const {
    frame.width = width;
    frame.height = height;
    frame.pixels.resize(static_cast<std::size_t>(width) * height);
    frame.start_address = latched_start_;
    frame.number = retrace_count_;
    frame.time_ps = now_ps_;
    frame.refresh_hz = timing_.refresh_hz();
    // A 4:3 monitor shows the whole displayed area, whatever its size.
    const int g = std::gcd(4 * height, 3 * width);
    frame.aspect_x = 4 * height / g;
    frame.aspect_y = 3 * width / g;
    for (int i = 0; i < 256; ++i) {
        const Rgb c = dac_.colours[i];
        frame.dac6[i] = c;
        frame.palette[i] = Rgb{widen_6_to_8(c.r), widen_6_to_8(c.g), widen_6_to_8(c.b)};
    }
}

void Adapter::scan_out_graphics(Frame& frame) const {
    // In 256-colour mode each character clock fetches one byte from each of
    // the four planes at the same address: four pixels, plane 0 leftmost.
    const int width = timing_.display_chars * 4;
    const int per_row = timing_.scan_lines_per_row;
    const int height = (timing_.display_lines + per_row - 1) / per_row;
    start_frame(frame, width, height);

    const Addressing addressing = addressing_of(crtc_);
    // The offset register counts words: the counter moves 2 x CR13 per row.
    const std::uint32_t row_step = 2u * crtc_.regs[crtc::offset];
    const std::uint8_t pel_mask = dac_.pel_mask;
    const std::uint8_t* p0 = planes_.plane(0);
    const std::uint8_t* p1 = planes_.plane(1);
    const std::uint8_t* p2 = planes_.plane(2);
    const std::uint8_t* p3 = planes_.plane(3);
    const int chars = timing_.display_chars;
    for (int y = 0; y < height; ++y) {
        const std::uint32_t row_counter = latched_start_ + static_cast<std::uint32_t>(y) * row_step;
        std::uint8_t* out = frame.pixels.data() + static_cast<std::size_t>(y) * width;
        const std::uint32_t first = row_counter & 0xFFFF;
        if (addressing == Addressing::byte && first + chars <= plane_bytes && pel_mask == 0xFF) {
            for (int k = 0; k < chars; ++k) {  // the common case: no wrap, no mask
                out[0] = p0[first + k];
                out[1] = p1[first + k];
                out[2] = p2[first + k];
                out[3] = p3[first + k];
                out += 4;
            }
            continue;
        }
        for (int k = 0; k < chars; ++k) {
            const std::uint32_t a = memory_address(row_counter + k, addressing);
            out[0] = p0[a] & pel_mask;
            out[1] = p1[a] & pel_mask;
            out[2] = p2[a] & pel_mask;
            out[3] = p3[a] & pel_mask;
            out += 4;
        }
    }
}

}  // namespace vga
