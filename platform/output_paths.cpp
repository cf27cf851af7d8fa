// The outputs' paths, checked before the run.
#include "platform/output_paths.hpp"

#include <fcntl.h>
#include <limits.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <regex>
#include <vector>

#include "host/output_file.hpp"
#include "platform/outputs.hpp"
#include "platform/shown.hpp"

namespace platform {

namespace fs = std::filesystem;

namespace {

// An output's option and path, and what the path names.
struct NamedPath {
    const char* option;
    std::string path;
    bool folder;
    bool or_stream;            // standard output, a device or a pipe may be written directly
    std::string example_name;  // a name the file could have: "run.gif"
};

// "run.gif" for FILE.gif, "run" for FILE.
std::string example_name(std::string_view placeholder) {
    const auto dot = placeholder.find('.');
    return "run" + std::string(dot == std::string_view::npos ? "" : placeholder.substr(dot));
}

// The same file or folder, whether or not it exists yet.
bool same_place(const std::string& a, const std::string& b) {
    std::error_code ec;
    if (fs::exists(a, ec) && fs::exists(b, ec)) {
        return fs::equivalent(a, b, ec);
    }
    return fs::weakly_canonical(fs::absolute(a), ec) == fs::weakly_canonical(fs::absolute(b), ec);
}

// The words for a path that can't be looked at; empty when errno is only
// that it does not exist.
std::string unusable(const std::string& path, int err) {
    switch (err) {
        case ENAMETOOLONG: {
            const std::size_t slash = path.rfind('/');
            const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
            if (path.size() >= PATH_MAX) {
                return ": the path is " + std::to_string(path.size()) +
                       " bytes, more than the 4095 a path may have (use a shorter path)";
            }
            if (name.size() > NAME_MAX) {
                return ": the file name is " + std::to_string(name.size()) +
                       " bytes, more than the 255 a name may have (use a shorter name)";
            }
            return ": a folder name in it is longer than the 255 bytes a name may have (use a "
                   "shorter path)";
        }
        case ENOENT:
            return "";
        default:
            return ": " + host::why_cannot_write(err);
    }
}

// Whether another run holds the frames folder now: then it is that run's
// frames in it, and opening the outputs says so, naming the run.
bool in_use(const std::string& dir) {
    const int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        return false;
    }
    const bool busy = ::flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK;
    ::close(fd);
    return busy;
}

bool holds_frames(const std::string& dir) {
    static const std::regex numbered(R"([0-9]{6}\.png)");
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(dir, ec)) {
        if (std::regex_match(entry.path().filename().string(), numbered)) {
            return true;
        }
    }
    return false;
}

// A file output at a name the frames folder gives one of its frames ("--frames-dir d2
// --screenshot d2/000003.png"): found now, not when the third frame finds the name taken
// after the run has begun.
std::string frame_name_clash(const NamedPath& folder, const NamedPath& file) {
    static const std::regex numbered(R"([0-9]{6}\.png)");
    if (!folder.folder || file.folder) {
        return "";
    }
    const fs::path path(file.path);
    const std::string name = path.filename().string();
    if (!std::regex_match(name, numbered)) {
        return "";
    }
    const std::string parent = path.has_parent_path() ? path.parent_path().string() : ".";
    if (!same_place(parent, folder.path)) {
        return "";
    }
    return std::string(file.option) + " " + shown(file.path) + " is a name " + folder.option + " " +
           shown(folder.path) + " gives one of its frames: name another file";
}

}  // namespace

std::string check_screenshot_dir(const std::string& dir) {
    if (dir.empty()) {
        return "";
    }
    struct stat st {};
    const std::string named = "--screenshot-dir " + shown(dir);
    if (::stat(dir.c_str(), &st) != 0) {
        const int err = errno;
        if (err == ENOENT) {
            return named + " does not exist (make it first, or name a folder that does)";
        }
        if (const std::string why = unusable(dir, err); !why.empty()) {
            return named + why;
        }
        return named + ": " + host::why_cannot_write(err);
    }
    if (!S_ISDIR(st.st_mode)) {
        return named + " is not a folder (name the folder the keys save in)";
    }
    return "";
}

