#include "platform/output_paths.hpp"

#include <sys/stat.h>

#include <filesystem>
#include <regex>
#include <vector>

namespace platform {

namespace fs = std::filesystem;

namespace {

struct Output {
    const char* option;
    std::string path;
    bool folder;
};

// The same file or folder, whether or not it exists yet.
bool same_place(const std::string& a, const std::string& b) {
    std::error_code ec;
    if (fs::exists(a, ec) && fs::exists(b, ec)) {
        return fs::equivalent(a, b, ec);
    }
    return fs::weakly_canonical(fs::absolute(a), ec) == fs::weakly_canonical(fs::absolute(b), ec);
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

}  // namespace

std::string check_output_paths(const OutputPaths& paths) {
    std::vector<Output> outputs;
    if (!paths.record_gif.empty()) {
        outputs.push_back({"--record", paths.record_gif, false});
    }
    if (!paths.frames_dir.empty()) {
        outputs.push_back({"--frames-dir", paths.frames_dir, true});
    }
    if (!paths.screenshot_png.empty()) {
        outputs.push_back({"--screenshot", paths.screenshot_png, false});
    }
    if (!paths.trace_io.empty() && paths.trace_io != "-") {
        outputs.push_back({"--trace-io", paths.trace_io, false});
    }
    for (std::size_t i = 0; i < outputs.size(); ++i) {
        const Output& o = outputs[i];
        const std::string named = std::string(o.option) + " " + o.path;
        struct stat st {};
        const bool exists = ::stat(o.path.c_str(), &st) == 0;
        if (exists && !o.folder && S_ISDIR(st.st_mode)) {
            return named + " is a folder: name a file (for example " +
                   (fs::path(o.path) / (o.option == std::string("--record") ? "run.gif" : "x"))
                       .string() +
                   ")";
        }
        // Pictures are written whole and renamed into place, which would
        // replace a device or a pipe with a file: only the trace writes there.
        if (exists && !o.folder && !S_ISDIR(st.st_mode) && !S_ISREG(st.st_mode) &&
            o.option != std::string("--trace-io")) {
            return named + " is not a regular file: name a file";
        }
        if (exists && o.folder && !S_ISDIR(st.st_mode)) {
            return named + " is a file: name a folder for the frames";
        }
        if (exists && o.folder && holds_frames(o.path)) {
            return named +
                   " already holds numbered frames (000001.png ...): empty it or "
                   "choose another folder";
        }
        const fs::path parent = fs::absolute(o.path).parent_path();
        std::error_code ec;
        if (!exists && !fs::is_directory(parent, ec)) {
            return named + ": the folder " + fs::path(o.path).parent_path().string() +
                   " does not exist (make it first)";
        }
        for (std::size_t j = 0; j < i; ++j) {
            if (same_place(outputs[j].path, o.path)) {
                return std::string(outputs[j].option) + " and " + o.option + " both name " +
                       o.path + ": give each output its own path";
            }
        }
    }
    return {};
}

}  // namespace platform
