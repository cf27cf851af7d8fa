// Compares a window's picture, as captured from the X server, with the
// indexed picture the program says it shows. The reference is placed in the
// capture as the window places it (4:3, as large as fits, centred); each of
// its pixels is read back at the centre of the block of window pixels it
// became, where no seam blending reaches, and must have the reference's
// colour exactly. Pixels are grouped into cells; prints the cells that differ.
//
//   capture_matches CAPTURE.png REFERENCE.png CELL_W CELL_H MOST_BAD_CELLS [X Y W H]
// Exit 0 when no more than MOST_BAD_CELLS cells differ. With a region X Y W H
// of the reference (where the window draws something over the picture), the
// cells that touch it are counted apart: exit 0 when no more than
// MOST_BAD_CELLS cells differ outside it and at least one differs inside.
#include <png.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "host/picture_fit.hpp"
#include "host/png_writer.hpp"

namespace {

struct Rgb8 {
    int w = 0, h = 0;
    std::vector<unsigned char> rgb;  // w * h * 3
};

bool read_rgb(const char* path, Rgb8* out) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path)) {
        std::fprintf(stderr, "capture_matches: cannot read %s: %s\n", path, image.message);
        return false;
    }
    image.format = PNG_FORMAT_RGB;
    out->w = static_cast<int>(image.width);
    out->h = static_cast<int>(image.height);
    out->rgb.resize(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, out->rgb.data(), 0, nullptr)) {
        std::fprintf(stderr, "capture_matches: cannot read %s: %s\n", path, image.message);
        return false;
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 6 && argc != 10) {
        std::fprintf(stderr,
                     "usage: capture_matches CAPTURE.png REFERENCE.png CELL_W CELL_H MOST_BAD "
                     "[X Y W H]\n");
        return 2;
    }
    Rgb8 capture;
    if (!read_rgb(argv[1], &capture)) {
        return 2;
    }
    vga::Frame reference;
    std::string error;
    if (!host::read_png(argv[2], &reference, &error)) {
        std::fprintf(stderr, "capture_matches: %s\n", error.c_str());
        return 2;
    }
    const int cell_w = std::atoi(argv[3]), cell_h = std::atoi(argv[4]);
    const int most_bad = std::atoi(argv[5]);
    const bool region = argc == 10;
    const host::Rect over = region ? host::Rect{std::atoi(argv[6]), std::atoi(argv[7]),
                                                std::atoi(argv[8]), std::atoi(argv[9])}
                                   : host::Rect{};
    const host::Rect placed =
        host::fit_picture(capture.w, capture.h, 1, 1, reference.width * reference.aspect_x,
                          reference.height * reference.aspect_y);
    if (placed.width < reference.width || placed.height < reference.height) {
        std::fprintf(stderr, "capture_matches: the capture (%dx%d) is smaller than the picture\n",
                     capture.w, capture.h);
        return 2;
    }
    const int cells_x = (reference.width + cell_w - 1) / cell_w;
    const int cells_y = (reference.height + cell_h - 1) / cell_h;
    std::vector<bool> bad(static_cast<std::size_t>(cells_x) * cells_y, false);
    for (int y = 0; y < reference.height; ++y) {
        // The centre of the rows this source row became.
        const long cy = placed.y + (2L * y + 1) * placed.height / (2L * reference.height);
        for (int x = 0; x < reference.width; ++x) {
            const long cx = placed.x + (2L * x + 1) * placed.width / (2L * reference.width);
            const unsigned char* got = &capture.rgb[(cy * capture.w + cx) * 3];
            const vga::Rgb want = reference.palette[reference.at(x, y)];
            if (got[0] != want.r || got[1] != want.g || got[2] != want.b) {
                bad[static_cast<std::size_t>(y / cell_h) * cells_x + x / cell_w] = true;
            }
        }
    }
    int bad_cells = 0, bad_inside = 0;
    for (int cy = 0; cy < cells_y; ++cy) {
        for (int cx = 0; cx < cells_x; ++cx) {
            if (!bad[static_cast<std::size_t>(cy) * cells_x + cx]) {
                continue;
            }
            const bool inside = region && cx * cell_w < over.x + over.width &&
                                over.x < (cx + 1) * cell_w && cy * cell_h < over.y + over.height &&
                                over.y < (cy + 1) * cell_h;
            if (inside) {
                ++bad_inside;
            } else if (++bad_cells <= 10) {
                std::printf("cell %d,%d differs\n", cx, cy);
            }
        }
    }
    std::printf("%d of %d cells differ (at most %d may)\n", bad_cells, cells_x * cells_y, most_bad);
    if (region) {
        std::printf("%d cells differ in the region (at least 1 must)\n", bad_inside);
        return bad_cells <= most_bad && bad_inside > 0 ? 0 : 1;
    }
    return bad_cells <= most_bad ? 0 : 1;
}
