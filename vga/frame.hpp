// One scanned-out picture: indices into the 256 DAC colours, exactly as the
// adapter would put them on the wire, plus what a viewer needs to show them.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

namespace vga {

struct Rgb {
    std::uint8_t r = 0, g = 0, b = 0;
    bool operator==(const Rgb&) const = default;
};

// From `first_row` down (to the next change, or the bottom) a frame shows
// this DAC instead of the one it started with: a program changed the DAC
// while the frame was on its way out.
struct PaletteChange {
    int first_row = 0;
    std::array<Rgb, 256> dac6{};
    std::array<Rgb, 256> palette{};
    bool operator==(const PaletteChange&) const = default;
};

struct Frame {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> pixels;  // width * height colour indices, row by row
    // The DAC as 6-bit values (what the program wrote) and widened to 8 bits
    // for viewers: v8 = v6 << 2 | v6 >> 4, so 63 becomes 255 and 0 stays 0.
    std::array<Rgb, 256> dac6{};
    std::array<Rgb, 256> palette{};
    // The DAC of the frame's top rows is dac6/palette; each change here, in
    // row order, holds from its first row on. Empty in the common case: one
    // palette for the whole frame.
    std::vector<PaletteChange> palette_changes;
    // Shape of one pixel on a 4:3 monitor: aspect_x wide by aspect_y tall, in
    // lowest terms. 320x200 gives 5:6 (tall pixels), 320x240 gives 1:1.
    int aspect_x = 1;
    int aspect_y = 1;
    std::uint64_t number = 0;         // vertical retraces since power-on
    std::int64_t time_ps = 0;         // beam time of the retrace that produced it
    std::uint32_t start_address = 0;  // latched CRTC start address it was scanned from
    double refresh_hz = 0;            // the timing's refresh rate when it was scanned
    // The same rate exactly: dot_clock_hz / frame_dots frames a second (25175000 / 359200 for
    // mode 13h's 70.086 Hz), and so the frame's own length, frame_dots / dot_clock_hz seconds.
    std::int64_t dot_clock_hz = 0;
    std::int64_t frame_dots = 0;

    std::uint8_t at(int x, int y) const { return pixels[static_cast<std::size_t>(y) * width + x]; }
    bool one_palette() const { return palette_changes.empty(); }
    // The 8-bit colours row y is shown in.
    const std::array<Rgb, 256>& row_palette(int y) const {
        const std::array<Rgb, 256>* p = &palette;
        for (const PaletteChange& c : palette_changes) {
            if (c.first_row > y) {
                break;
            }
            p = &c.palette;
        }
        return *p;
    }
    // The colour of the pixel at (x, y), through its row's palette.
    Rgb colour_at(int x, int y) const { return row_palette(y)[at(x, y)]; }
    // Row y as colour bytes, through its palette: R, G, B a pixel, and with
    // `alpha` a fourth byte of 255 (as a canvas's RGBA). Returns the byte
    // after the row's last.
    std::uint8_t* row_rgb(int y, std::uint8_t* out, bool alpha = false) const {
        const std::array<Rgb, 256>& colours = row_palette(y);
        const std::uint8_t* row = pixels.data() + static_cast<std::size_t>(y) * width;
        for (int x = 0; x < width; ++x) {
            const Rgb c = colours[row[x]];
            *out++ = c.r;
            *out++ = c.g;
            *out++ = c.b;
            if (alpha) {
                *out++ = 255;
            }
        }
        return out;
    }
    bool same_picture(const Frame& o) const {
        return width == o.width && height == o.height && pixels == o.pixels && dac6 == o.dac6 &&
               palette_changes == o.palette_changes;
    }
};

}  // namespace vga
