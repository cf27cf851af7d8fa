// The outputs' sinks: GIF, frames folder, screenshot and I/O trace.
#include "platform/outputs.hpp"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <regex>

#include "host/png_writer.hpp"
#include "platform/shown.hpp"

namespace platform {

namespace fs = std::filesystem;

std::string describe_errno(int err) {
    return host::why_cannot_write(err);
}

// ---- GIF ---------------------------------------------------------------------

bool GifSink::open(const std::string& path, std::string* error) {
    path_ = path;
    return recorder_.open(path, error);
}

bool GifSink::frame(const vga::Frame& frame, std::string* error) {
    recorder_.add(frame);
    ++frames_;
    if (recorder_.failed()) {
        *error = "cannot write recording " + shown(path_) + ": " +
                 describe_errno(recorder_.failed_errno());
        return false;
    }
    return true;
}

bool GifSink::finish(std::int64_t end_time_ps, std::string* error) {
    finished_ = recorder_.close(end_time_ps, error);
    return finished_;
}

void GifSink::abort() {
    if (!finished_) {
        recorder_.discard_file();
    }
}

std::string GifSink::kept() const {
    return finished_ ? shown(path_) + " (" + std::to_string(recorder_.frames_written()) + " frames)"
                     : "";
}

// ---- video --------------------------------------------------------------------

bool VideoSink::open(const std::string& path, std::string* error) {
    path_ = path;
    return encoder_.open(path, error);
}

namespace {

constexpr std::int64_t second_ps = 1'000'000'000'000;
// Frames of one shape in a row after which a program's mode is taken as set.
constexpr std::size_t settled_frames = 5;

bool same_shape(const vga::Frame& a, const vga::Frame& b) {
    return a.width == b.width && a.height == b.height && a.dot_clock_hz == b.dot_clock_hz &&
           a.frame_dots == b.frame_dots;
}

}  // namespace

bool VideoSink::frame(const vga::Frame& frame, std::string* error) {
    if (!started_) {
        // Held until the mode has settled (or for a second at most): an
        // encoder started at a size or rate the program leaves at once would
        // cost as much as the recording's first second again.
        first_second_.push_back(frame);
        const std::size_t n = first_second_.size();
        bool settled = n >= settled_frames;
        for (std::size_t i = n - std::min(n, settled_frames); settled && i + 1 < n; ++i) {
            settled = same_shape(first_second_[i], frame);
        }
        if (!settled && frame.time_ps - first_second_.front().time_ps < second_ps) {
            return true;
        }
        return start_with_held(error);
    }
    if (first_second_.empty() || frame.time_ps - first_second_.front().time_ps >= second_ps) {
        first_second_.clear();
        first_second_.shrink_to_fit();
        return encode(frame, error);
    }
    const bool same = same_shape(frame, first_second_.back());
    first_second_.push_back(frame);
    if (same) {
        return encode(frame, error);
    }
    // The program has set its mode again: the video again, at this frame's shape.
    return encoder_.restart(error) && start_with_held(error);
}

// The video at the newest frame's shape, with every frame held so far.
bool VideoSink::start_with_held(std::string* error) {
    if (!start(first_second_.back(), error)) {
        return false;
    }
    for (const vga::Frame& f : first_second_) {
        if (!encode(f, error)) {
            return false;
        }
    }
    return true;
}

// The video's size, pixel shape and rate: the dot clock over a frame's dots.
bool VideoSink::start(const vga::Frame& shape, std::string* error) {
    started_ = true;
    return encoder_.begin(shape.width, shape.height, shape.aspect_x, shape.aspect_y,
                          shape.dot_clock_hz, shape.frame_dots, error);
}

bool VideoSink::encode(const vga::Frame& frame, std::string* error) {
    rgb_.resize(static_cast<std::size_t>(frame.width) * frame.height * 3);
    std::uint8_t* out = rgb_.data();
    for (int y = 0; y < frame.height; ++y) {
        out = frame.row_rgb(y, out);
    }
    return encoder_.add({frame.width, frame.height, rgb_.data()}, error);
}

bool VideoSink::finish(std::int64_t, std::string* error) {
    if (!started_ && !first_second_.empty() && !start_with_held(error)) {
        return false;
    }
    finished_ = encoder_.close(error);
    return finished_;
}

void VideoSink::abort() {
    if (!finished_) {
        encoder_.discard_file();
    }
}

std::string VideoSink::kept() const {
    return finished_ ? shown(path_) + " (" + std::to_string(encoder_.frames_written()) + " frames)"
                     : "";
}

// ---- frames folder -----------------------------------------------------------

FramesDirSink::~FramesDirSink() {
    if (dir_fd_ >= 0) {
        ::close(dir_fd_);
    }
}

bool FramesDirSink::open(const std::string& path, std::string* error) {
    // "frames/" is the folder "frames": a trailing slash would make
    // O_NOFOLLOW follow a link there.
    std::string dir = path;
    while (dir.size() > 1 && dir.back() == '/') {
        dir.pop_back();
    }
    dir_ = dir;
    const bool made = ::mkdir(dir.c_str(), 0777) == 0;
    if (!made && errno != EEXIST) {
        // ENOENT where the folder above exists (the paths check saw it): it takes no new
        // folders (/proc, /sys), which "its folder does not exist" would not say.
        struct stat above {};
        const std::string parent = fs::path(dir).parent_path().string();
        const bool no_new = errno == ENOENT &&
                            ::stat(parent.empty() ? "." : parent.c_str(), &above) == 0 &&
                            S_ISDIR(above.st_mode);
        *error = "cannot make frames folder " + shown(dir) + ": " +
                 (no_new ? "its folder takes no new folders (choose a writable path)"
                         : describe_errno(errno));
        return false;
    }
    // O_NOFOLLOW: a link at the name, even one made since the paths were
    // checked, is refused rather than written through.
    dir_fd_ = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (dir_fd_ < 0) {
        *error = errno == ELOOP
                     ? option_ + " " + shown(dir) +
                           " is a symbolic link: outputs never write through one "
                           "(name the folder itself)"
                     : "cannot write frames to folder " + shown(dir) + ": " + describe_errno(errno);
        return false;
    }
    // Held for the whole run. A folder this run made but lost to another run
    // is that run's now: it is not removed.
    if (::flock(dir_fd_, LOCK_EX | LOCK_NB) != 0) {
        *error = "cannot write frames to folder " + shown(dir) + ": " + host::lock_holder(dir_fd_) +
                 " is writing frames there now (wait for that run to end, or choose another "
                 "folder)";
        return false;
    }
    made_dir_ = made;
    if (::faccessat(dir_fd_, ".", W_OK, AT_EACCESS) != 0) {
        *error = "cannot write frames to folder " + shown(dir) + ": " + describe_errno(errno);
        return false;
    }
    // Looked at again now that the folder is ours: a run that just ended
    // may have filled it since the paths were checked.
    static const std::regex numbered(R"([0-9]{6}\.png)");
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(dir, ec)) {
        if (std::regex_match(entry.path().filename().string(), numbered)) {
            *error = option_ + " " + shown(dir) +
                     " already holds numbered frames (000001.png ...): empty it or choose "
                     "another folder";
            return false;
        }
    }
    return true;
}

