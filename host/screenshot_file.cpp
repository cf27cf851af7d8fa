#include "host/screenshot_file.hpp"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "host/png_writer.hpp"

namespace host {

bool save_numbered_png(const std::string& dir, const std::string& name, const vga::Frame& picture,
                       std::string* path, std::string* error) {
    namespace fs = std::filesystem;
    const fs::path folder = dir.empty() ? fs::path(".") : fs::path(dir);
    // Written whole under a name of our own, then linked to the numbered name:
    // link() fails rather than replace a file that is already there.
    const fs::path whole =
        folder / ("." + name + "-screenshot-" + std::to_string(getpid()) + ".png");
    if (!write_png(whole.string(), picture, error)) {
        *error = "cannot save a screenshot in " + folder.string() + ": " + *error;
        return false;
    }
    constexpr int most = 9999;
    for (int n = 1; n <= most; ++n) {
        char numbered[16];
        std::snprintf(numbered, sizeof numbered, "-%04d.png", n);
        const fs::path target = folder / (name + numbered);
        if (::link(whole.c_str(), target.c_str()) == 0) {
            ::unlink(whole.c_str());
            *path = target.string();
            return true;
        }
        if (errno != EEXIST) {
            *error = "cannot save screenshot " + target.string() + ": " + std::strerror(errno) +
                     " (choose a writable folder with --screenshot-dir)";
            ::unlink(whole.c_str());
            return false;
        }
    }
    ::unlink(whole.c_str());
    *error = "no free screenshot name in " + folder.string() + ": " + name + "-0001.png to " +
             name + "-9999.png are all taken (move them away, or use --screenshot-dir)";
    return false;
}

}  // namespace host