std::string check_output_paths(const OutputPaths& paths) {
    std::vector<NamedPath> outputs;
    for (const OutputKind& kind : output_kinds()) {
        const std::string& path = paths[kind.id];
        if (path.empty() || (kind.shape == OutputShape::or_stream && path == "-")) {
            continue;
        }
        outputs.push_back({kind.option.data(), path, kind.shape == OutputShape::folder,
                           kind.shape == OutputShape::or_stream, example_name(kind.placeholder)});
    }
    for (std::size_t i = 0; i < outputs.size(); ++i) {
        const NamedPath& o = outputs[i];
        const std::string named = std::string(o.option) + " " + shown(o.path);
        const bool trace = o.or_stream;
        if (trace && descriptor_named(o.path) >= 0) {
            continue;  // written to that descriptor as it is (checked when opened)
        }
        for (std::size_t j = 0; j < outputs.size(); ++j) {
            if (const std::string clash = frame_name_clash(outputs[j], o); !clash.empty()) {
                return clash;
            }
        }
        // "frames/" is the folder "frames": a trailing slash would make lstat
        // follow a link there.
        std::string bare = o.path;
        while (bare.size() > 1 && bare.back() == '/') {
            bare.pop_back();
        }
        struct stat st {};
        const bool exists = ::lstat(bare.c_str(), &st) == 0;
        if (!exists) {
            if (const std::string why = unusable(o.path, errno); !why.empty()) {
                return named + why;
            }
        }
        if (exists && S_ISLNK(st.st_mode)) {
            // Outputs never go through links: writing to what one names
            // would let whoever made it choose which file gets replaced.
            char to[PATH_MAX];
            const ssize_t n = ::readlink(bare.c_str(), to, sizeof to - 1);
            struct stat target {};
            const std::string where =
                n > 0 ? shown(std::string(to, static_cast<std::size_t>(n))) : std::string("?");
            const bool dangling = ::stat(o.path.c_str(), &target) != 0;
            return named + " is a symbolic link (to " + where +
                   (dangling ? ", which does not exist" : "") +
                   "), and outputs never write through links: name the " +
                   (o.folder ? "folder" : "file") + " itself, or a new name";
        }
        if (exists && !o.folder && S_ISDIR(st.st_mode)) {
            return named + " is a folder: name a file (for example " +
                   shown((fs::path(o.path) / o.example_name).string()) + ")";
        }
        // Pictures are written whole and renamed into place, which would
        // replace a device or a pipe with a file: only the trace writes there.
        if (exists && !o.folder && !S_ISDIR(st.st_mode) && !S_ISREG(st.st_mode) && !trace) {
            return named + " is not a regular file: name a file";
        }
        if (exists && o.folder && !S_ISDIR(st.st_mode)) {
            return named + " is a file: name a folder for the frames";
        }
        if (exists && o.folder && !in_use(o.path) && holds_frames(o.path)) {
            return named +
                   " already holds numbered frames (000001.png ...): empty it or "
                   "choose another folder";
        }
        if (!exists) {
            const std::size_t slash = bare.rfind('/');
            const std::string parent = slash == std::string::npos ? "."
                                       : slash == 0               ? "/"
                                                                  : bare.substr(0, slash);
            struct stat folder {};
            if (::stat(parent.c_str(), &folder) != 0) {
                const int err = errno;
                if (err == ENOENT) {
                    return named + ": the folder " + shown(parent) +
                           " does not exist (make it first)";
                }
                return named + unusable(o.path, err);
            }
            if (!S_ISDIR(folder.st_mode)) {
                return named + ": " + shown(parent) + " is not a folder (check the path)";
            }
        }
        for (std::size_t j = 0; j < i; ++j) {
            if (same_place(outputs[j].path, o.path)) {
                return std::string(outputs[j].option) + " and " + o.option + " both name " +
                       shown(o.path) + ": give each output its own path";
            }
        }
    }
    return {};
}

}  // namespace platform