bool FramesDirSink::frame(const vga::Frame& frame, std::string* error) {
    return write_numbered(
        [&frame](int fd, std::string* why) { return host::encode_png(fd, frame, why); }, error);
}

bool FramesDirSink::write_numbered(const std::function<bool(int, std::string*)>& encode,
                                   std::string* error, const std::string& named) {
    char numbered[32];
    std::snprintf(numbered, sizeof numbered, "%06zu.png", frames_written() + 1);
    const char* name = named.empty() ? numbered : named.c_str();
    const std::string path = (fs::path(dir_) / name).string();
    std::string why;
    if (!writing_.open_in(dir_fd_, name, &why) || !encode(writing_.fd(), &why)) {
        writing_.discard();
        *error = "cannot write frame " + shown(path) + ": " + why;
        return false;
    }
    // A frame never replaces anything: the folder held no numbered frames
    // and no other run writes in it.
    if (const int err = writing_.place_new(name); err != 0) {
        writing_.discard();
        *error = "cannot write frame " + shown(path) + ": " + describe_errno(err);
        return false;
    }
    written_.emplace_back(name);
    extra_ += named.empty() ? 0 : 1;
    return true;
}

// ---- inspector frames ----------------------------------------------------------

InspectFramesSink::InspectFramesSink() : FramesDirSink("--inspect-frames") {}
InspectFramesSink::~InspectFramesSink() = default;

