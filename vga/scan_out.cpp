// Scan-out: what the CRTC would fetch, frame row by frame row. The 256-colour
// path is here; text is in text_scan_out.cpp.
#include <algorithm>
#include <array>
#include <cstring>
#include <numeric>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "vga/adapter.hpp"

namespace vga {

namespace {

#if defined(__SSE2__)
// Sixteen character clocks from plane offset `at` on, 64 pixels to `out`.
[[gnu::always_inline]] inline void interleave_16(std::uint8_t* out, std::uint32_t at,
                                                 const std::uint8_t* p0, const std::uint8_t* p1,
                                                 const std::uint8_t* p2, const std::uint8_t* p3) {
    const auto load = [at](const std::uint8_t* plane) {
        return _mm_loadu_si128(reinterpret_cast<const __m128i*>(plane + at));
    };
    const __m128i a = load(p0), b = load(p1), c = load(p2), d = load(p3);
    const __m128i ab_low = _mm_unpacklo_epi8(a, b), ab_high = _mm_unpackhi_epi8(a, b);
    const __m128i cd_low = _mm_unpacklo_epi8(c, d), cd_high = _mm_unpackhi_epi8(c, d);
    __m128i* const to = reinterpret_cast<__m128i*>(out);
    _mm_storeu_si128(to, _mm_unpacklo_epi16(ab_low, cd_low));
    _mm_storeu_si128(to + 1, _mm_unpackhi_epi16(ab_low, cd_low));
    _mm_storeu_si128(to + 2, _mm_unpacklo_epi16(ab_high, cd_high));
    _mm_storeu_si128(to + 3, _mm_unpackhi_epi16(ab_high, cd_high));
}
#endif

// Four pixels a character clock from address counter `counter` on, `count`
// character clocks. Everything it reads is a parameter, so the stores to
// `out` can't make the compiler load them again on every pixel.
[[gnu::always_inline]] inline void fetch_chars(std::uint8_t* out, std::uint32_t counter, int count,
                                               Addressing addressing, std::uint8_t pel_mask,
                                               const std::uint8_t* p0, const std::uint8_t* p1,
                                               const std::uint8_t* p2, const std::uint8_t* p3) {
    const std::uint32_t first = counter & 0xFFFF;
    if (addressing == Addressing::byte && first + count <= plane_bytes) {
        // The common case: byte addressing, no wrap. Sixteen character
        // clocks at a time, the four planes' bytes interleaved (a0 b0 c0 d0
        // a1 ...) by two rounds of unpacking.
        int k = 0;
#if defined(__SSE2__)
        const __m128i mask = _mm_set1_epi8(static_cast<char>(pel_mask));
        for (; k + 16 <= count; k += 16) {
            if (pel_mask == 0xFF) [[likely]] {
                interleave_16(out, first + static_cast<std::uint32_t>(k), p0, p1, p2, p3);
            } else {
                const auto load = [first, k, mask](const std::uint8_t* plane) {
                    return _mm_and_si128(
                        _mm_loadu_si128(reinterpret_cast<const __m128i*>(plane + first + k)), mask);
                };
                const __m128i a = load(p0), b = load(p1), c = load(p2), d = load(p3);
                const __m128i ab_low = _mm_unpacklo_epi8(a, b), ab_high = _mm_unpackhi_epi8(a, b);
                const __m128i cd_low = _mm_unpacklo_epi8(c, d), cd_high = _mm_unpackhi_epi8(c, d);
                __m128i* const to = reinterpret_cast<__m128i*>(out);
                _mm_storeu_si128(to, _mm_unpacklo_epi16(ab_low, cd_low));
                _mm_storeu_si128(to + 1, _mm_unpackhi_epi16(ab_low, cd_low));
                _mm_storeu_si128(to + 2, _mm_unpacklo_epi16(ab_high, cd_high));
                _mm_storeu_si128(to + 3, _mm_unpackhi_epi16(ab_high, cd_high));
            }
            out += 64;
        }
#endif
        for (; k < count; ++k) {
            out[0] = p0[first + k] & pel_mask;
            out[1] = p1[first + k] & pel_mask;
            out[2] = p2[first + k] & pel_mask;
            out[3] = p3[first + k] & pel_mask;
            out += 4;
        }
        return;
    }
    for (int k = 0; k < count; ++k) {
        const std::uint32_t a = memory_address(counter + k, addressing);
        out[0] = p0[a] & pel_mask;
        out[1] = p1[a] & pel_mask;
        out[2] = p2[a] & pel_mask;
        out[3] = p3[a] & pel_mask;
        out += 4;
    }
}

// A line panned `shift` pixels left (1 to 3): `count` character clocks'
// worth of pixels from the shift'th pixel of the first on, the next
// character clock giving the last ones. Byte addressing, no wrap, no PEL
// mask, at least 32 character clocks: each block of sixteen is stored
// `shift` pixels early, over the previous block's spare pixels, so the
// panning costs nothing but the first block's copy. False where the line is
// not of that kind.
bool fetch_chars_panned(std::uint8_t* out, std::uint32_t counter, int count, int shift,
                        Addressing addressing, std::uint8_t pel_mask, const std::uint8_t* p0,
                        const std::uint8_t* p1, const std::uint8_t* p2, const std::uint8_t* p3) {
#if defined(__SSE2__)
    const std::uint32_t first = counter & 0xFFFF;
    if (addressing != Addressing::byte || pel_mask != 0xFF || count < 32 ||
        first + static_cast<std::uint32_t>(count) + 1 > plane_bytes) {
        return false;
    }
    // The first block through a buffer: its first pixels are panned out.
    alignas(16) std::uint8_t head[64 + 16];
    interleave_16(head, first, p0, p1, p2, p3);
    std::memset(head + 64, 0, 16);  // copied below, then stored over
    for (int i = 0; i < 48; i += 16) {
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i),
                         _mm_loadu_si128(reinterpret_cast<const __m128i*>(head + shift + i)));
    }
    // Pixels 48 to 63 - shift; the bytes past them are the next block's.
    std::memcpy(out + 48, head + 48 + shift, 16);
    int k = 16;
    for (; k + 16 <= count; k += 16) {
        interleave_16(out + 4 * k - shift, first + static_cast<std::uint32_t>(k), p0, p1, p2, p3);
    }
    for (; k <= count; ++k) {
        // The last character clocks; of the one past the display, the
        // pixels the panning brings in.
        std::uint8_t* const o = out + 4 * k - shift;
        const std::uint8_t four[4] = {p0[first + k], p1[first + k], p2[first + k], p3[first + k]};
        const int n = k < count ? 4 : shift;
        for (int i = 0; i < n; ++i) {
            o[i] = four[i];
        }
    }
    return true;
#else
    (void)out, (void)counter, (void)count, (void)shift, (void)addressing, (void)pel_mask;
    (void)p0, (void)p1, (void)p2, (void)p3;
    return false;
#endif
}

}  // namespace

