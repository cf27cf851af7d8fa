// Finding and loading the video module. An installed program finds it beside itself, at the
// same place relative to the programs' folder as the install put it
// (VGA_VIDEO_MODULE_FROM_PROGRAMS); a program run from the build folder, a test or a benchmark
// takes the build's own (VGA_VIDEO_MODULE_BUILT).
#include <dlfcn.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <mutex>
#include <string>
#include <vector>

#include "host/video_stream.hpp"

namespace host {
namespace {

std::string program_folder() {
    char path[PATH_MAX];
    const ssize_t n = ::readlink("/proc/self/exe", path, sizeof path - 1);
    if (n <= 0) {
        return "";
    }
    const std::string exe(path, static_cast<std::size_t>(n));
    const auto slash = exe.rfind('/');
    return slash == std::string::npos ? "" : exe.substr(0, slash);
}

bool exists(const std::string& path) {
    return ::access(path.c_str(), R_OK) == 0;
}

struct Loaded {
    BeginVideoStream begin = nullptr;
    std::string error;  // why it could not be loaded, when begin is null
};

Loaded load() {
    std::vector<std::string> candidates;
    if (const std::string folder = program_folder(); !folder.empty()) {
        candidates.push_back(folder + "/" VGA_VIDEO_MODULE_FROM_PROGRAMS);
    }
    candidates.emplace_back(VGA_VIDEO_MODULE_BUILT);
    for (const std::string& path : candidates) {
        if (!exists(path)) {
            continue;
        }
        void* module = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (module == nullptr) {
            const char* why = ::dlerror();
            return {nullptr, "the video module " + path + " cannot be loaded (" +
                                 (why ? why : "unknown error") +
                                 "); install FFmpeg's libraries (scripts/install-deps.sh)"};
        }
        // The module stays loaded for the rest of the process: its streams' code is in it.
        void* entry = ::dlsym(module, begin_video_stream_symbol);
        if (entry == nullptr) {
            return {nullptr, "the video module " + path +
                                 " is of another version; install this build's (ninja install)"};
        }
        return {reinterpret_cast<BeginVideoStream>(entry), ""};
    }
    return {nullptr, "the video module vga-video.so is in neither " + candidates.front() +
                         " nor the build folder; reinstall the package, or build the vga_video "
                         "target"};
}

const Loaded& loaded() {
    static std::once_flag once;
    static Loaded module;
    std::call_once(once, [] { module = load(); });
    return module;
}

}  // namespace

bool load_video_module(std::string* error) {
    if (loaded().begin == nullptr) {
        *error = loaded().error;
        return false;
    }
    return true;
}

std::unique_ptr<VideoStream> begin_video_stream(const VideoSettings& settings, std::string* error) {
    if (loaded().begin == nullptr) {
        *error = "cannot record " + settings.path + ": " + loaded().error;
        return nullptr;
    }
    return std::unique_ptr<VideoStream>(loaded().begin(settings, error));
}

}  // namespace host
