// Sixel and kitty pictures through chafa, from the enlarged frame.
#include "host/terminal/pixel_picture.hpp"

#include <algorithm>

namespace host {

// The object owns this copy of the terminal info until the destructor. There is no canvas until
// reset makes one.
PixelPicture::PixelPicture(TerminalPixels kind) : kind_(kind) {
    // Every sequence chafa knows: we have already decided what the terminal takes.
    term_info_ = chafa_term_info_copy(chafa_term_db_get_fallback_info(chafa_term_db_get_default()));
}

// The canvas is null if reset was never called or found no room for a picture.
PixelPicture::~PixelPicture() {
    if (canvas_) {
        chafa_canvas_unref(canvas_);
    }
    chafa_term_info_unref(term_info_);
}

const char* PixelPicture::erase_sequence() const {
    // Delete every image and free its data.
    return kind_ == TerminalPixels::kitty ? "\x1b_Ga=d,d=A\x1b\\" : "";
}

// Works from the picture outwards: fit it in pixels, round up to whole cells, centre those cells
// on the screen, then centre the picture in the cells' pixels. It must run before draw, and again
// whenever the screen or cell size changes. If nothing fits, canvas_ stays null and draw appends
// nothing.
void PixelPicture::reset(int cols, int rows, int cell_w, int cell_h, int shape_w, int shape_h) {
    if (canvas_) {
        chafa_canvas_unref(canvas_);
        canvas_ = nullptr;
    }
    const int usable_rows = std::max(rows - 1, 0);
    picture_ = fit_picture(cols * cell_w, usable_rows * cell_h, 1, 1, shape_w, shape_h);
    if (picture_.width <= 0 || picture_.height <= 0 || cell_w <= 0 || cell_h <= 0) {
        cells_ = {};
        return;
    }
    // Rounds up to whole cells: a picture 635 pixels wide in 8-pixel cells takes (635 + 7) / 8 =
    // 80 cells, an image of 640 pixels, which leaves a left margin of 2.
    cells_.width = std::min(cols, (picture_.width + cell_w - 1) / cell_w);
    cells_.height = std::min(usable_rows, (picture_.height + cell_h - 1) / cell_h);
    cells_.x = (cols - cells_.width) / 2;
    cells_.y = (usable_rows - cells_.height) / 2;
    image_w_ = cells_.width * cell_w;
    image_h_ = cells_.height * cell_h;
    // The cell counts may have been capped by the screen, so the picture is cut to the image;
    // otherwise its offsets could turn negative.
    picture_.width = std::min(picture_.width, image_w_);
    picture_.height = std::min(picture_.height, image_h_);
    picture_.x = (image_w_ - picture_.width) / 2;
    picture_.y = (image_h_ - picture_.height) / 2;
    // Opaque black, which is what the margins around the picture show.
    image_.assign(static_cast<std::size_t>(image_w_) * image_h_, 0xFF000000u);

    ChafaCanvasConfig* config = chafa_canvas_config_new();
    chafa_canvas_config_set_geometry(config, cells_.width, cells_.height);
    chafa_canvas_config_set_cell_geometry(config, cell_w, cell_h);
    chafa_canvas_config_set_pixel_mode(
        config, kind_ == TerminalPixels::kitty ? CHAFA_PIXEL_MODE_KITTY : CHAFA_PIXEL_MODE_SIXELS);
    chafa_canvas_config_set_canvas_mode(config, CHAFA_CANVAS_MODE_TRUECOLOR);
    // An indexed picture of at most 256 colours: no dithering, no preprocessing.
    chafa_canvas_config_set_dither_mode(config, CHAFA_DITHER_MODE_NONE);
    chafa_canvas_config_set_preprocessing_enabled(config, FALSE);
    canvas_ = chafa_canvas_new(config);
    chafa_canvas_config_unref(config);
}

void PixelPicture::draw(const vga::Frame& frame, std::string* out) {
    if (!canvas_ || frame.width <= 0 || frame.height <= 0) {
        return;
    }
    // Reconfigures the scaler only when the frame's size or the laid-out picture's size has
    // changed.
    if (scaler_.src_w() != frame.width || scaler_.src_h() != frame.height ||
        scaler_.dst_w() != picture_.width || scaler_.dst_h() != picture_.height) {
        scaler_.configure(frame.width, frame.height, picture_.width, picture_.height);
    }
    // Bytes R, G, B, A in memory: what chafa's RGBA8 takes.
    std::uint32_t colours[256];
    // Band by band when the DAC changed part-way, each through its palette.
    for (std::size_t k = 0; k <= frame.palette_changes.size(); ++k) {
        const std::array<vga::Rgb, 256>& palette =
            k == 0 ? frame.palette : frame.palette_changes[k - 1].palette;
        // Each band runs to the next change's first row, so the changes must be in ascending row
        // order. With 200 rows and changes at 60 and 120, the bands are 0-60, 60-120 and 120-200.
        const int first = k == 0 ? 0 : frame.palette_changes[k - 1].first_row;
        const int end =
            k < frame.palette_changes.size() ? frame.palette_changes[k].first_row : frame.height;
        for (int i = 0; i < 256; ++i) {
            const vga::Rgb& c = palette[static_cast<std::size_t>(i)];
            // Red sits in the low byte, which comes first in memory on a little-endian machine:
            // {170, 85, 0} becomes 0xFF0055AA, stored as AA 55 00 FF.
            colours[i] = 0xFF000000u | std::uint32_t{c.b} << 16 | std::uint32_t{c.g} << 8 | c.r;
        }
        scaler_.draw(frame.pixels.data(), colours, {0, first, frame.width, end - first},
                     image_.data() + static_cast<std::size_t>(picture_.y) * image_w_ + picture_.x,
                     image_w_);
    }
    chafa_canvas_draw_all_pixels(canvas_, CHAFA_PIXEL_RGBA8_UNASSOCIATED,
                                 reinterpret_cast<const guint8*>(image_.data()), image_w_, image_h_,
                                 image_w_ * 4);
    // The encoded string is ours to free. Old images are erased before the new one is placed, and
    // the cursor position gets 1 added because terminals count rows and columns from 1.
    GString* encoded = chafa_canvas_print(canvas_, term_info_);
    *out += erase_sequence();
    *out += "\x1b[" + std::to_string(cells_.y + 1) + ";" + std::to_string(cells_.x + 1) + "H";
    out->append(encoded->str, encoded->len);
    g_string_free(encoded, TRUE);
}

}  // namespace host