void Adapter::scan_out(Frame& frame) const {
    if (text_mode()) {
        scan_out_text(frame);
    } else {
        scan_out_graphics(frame);
    }
    // Screen off (SR01 bit 5) or the palette given to the CPU (attribute
    // index bit 5 clear): the wire carries black, whatever DAC entry 0 holds.
    frame.palette_changes.clear();
    if (blanked()) {
        std::fill(frame.pixels.begin(), frame.pixels.end(), std::uint8_t{0});
        frame.dac6[0] = Rgb{};
        frame.palette[0] = Rgb{};
        return;
    }
    apply_blanking(frame);
}

// The dots the CRTC blanks (blanking.hpp) show black. A frame holds colour
// indices, so they take an index that is black in every palette of the
// frame; failing that, one no other dot of the frame uses, made black; and
// in a frame that uses all 256 and has none black, the darkest. A frame row
// is blanked when the first scan line it shows is.
void Adapter::apply_blanking(Frame& frame) const {
    if (blanking_stale_) {
        blanking_ = blanking_of(crtc_, timing_);
        blanking_stale_ = false;
    }
    if (!blanking_.any || frame.width <= 0 || timing_.display_chars <= 0) [[likely]] {
        return;
    }
    const int dots = frame.width / timing_.display_chars;
    const bool text = text_mode();
    const int per_row =
        text ? ((crtc_.regs[crtc::max_scan_line] & 0x80) ? 2 : 1) : timing_.scan_lines_per_row;
    const auto row_blanked = [this, per_row](int y) {
        const std::size_t line = static_cast<std::size_t>(y) * static_cast<std::size_t>(per_row);
        return line < blanking_.lines.size() && blanking_.lines[line];
    };
    const auto dot_blanked = [this, dots](int x) {
        const std::size_t c = static_cast<std::size_t>(x / dots);
        return c < blanking_.chars.size() && blanking_.chars[c];
    };
    const auto each_blanked = [&frame, &row_blanked, &dot_blanked](auto&& f) {
        for (int y = 0; y < frame.height; ++y) {
            std::uint8_t* row = frame.pixels.data() + static_cast<std::size_t>(y) * frame.width;
            const bool whole = row_blanked(y);
            for (int x = 0; x < frame.width; ++x) {
                if (whole || dot_blanked(x)) {
                    f(row[x]);
                }
            }
        }
    };
    const auto black_in_every_palette = [&frame](int i) {
        if (frame.palette[i] != Rgb{}) {
            return false;
        }
        for (const PaletteChange& c : frame.palette_changes) {
            if (c.palette[i] != Rgb{}) {
                return false;
            }
        }
        return true;
    };
    int black = -1;
    for (int i = 0; i < 256 && black < 0; ++i) {
        if (black_in_every_palette(i)) {
            black = i;
        }
    }
    if (black < 0) {
        // The colours the dots left shown use.
        std::vector<bool> is_blanked(frame.pixels.size());
        each_blanked([&frame, &is_blanked](std::uint8_t& p) {
            is_blanked[static_cast<std::size_t>(&p - frame.pixels.data())] = true;
        });
        std::array<bool, 256> shown{};
        for (std::size_t i = 0; i < frame.pixels.size(); ++i) {
            if (!is_blanked[i]) {
                shown[frame.pixels[i]] = true;
            }
        }
        for (int i = 0; i < 256 && black < 0; ++i) {
            if (!shown[i]) {
                black = i;
            }
        }
        if (black >= 0) {
            frame.dac6[black] = Rgb{};
            frame.palette[black] = Rgb{};
            for (PaletteChange& c : frame.palette_changes) {
                c.dac6[black] = Rgb{};
                c.palette[black] = Rgb{};
            }
        } else {
            int darkest = 0;
            for (int i = 1; i < 256; ++i) {
                const Rgb& c = frame.palette[i];
                const Rgb& d = frame.palette[darkest];
                if (c.r + c.g + c.b < d.r + d.g + d.b) {
                    darkest = i;
                }
            }
            black = darkest;
        }
    }
    const auto index = static_cast<std::uint8_t>(black);
    each_blanked([index](std::uint8_t& p) { p = index; });
}

