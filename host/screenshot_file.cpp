// Screenshots saved with a key, each under the next free number.
#include "host/screenshot_file.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "host/output_file.hpp"
#include "host/png_writer.hpp"
#include "host/shown.hpp"

namespace host {

int take_numbered_name(const std::string& name, const char* extension,
                       const std::function<int(const std::string&)>& take, std::string* file) {
    for (int n = 1; n <= most_numbered_files; ++n) {
        char number[16];
        std::snprintf(number, sizeof number, "-%04d", n);
        *file = name + number + extension;
        if (const int err = take(*file); err != EEXIST) {
            return err;
        }
    }
    return EEXIST;
}

std::string shown_prefix(const std::string& dir) {
    return dir.empty() ? "./" : dir.back() == '/' ? dir : dir + "/";
}

std::string shown_folder(const std::string& dir) {
    return dir.empty() ? std::string("the current folder") : shown(dir);
}

std::string no_free_number(const char* what, const std::string& dir, const std::string& name,
                           const char* extension) {
    char last[16];
    std::snprintf(last, sizeof last, "-%04d", most_numbered_files);
    return std::string("no free ") + what + " name in " + shown_folder(dir) + ": " + name +
           "-0001" + extension + " to " + name + last + extension +
           " are all taken (move them away, or use --screenshot-dir)";
}

bool save_numbered_png(const std::string& dir, const std::string& name, const vga::Frame& picture,
                       std::string* path, std::string* error) {
    const std::string folder = dir.empty() ? std::string(".") : dir;
    const std::string folder_shown = shown_folder(dir);
    // The folder may be reached through links (it is not ours); the files in
    // it are made and named relative to it, never through a link.
    const int dir_fd = ::open(folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (dir_fd < 0) {
        const std::string why = why_cannot_write(errno);
        *error =
            "cannot save a screenshot in " + folder_shown + ": " +
            (dir.empty() ? why : with_fix(why, "or choose another folder with --screenshot-dir"));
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
        *error = "cannot save a screenshot in " + folder_shown + ": " + why;
        return false;
    }
    const std::string prefix = shown_prefix(dir);
    std::string numbered;
    const int err = take_numbered_name(
        name, ".png", [&file](const std::string& f) { return file.place_new(f); }, &numbered);
    if (err == 0) {
        *path = prefix + numbered;
        return true;
    }
    if (err != EEXIST) {
        *error = "cannot save screenshot " + shown(prefix + numbered) + ": " +
                 with_fix(why_cannot_write(err), "or choose another folder with --screenshot-dir");
        return false;
    }
    *error = no_free_number("screenshot", dir, name, ".png");
    return false;
}

}  // namespace host