bool InspectFramesSink::open(const std::string& dir, std::string* error) {
    std::string why;
    pictures_ = host::InspectorPictures::make(&why);
    if (!pictures_) {
        *error = "cannot draw the inspector for --inspect-frames: " + why;
        return false;
    }
    return FramesDirSink::open(dir, error);
}

bool InspectFramesSink::inspection(const host::Inspection& inspection, std::string* error) {
    std::string name;
    if (inspection.stop) {
        const std::size_t next = frames_written() + 1;
        hits_ = next == hit_frame_ ? hits_ + 1 : 1;
        hit_frame_ = next;
        char text[48];
        std::snprintf(text, sizeof text, "%06zu-hit-%d.png", next, hits_);
        name = text;
    }
    return write_numbered(
        [&](int fd, std::string* why) { return pictures_->encode_png(fd, inspection, why); }, error,
        name);
}

void FramesDirSink::abort() {
    writing_.discard();
    if (made_dir_ && written_.empty()) {
        ::rmdir(dir_.c_str());
    }
}

std::string FramesDirSink::kept() const {
    if (written_.empty()) {
        return "";
    }
    std::string what = shown(dir_) + "/ (" + std::to_string(frames_written()) + " frames";
    if (extra_ > 0) {
        what +=
            ", " + std::to_string(extra_) + (extra_ == 1 ? " watchpoint hit" : " watchpoint hits");
    }
    return what + ")";
}

// ---- screenshot --------------------------------------------------------------

bool ScreenshotSink::open(const std::string& path, std::string* error) {
    path_ = path;
    // Made and locked now: a bad path fails before the run rather than
    // after it, and a second run naming the same file is refused.
    std::string why;
    if (!file_.open(path, &why)) {
        *error = "cannot write screenshot " + shown(path) + ": " + why;
        return false;
    }
    return true;
}

bool ScreenshotSink::frame(const vga::Frame& frame, std::string*) {
    last_ = frame;  // a vector copied over another reuses its memory
    have_ = true;
    return true;
}

bool ScreenshotSink::finish(std::int64_t, std::string* error) {
    if (!have_) {
        file_.discard();
        *error = "no frame was displayed, so no screenshot was written to " + shown(path_);
        return false;
    }
    std::string why;
    if (!host::encode_png(file_.fd(), last_, &why) || !file_.commit(&why)) {
        file_.discard();
        *error = "cannot write screenshot " + shown(path_) + ": " + why;
        return false;
    }
    finished_ = true;
    return true;
}

void ScreenshotSink::abort() {
    if (!finished_) {
        file_.discard();
    }
}

std::string ScreenshotSink::kept() const {
    return finished_ ? shown(path_) : "";
}

// ---- I/O trace ---------------------------------------------------------------

namespace {

// A device or FIFO opened to write. A FIFO no program reads yet would stop the open until one
// does: that wait is said once, and a stop signal (Ctrl+C) ends it with EINTR (the handlers
// are installed without SA_RESTART), which the caller names.
int open_for_writing(const std::string& path) {
    constexpr int flags = O_WRONLY | O_NOCTTY | O_NOFOLLOW | O_CLOEXEC;
    const int fd = ::open(path.c_str(), flags | O_NONBLOCK);
    if (fd >= 0) {
        // Written to as a blocking descriptor: a full pipe waits for its reader.
        ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
        return fd;
    }
    const int err = errno;
    struct stat st {};
    if (err != ENXIO || ::stat(path.c_str(), &st) != 0 || !S_ISFIFO(st.st_mode)) {
        errno = err;
        return -1;
    }
    std::fprintf(stderr,
                 "%s: note: waiting for a program to read the I/O trace FIFO %s (Ctrl+C gives "
                 "up)\n",
                 program_invocation_short_name, shown(path).c_str());
    return ::open(path.c_str(), flags);
}

}  // namespace

