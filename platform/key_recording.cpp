// The recording the window's key starts, under the next free number.
#include "platform/key_recording.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "host/output_file.hpp"
#include "host/screenshot_file.hpp"
#include "host/shown.hpp"

namespace platform {

std::unique_ptr<Sink> make_key_recording(const std::string& name) {
    return std::make_unique<KeyRecordingSink>(name);
}

KeyRecordingSink::~KeyRecordingSink() {
    if (dir_fd_ >= 0) {
        ::close(dir_fd_);
    }
}

bool KeyRecordingSink::open(const std::string& dir, std::string* error) {
    const auto advised = [&dir](const std::string& why) {
        return dir.empty() ? why
                           : host::with_fix(why, "or choose another folder with --screenshot-dir");
    };
    // The folder may be reached through links (it is not ours); the file in
    // it is made relative to it, never through a link.
    dir_fd_ = ::open(dir.empty() ? "." : dir.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (dir_fd_ < 0) {
        *error = "cannot record a video in " + host::shown_folder(dir) + ": " +
                 advised(describe_errno(errno));
        return false;
    }
    const std::string prefix = host::shown_prefix(dir);
    std::string file;
    std::string why;
    // The first number free both as a file and as a recording in progress:
    // the video is written under its hidden temporary name, which the run
    // holds (a second run's recording finds it taken and moves on), and
    // appears at the number only when it is finished.
    const int err = host::take_numbered_name(
        name_, ".mp4",
        [&](const std::string& f) {
            struct stat st {};
            if (::fstatat(dir_fd_, f.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0) {
                return EEXIST;
            }
            if (errno != ENOENT) {
                return errno;
            }
            if (video_.open(prefix + f, &why)) {
                return 0;
            }
            return video_.busy() ? EEXIST : EIO;
        },
        &file);
    if (err == EEXIST) {
        *error = host::no_free_number("video", dir, name_, ".mp4");
        return false;
    }
    if (err == EIO) {
        *error = advised(why);
        return false;
    }
    if (err != 0) {
        *error = "cannot record a video as " + host::shown(prefix + file) + ": " +
                 advised(describe_errno(err));
        return false;
    }
    path_ = prefix + file;
    return true;
}

bool KeyRecordingSink::finish(std::int64_t end_time_ps, std::string* error) {
    return video_.finish(end_time_ps, error);
}

// Only unlinkat and close: this also runs in a signal handler.
void KeyRecordingSink::abort() {
    video_.abort();
}

}  // namespace platform
