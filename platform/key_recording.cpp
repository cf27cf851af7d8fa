// The recording the window's key starts, under the next free number.
#include "platform/key_recording.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "host/screenshot_file.hpp"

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
    const std::string advice =
        dir.empty() ? "" : " (or choose another folder with --screenshot-dir)";
    // The folder may be reached through links (it is not ours); the file in
    // it is made relative to it, never through a link.
    dir_fd_ = ::open(dir.empty() ? "." : dir.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (dir_fd_ < 0) {
        *error = "cannot record a video in " + host::shown_folder(dir) + ": " +
                 describe_errno(errno) + advice;
        return false;
    }
    const std::string prefix = host::shown_prefix(dir);
    std::string file;
    const int err = host::take_numbered_name(
        name_, ".mp4",
        [this](const std::string& f) {
            const int fd = ::openat(dir_fd_, f.c_str(),
                                    O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
            if (fd < 0) {
                return errno;
            }
            ::close(fd);
            return 0;
        },
        &file);
    if (err == EEXIST) {
        *error = host::no_free_number("video", dir, name_, ".mp4");
        return false;
    }
    if (err != 0) {
        *error = "cannot record a video as " + prefix + file + ": " + describe_errno(err) + advice;
        return false;
    }
    file_ = file;
    path_ = prefix + file;
    reserved_ = true;
    if (!video_.open(path_, error)) {
        abort();
        return false;
    }
    return true;
}

bool KeyRecordingSink::finish(std::int64_t end_time_ps, std::string* error) {
    if (!video_.finish(end_time_ps, error)) {
        abort();
        return false;
    }
    reserved_ = false;  // the video is at the number now
    return true;
}

// Only unlinkat and close: this also runs in a signal handler.
void KeyRecordingSink::abort() {
    video_.abort();
    if (reserved_) {
        ::unlinkat(dir_fd_, file_.c_str(), 0);
        reserved_ = false;
    }
}

}  // namespace platform