TraceSink::~TraceSink() {
    if (file_ && file_ != stdout) {
        std::fclose(file_);
    }
}

bool TraceSink::open(const std::string& path, std::string* error) {
    path_ = path;
    if (path == "-") {
        file_ = stdout;
        direct_ = true;
        return true;
    }
    int fd = -1;
    if (const int named = descriptor_named(path); named >= 0) {
        // The descriptor as it is, shared with whoever else writes to it:
        // reopening its /proc link would start a file at offset 0 over the
        // program's own text, and a socket can't be reopened at all.
        fd = ::fcntl(named, F_DUPFD_CLOEXEC, 3);
        if (fd < 0) {
            *error = "cannot write I/O trace " + shown(path) + ": descriptor " +
                     std::to_string(named) + " is not open (open it, or name a file)";
            return false;
        }
        direct_ = true;
    } else {
        struct stat st {};
        // lstat: the paths check refused links; a device or pipe is written
        // in place, anything else is made whole beside its name.
        if (::lstat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode) && !S_ISLNK(st.st_mode) &&
            !S_ISDIR(st.st_mode)) {
            fd = open_for_writing(path);
            if (fd < 0) {
                *error = "cannot write I/O trace " + shown(path) + ": " +
                         (errno == EINTR ? std::string("stopped while waiting for a program to "
                                                       "read the FIFO (start its reader first)")
                                         : describe_errno(errno));
                return false;
            }
            // Looked at again on the descriptor: a regular file put at the
            // name since the lstat is made whole like any other.
            if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) {
                ::close(fd);
                fd = -1;
            } else {
                direct_ = true;
            }
        }
        if (!direct_) {
            std::string why;
            if (!whole_.open(path, &why)) {
                *error = "cannot write I/O trace " + shown(path) + ": " + why;
                return false;
            }
            fd = ::fcntl(whole_.fd(), F_DUPFD_CLOEXEC, 3);
        }
    }
    file_ = fd < 0 ? nullptr : ::fdopen(fd, "w");
    if (!file_) {
        const int err = errno;
        if (fd >= 0) {
            ::close(fd);
        }
        whole_.discard();
        *error = "cannot write I/O trace " + shown(path) + ": " + describe_errno(err);
        return false;
    }
    return true;
}

// Written directly to a pipe or socket whose reader has gone: that is
// SIGPIPE's to report (the run stops as asked), not a failed output.
bool TraceSink::reader_gone() const {
    struct stat st {};
    return direct_ && std::ferror(file_) && ::fstat(::fileno(file_), &st) == 0 &&
           (S_ISFIFO(st.st_mode) || S_ISSOCK(st.st_mode));
}

bool TraceSink::lines(const std::string& text, std::string* error) {
    std::fwrite(text.data(), 1, text.size(), file_);
    // Write errors show up once the buffer is flushed; look each time.
    if (std::ferror(file_) && !reader_gone()) {
        *error = "cannot write I/O trace " + shown(path_) + ": " + describe_errno(errno);
        return false;
    }
    return true;
}

bool TraceSink::finish(std::int64_t, std::string* error) {
    errno = 0;
    bool ok = std::fflush(file_) == 0 && !std::ferror(file_);
    if (!ok && reader_gone()) {
        ok = true;  // whoever read the trace stopped reading: theirs to choose
    }
    std::string why = describe_errno(errno);
    if (file_ != stdout) {
        if (std::fclose(file_) != 0 && ok) {
            ok = false;
            why = describe_errno(errno);
        }
    }
    file_ = nullptr;
    if (ok && !direct_ && !whole_.commit(&why)) {
        ok = false;
    }
    if (!ok) {
        *error = "cannot finish I/O trace " + shown(path_) + ": " + why;
        whole_.discard();
        return false;
    }
    finished_ = true;
    return true;
}

void TraceSink::abort() {
    if (!finished_) {
        whole_.discard();
    }
}

std::string TraceSink::kept() const {
    return finished_ && path_ != "-" ? shown(path_) : "";
}

}  // namespace platform
