// Frames as canvas pixels, and the screenshot request answered by a download.
#include "host/web/web_picture.hpp"

#include <emscripten.h>

#include <string>

#include "host/screenshot_file.hpp"

// clang-format off
EM_JS(int, web_save_picture, (const std::uint8_t* rgba, int width, int height, const char* name), {
    return Module.page.savePicture(HEAPU8.slice(rgba, rgba + width * height * 4), width, height,
                                   UTF8ToString(name));
});
// clang-format on

namespace host {

void frame_rgba(const vga::Frame& frame, std::vector<std::uint8_t>* rgba) {
    rgba->resize(static_cast<std::size_t>(frame.width) * frame.height * 4);
    std::uint8_t* out = rgba->data();
    for (int y = 0; y < frame.height; ++y) {
        out = frame.row_rgb(y, out, true);
    }
}

// The screenshot key in the browser: the page downloads the picture as
// NAME-0001.png, NAME-0002.png ... (its own count; the browser's downloads
// folder is the only place it can put a file), at the frame's own size.
bool save_numbered_png(const std::string&, const std::string& name, const vga::Frame& picture,
                       std::string* path, std::string* error) {
    std::vector<std::uint8_t> rgba;
    frame_rgba(picture, &rgba);
    const int number = web_save_picture(rgba.data(), picture.width, picture.height, name.c_str());
    if (number <= 0) {
        *error = "the page could not make the picture's PNG";
        return false;
    }
    char numbered[16];
    std::snprintf(numbered, sizeof numbered, "-%04d.png", number);
    *path = name + numbered;
    return true;
}

}  // namespace host