bool Adapter::blanked() const {
    return sequencer_.screen_off() || !attribute_.palette_to_screen();
}

void Adapter::start_frame(Frame& frame, int width, int height) const {
    frame.width = width;
    frame.height = height;
    frame.pixels.resize(static_cast<std::size_t>(width) * height);
    frame.start_address = latched_start_;
    frame.number = retrace_count_;
    frame.time_ps = now_ps_;
    frame.refresh_hz = timing_.refresh_hz();
    frame.dot_clock_hz = timing_.dot_clock_hz;
    frame.frame_dots = timing_.frame_dots();
    // A 4:3 monitor shows the whole displayed area, whatever its size.
    const int g = std::gcd(4 * height, 3 * width);
    frame.aspect_x = 4 * height / g;
    frame.aspect_y = 3 * width / g;
    // A frame's palette is always its DAC widened (only the adapter writes
    // either, both together), so a frame given back with the DAC it holds,
    // as most are from one frame to the next, keeps its palette.
    if (std::memcmp(frame.dac6.data(), dac_.colours.data(), sizeof frame.dac6) != 0) {
        for (int i = 0; i < 256; ++i) {
            const Rgb c = dac_.colours[i];
            frame.dac6[i] = c;
            frame.palette[i] = Rgb{widen_6_to_8(c.r), widen_6_to_8(c.g), widen_6_to_8(c.b)};
        }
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

    const auto fetch = [p0, p1, p2, p3, addressing, pel_mask](std::uint8_t* out,
                                                              std::uint32_t counter, int count) {
        fetch_chars(out, counter, count, addressing, pel_mask, p0, p1, p2, p3);
    };

    const int split = crtc_.line_compare();
    const int pan = attribute_.pixel_panning_256();
    const int preset = crtc_.preset_row_scan();
    const int byte_pan = crtc_.byte_panning();
    if (split >= timing_.display_lines - 1 && pan == 0 && preset == 0 && byte_pan == 0) {
        // Rows straight from the start address: every row one step on. Rows
        // that follow each other in memory (CR13 as wide as the display) are
        // one run of character clocks.
        if (row_step == static_cast<std::uint32_t>(chars) && addressing == Addressing::byte) {
            fetch(frame.pixels.data(), latched_start_, chars * height);
            return;
        }
        for (int y = 0; y < height; ++y) {
            fetch(frame.pixels.data() + static_cast<std::size_t>(y) * width,
                  latched_start_ + static_cast<std::uint32_t>(y) * row_step, chars);
        }
        return;
    }
    LineState state = first_line_state();
    scan_graphics_lines(frame, state, 0, timing_.display_lines);
}

Adapter::LineState Adapter::first_line_state() const {
    LineState state;
    state.row_address = latched_start_ + static_cast<std::uint32_t>(crtc_.byte_panning());
    state.row_scan = crtc_.preset_row_scan();
    return state;
}

// Scan lines `from` to `to` - 1, as the CRTC counts them, into the frame
// rows they show. The row scan counter starts at the preset (CR08 bits 0-4)
// and the row address moves on a row when the counter reaches the maximum
// scan line (CR09 bits 0-4), each count lasting two lines when CR09 bit 7
// doubles them. The byte pan (CR08 bits 5-6) adds character clocks to the
// latched start. When the line counter equals the line compare, the next
// line starts from address 0 with the row scan counter at 0, and with AR10
// bit 5 the pel panning drops to 0 for the rest of the frame (FreeVGA, CRT
// Controller Registers: Line Compare, Preset Row Scan; IBM, AR10 bit 5). A
// frame row shows the first scan line of its rows. The registers are read
// as they are now: the lines are scanned out as the beam passes them.
void Adapter::scan_graphics_lines(Frame& frame, LineState& state, int from, int to) const {
    const int width = frame.width;
    const int per_row = timing_.scan_lines_per_row;
    const Addressing addressing = addressing_of(crtc_);
    const std::uint32_t row_step = 2u * crtc_.regs[crtc::offset];
    const std::uint8_t pel_mask = dac_.pel_mask;
    const std::uint8_t* p0 = planes_.plane(0);
    const std::uint8_t* p1 = planes_.plane(1);
    const std::uint8_t* p2 = planes_.plane(2);
    const std::uint8_t* p3 = planes_.plane(3);
    const int chars = timing_.display_chars;
    const int split = crtc_.line_compare();
    const int pan = attribute_.pixel_panning_256();
    const std::uint8_t msl = crtc_.regs[crtc::max_scan_line];
    const int max_scan = msl & 0x1F;
    const bool doubled = (msl & 0x80) != 0;
    // One character clock more than shown, for the pixels panning brings in;
    // written whole before it is read.
    std::array<std::uint8_t, 4 * 257> line;
    for (int s = from; s < to; ++s) {
        if (s % per_row == 0 && s / per_row < frame.height) {
            std::uint8_t* out = frame.pixels.data() + static_cast<std::size_t>(s / per_row) * width;
            const int shift = state.panning_reset ? 0 : pan;
            if (shift == 0) {
                fetch_chars(out, state.row_address, chars, addressing, pel_mask, p0, p1, p2, p3);
            } else if (!fetch_chars_panned(out, state.row_address, chars, shift, addressing,
                                           pel_mask, p0, p1, p2, p3)) {
                fetch_chars(line.data(), state.row_address, chars + 1, addressing, pel_mask, p0, p1,
                            p2, p3);
                std::copy_n(line.data() + shift, width, out);
            }
        }
        if (s == split) {
            state.row_address = 0;
            state.row_scan = 0;
            state.second_of_pair = false;
            if (attribute_.split_resets_panning()) {
                state.panning_reset = true;
            }
            continue;
        }
        if (doubled && !state.second_of_pair) {
            state.second_of_pair = true;
            continue;
        }
        state.second_of_pair = false;
        if (state.row_scan == max_scan) {
            state.row_scan = 0;
            state.row_address += row_step;
        } else {
            state.row_scan = (state.row_scan + 1) & 0x1F;
        }
    }
}

}  // namespace vga
