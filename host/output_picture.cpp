// The outputs' picture: the raw frame, or its 4:3 enlargement in whole blocks of pixels.
#include "host/output_picture.hpp"

#include <algorithm>
#include <cstring>

#include "host/sharp_scaler.hpp"

namespace host {

// Builds the enlarged picture by looking up, for each output pixel, the source column and row it
// repeats. The two lookup tables are rebuilt only when the source size changes, since the scale
// stays as constructed. A raw scale or an empty frame returns the caller's own frame; otherwise
// the result is scaled_, whose buffer each scaled call reuses.
const vga::Frame& OutputPicture::of(const vga::Frame& frame) {
    if (raw() || frame.width <= 0 || frame.height <= 0) {
        return frame;
    }
    const int width = 320 * scale_, height = 240 * scale_;
    if (frame.width != src_w_ || frame.height != src_h_) {
        src_w_ = frame.width;
        src_h_ = frame.height;
        columns_ = SharpScaler::whole_blocks(src_w_, width);
        rows_ = SharpScaler::whole_blocks(src_h_, height);
    }
    vga::Frame& out = scaled_;
    out.width = width;
    out.height = height;
    out.pixels.resize(static_cast<std::size_t>(width) * height);
    const std::uint8_t* previous_line = nullptr;
    int previous_row = -1;
    for (int y = 0; y < height; ++y) {
        std::uint8_t* line = out.pixels.data() + static_cast<std::size_t>(y) * width;
        const int row = rows_[static_cast<std::size_t>(y)];
        // Lines of one block share a source row, so the finished line above is copied. Starting
        // previous_row at -1 sends the first line to the lookup, before previous_line is set.
        if (row == previous_row) {
            std::memcpy(line, previous_line, static_cast<std::size_t>(width));
        } else {
            const std::uint8_t* source =
                frame.pixels.data() + static_cast<std::size_t>(row) * src_w_;
            for (int x = 0; x < width; ++x) {
                line[x] = source[columns_[static_cast<std::size_t>(x)]];
            }
        }
        previous_line = line;
        previous_row = row;
    }
    out.dac6 = frame.dac6;
    out.palette = frame.palette;
    out.palette_changes = frame.palette_changes;
    for (vga::PaletteChange& change : out.palette_changes) {
        change.first_row = static_cast<int>(
            std::lower_bound(rows_.begin(), rows_.end(), change.first_row) - rows_.begin());
    }
    out.aspect_x = 1;
    out.aspect_y = 1;
    out.number = frame.number;
    out.time_ps = frame.time_ps;
    out.start_address = frame.start_address;
    out.refresh_hz = frame.refresh_hz;
    out.dot_clock_hz = frame.dot_clock_hz;
    out.frame_dots = frame.frame_dots;
    return out;
}

}  // namespace host
