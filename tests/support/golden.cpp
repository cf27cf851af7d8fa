// Golden frames: comparing a frame with its blessed PNG, and the bless step.
#include "tests/support/golden.hpp"

#include <png.h>

#include <filesystem>
#include <vector>

#include "host/png_writer.hpp"

#ifndef GOLDEN_DIR
#error "GOLDEN_DIR must name the folder of blessed frames"
#endif

namespace test_support {

namespace {

// A frame whose palette changes part-way is kept as a true-colour PNG: it is
// compared colour by colour, as the viewer sees it.
bool same_colours(const std::string& path, const vga::Frame& frame, std::string* error) {
    // The two kinds of false are told apart by `error`: it is filled when the PNG cannot be read
    // and left alone when the size or a colour differs. compare_golden relies on this to choose
    // its message.
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (png_image_begin_read_from_file(&image, path.c_str()) == 0) {
        *error = "cannot read " + path + ": " + image.message;
        return false;
    }
    // Set before PNG_IMAGE_SIZE, which works out the buffer from it: 320 by 200 in RGB needs
    // 192000 bytes.
    image.format = PNG_FORMAT_RGB;
    std::vector<unsigned char> rgb(PNG_IMAGE_SIZE(image));
    if (png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr) == 0) {
        *error = "cannot read " + path + ": " + image.message;
        return false;
    }
    // Has to precede the loop, which indexes the reference by the frame's own size and would run
    // past the end of a smaller one.
    if (static_cast<int>(image.width) != frame.width ||
        static_cast<int>(image.height) != frame.height) {
        return false;
    }
    for (int y = 0; y < frame.height; ++y) {
        for (int x = 0; x < frame.width; ++x) {
            const unsigned char* p = &rgb[(static_cast<std::size_t>(y) * frame.width + x) * 3];
            // Looked up by position, because one index can stand for different colours above and
            // below a palette change.
            const vga::Rgb c = frame.colour_at(x, y);
            if (p[0] != c.r || p[1] != c.g || p[2] != c.b) {
                return false;
            }
        }
    }
    return true;
}

}  // namespace

// A frame of one palette is compared by index and palette, one whose palette changes by the
// colours shown.
std::string compare_golden(const std::string& name, const vga::Frame& frame) {
    namespace fs = std::filesystem;
    const fs::path reference = fs::path(GOLDEN_DIR) / (name + ".png");
    const fs::path actual = fs::path(GOLDEN_DIR) / (name + "-actual.png");
    std::string error;
    if (!fs::exists(reference)) {
        if (!host::write_png(reference.string(), frame, &error)) {
            return "cannot bless " + reference.string() + ": " + error;
        }
        return "no reference for '" + name + "': wrote " + reference.string() +
               "; look at it and commit it if it is right";
    }
    if (!frame.one_palette()) {
        if (same_colours(reference.string(), frame, &error)) {
            // Clears away the picture an earlier mismatch left, so that it does not outlive the
            // failure; remove does nothing when there is no such file.
            fs::remove(actual);
            return "";
        }
        if (!error.empty()) {
            return error;
        }
        host::write_png(actual.string(), frame, &error);
        return "frame '" + name + "' differs from " + reference.string() + ": see " +
               actual.string();
    }
    // Read back as indices and a palette, so a frame that looks the same but uses other indices
    // counts as different, and so does another pixel aspect.
    vga::Frame blessed;
    if (!host::read_png(reference.string(), &blessed, &error)) {
        return error;
    }
    // The PNG keeps the palette widened to 8 bits; compare what the viewer sees.
    const bool same = blessed.width == frame.width && blessed.height == frame.height &&
                      blessed.pixels == frame.pixels && blessed.palette == frame.palette &&
                      blessed.aspect_x == frame.aspect_x && blessed.aspect_y == frame.aspect_y;
    if (same) {
        fs::remove(actual);
        return "";
    }
    host::write_png(actual.string(), frame, &error);
    return "frame '" + name + "' differs from " + reference.string() + ": see " + actual.string();
}

}  // namespace test_support
