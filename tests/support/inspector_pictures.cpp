// Inspector pictures in tests.
#include "tests/support/inspector_pictures.hpp"

#include <png.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>

#include "display/display.hpp"
#include "display/runtime.hpp"
#include "platform/key_script.hpp"
#include "platform/machine.hpp"
#include "tests/support/machine_fixture.hpp"

namespace test_support {

std::vector<vga::Frame> run_with_inspector(int (*main_routine)(), const std::string& keys,
                                           std::uint64_t frames, const std::string& dir) {
    // These globals outlive any one machine, so they are reset first; otherwise a pending scan
    // code, the random seed or display settings from an earlier run would carry over into this
    // one.
    reset_runtime_state();
    display = display_state{};
    platform::MachineConfig config;
    config.virtual_clock = true;
    config.headless = true;
    config.exit_throws = true;
    config.frames = frames;
    platform::KeyScript script;
    std::string error;
    if (platform::parse_key_script(keys, &script, &error)) {
        config.keys = script;
    }
    config.outputs[platform::Output::inspect_frames] = dir;
    auto owned = std::make_unique<platform::Machine>(std::move(config));
    // Taken before the move below empties `owned`; it is used only while the machine is installed.
    platform::Machine* machine = owned.get();
    platform::install_machine(std::move(owned));
    std::vector<vga::Frame> displayed;
    machine->set_displayed_sink(&displayed);
    if (machine->open_outputs(&error)) {
        try {
            main_routine();
            // Reached when the routine returns by itself. A run that ends from inside leaves
            // through RunEnded instead, and the frames gathered so far are still returned.
            machine->end_run(0);
        } catch (const platform::RunEnded&) {
        }
    }
    // Uninstalled while `displayed` still exists, since the machine was given a pointer to it.
    platform::install_machine(nullptr);
    std::vector<vga::Frame> graphics;
    for (vga::Frame& f : displayed) {
        // Frames of any other width are dropped, so positions in the result count 320-wide frames
        // only.
        if (f.width == 320) {
            graphics.push_back(std::move(f));
        }
    }
    return graphics;
}

std::string numbered_png(const std::string& dir, std::size_t number) {
    char name[32];  // room for any size_t
    // Pads to six digits, so 1 gives /000001.png, and longer numbers are not cut. A 64-bit size_t
    // has at most 20 digits: with the slash, .png and the closing null that is 26 bytes.
    std::snprintf(name, sizeof name, "/%06zu.png", number);
    return dir + name;
}

bool read_rgb_png(const std::string& path, RgbPicture* picture, std::string* error) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str())) {
        *error = path + ": " + image.message;
        return false;
    }
    image.format = PNG_FORMAT_RGB;
    picture->width = static_cast<int>(image.width);
    picture->height = static_cast<int>(image.height);
    // Sized from the RGB format set above, and replaces whatever the caller's picture held before.
    picture->rgb.assign(PNG_IMAGE_SIZE(image), 0);
    if (!png_image_finish_read(&image, nullptr, picture->rgb.data(), 0, nullptr)) {
        *error = path + ": " + image.message;
        return false;
    }
    return true;
}

Box find_colour(const RgbPicture& p, int x, int y, int w, int h, std::uint8_t r, std::uint8_t g,
                std::uint8_t b) {
    Box box;
    // The rectangle is clipped to the picture: x = -2 with w = 5 scans columns 0 to 2, and one
    // wholly outside scans nothing and leaves found false.
    for (int row = std::max(y, 0); row < std::min(y + h, p.height); ++row) {
        for (int col = std::max(x, 0); col < std::min(x + w, p.width); ++col) {
            const std::uint8_t* c = &p.rgb[(static_cast<std::size_t>(row) * p.width + col) * 3];
            if (c[0] != r || c[1] != g || c[2] != b) {
                continue;
            }
            if (!box.found) {
                // The first hit sets all four edges; starting from Box's zeros, the min calls
                // would pin x0 and y0 to 0. Hits at (5, 3) and (7, 4) give 5..7 by 3..4, a height
                // of 2.
                box = {true, col, row, col, row};
            }
            box.x0 = std::min(box.x0, col);
            box.x1 = std::max(box.x1, col);
            box.y0 = std::min(box.y0, row);
            box.y1 = std::max(box.y1, row);
        }
    }
    return box;
}

std::string compare_inspector_golden(const std::string& name, const std::string& path) {
    namespace fs = std::filesystem;
    const fs::path reference = fs::path(GOLDEN_DIR) / (name + ".png");
    std::error_code ec;
    if (!fs::exists(reference)) {
        fs::copy_file(path, reference, ec);
        return "no reference " + reference.string() +
               ": written from this run; look at it and "
               "commit it";
    }
    RgbPicture want, got;
    std::string error;
    if (!read_rgb_png(reference.string(), &want, &error) || !read_rgb_png(path, &got, &error)) {
        return error;
    }
    // The sizes count as well as the bytes: 2 by 6 and 3 by 4 pictures both hold 36 bytes.
    if (want.width == got.width && want.height == got.height && want.rgb == got.rgb) {
        return "";
    }
    const fs::path actual = fs::path(GOLDEN_DIR) / (name + "-actual.png");
    // An earlier failing run may have left this file, and copy_file refuses an existing target
    // unless told to overwrite.
    fs::copy_file(path, actual, fs::copy_options::overwrite_existing, ec);
    return "differs from " + reference.string() + "; this run's picture is " + actual.string();
}

}  // namespace test_support
