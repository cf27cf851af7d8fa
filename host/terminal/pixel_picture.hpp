// The picture in real pixels, for terminals that draw them: chafa encodes it
// as sixels or as a kitty graphics image. The frame is first enlarged by our
// sharp scaler to exactly the pixels it covers, at 4:3 in the terminal's cell
// size, so chafa only has to encode it.
#pragma once

#include <chafa.h>

#include <cstdint>
#include <string>
#include <vector>

#include "host/host.hpp"
#include "host/picture_fit.hpp"
#include "host/sharp_scaler.hpp"
#include "vga/frame.hpp"

namespace host {

class PixelPicture {
public:
    explicit PixelPicture(TerminalPixels kind);  // sixel or kitty
    ~PixelPicture();
    PixelPicture(const PixelPicture&) = delete;
    PixelPicture& operator=(const PixelPicture&) = delete;

    // Lays the picture (of display shape shape_w:shape_h) out on a screen of
    // cols x rows cells of cell_w x cell_h pixels. The last row stays free:
    // a sixel image that reached it would scroll the screen.
    void reset(int cols, int rows, int cell_w, int cell_h, int shape_w, int shape_h);

    // Appends the frame, encoded and placed, to out.
    void draw(const vga::Frame& frame, std::string* out);

    // What removes our images from the screen (kitty keeps them apart from
    // the text; sixels are text cells, gone with a clear).
    const char* erase_sequence() const;

    Rect placed_cells() const { return cells_; }

private:
    const TerminalPixels kind_;
    ChafaTermInfo* term_info_ = nullptr;
    ChafaCanvas* canvas_ = nullptr;
    Rect cells_{};    // the cells the image covers
    Rect picture_{};  // the picture's pixels inside the image
    int image_w_ = 0, image_h_ = 0;
    SharpScaler scaler_;
    std::vector<std::uint32_t> image_;
};

}  // namespace host
