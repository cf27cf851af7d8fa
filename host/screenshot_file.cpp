// Screenshots saved with a key, each under the next free number.
#include "host/screenshot_file.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "host/output_file.hpp"
#include "host/png_writer.hpp"

namespace host {

bool save_numbered_png(const std::string& dir, const std::string& name, const vga::Frame& picture,
                       std::string* path, std::string* error) {
    const std::string folder = dir.empty() ? std::string(".") : dir;
    const std::string shown_folder = dir.empty() ? std::string("the current folder") : dir;
    // The folder may be reached through links (it is not ours); the files in
    // it are made and named relative to it, never through a link.
    const int dir_fd = ::open(folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (dir_fd < 0) {
        *error = "cannot save a screenshot in " + shown_folder + ": " + why_cannot_write(errno) +
                 (dir.empty() ? "" : " (or choose another folder with --screenshot-dir)");
        return false;
    }
    struct Folder {
        int fd;
        ~Folder() { ::close(fd); }
    } hold{dir_fd};
    // Written whole under a name of this process's own, then moved to the
    // numbered name only if nothing is there: a file, a link or a folder
    // already at a number is left alone and the next number is taken.
    OutputFile file;
    std::string why;
    if (!file.open_in(dir_fd, name + "-screenshot-" + std::to_string(::getpid()) + ".png", &why) ||
        !encode_png(file.fd(), picture, &why)) {
        *error = "cannot save a screenshot in " + shown_folder + ": " + why;
        return false;
    }
    const std::string prefix = dir.empty() ? "./" : dir.back() == '/' ? dir : dir + "/";
    constexpr int most = 9999;
    for (int n = 1; n <= most; ++n) {
        char numbered[16];
        std::snprintf(numbered, sizeof numbered, "-%04d.png", n);
        const int err = file.place_new(name + numbered);
        if (err == 0) {
            *path = prefix + name + numbered;
            return true;
        }
        if (err != EEXIST) {
            *error = "cannot save screenshot " + prefix + name + numbered + ": " +
                     why_cannot_write(err) + " (or choose another folder with --screenshot-dir)";
            return false;
        }
    }
    *error = "no free screenshot name in " + shown_folder + ": " + name + "-0001.png to " + name +
             "-9999.png are all taken (move them away, or use --screenshot-dir)";
    return false;
}

}  // namespace host
