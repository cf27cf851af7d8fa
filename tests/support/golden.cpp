// Golden frames: comparing a frame with its blessed PNG, and the bless step.
#include "tests/support/golden.hpp"

#include <filesystem>

#include "host/png_writer.hpp"

#ifndef GOLDEN_DIR
#error "GOLDEN_DIR must name the folder of blessed frames"
#endif

namespace test_support {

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
