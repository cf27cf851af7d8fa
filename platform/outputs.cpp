#include "platform/outputs.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

#include "host/png_writer.hpp"

namespace platform {

namespace fs = std::filesystem;

std::string describe_errno(int err) {
    switch (err) {
        case ENOSPC:
            return "disk full";
        case EDQUOT:
            return "disk quota exceeded";
        default:
            return std::strerror(err);
    }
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
        *error =
            "cannot write recording " + path_ + ": " + describe_errno(recorder_.failed_errno());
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
        ::unlink(recorder_.partial_path().c_str());
    }
}

std::string GifSink::kept() const {
    return finished_ ? path_ + " (" + std::to_string(recorder_.frames_written()) + " frames)" : "";
}

// ---- frames folder -----------------------------------------------------------

bool FramesDirSink::open(const std::string& dir, std::string* error) {
    dir_ = dir;
    std::error_code ec;
    if (!fs::exists(dir, ec)) {
        if (::mkdir(dir.c_str(), 0777) != 0) {
            *error = "cannot make frames folder " + dir + ": " + describe_errno(errno);
            return false;
        }
        made_dir_ = true;
    }
    if (::access(dir.c_str(), W_OK) != 0) {
        *error = "cannot write frames to folder " + dir + ": " + describe_errno(errno) +
                 " (choose a writable folder)";
        return false;
    }
    return true;
}

bool FramesDirSink::frame(const vga::Frame& frame, std::string* error) {
    char name[32];
    std::snprintf(name, sizeof name, "%06zu.png", written_.size() + 1);
    const std::string path = (fs::path(dir_) / name).string();
    writing_ = path + ".partial";  // what write_png writes before renaming
    errno = 0;
    if (!host::write_png(path, frame, error)) {
        if (errno == ENOSPC || errno == EDQUOT) {
            *error = "cannot write frame " + path + ": " + describe_errno(errno);
        }
        writing_.clear();
        return false;
    }
    writing_.clear();
    written_.push_back(path);
    return true;
}

void FramesDirSink::abort() {
    if (!writing_.empty()) {
        ::unlink(writing_.c_str());
    }
    for (const std::string& path : written_) {
        ::unlink(path.c_str());
    }
    if (made_dir_) {
        ::rmdir(dir_.c_str());
    }
}

std::string FramesDirSink::kept() const {
    return written_.empty() ? "" : dir_ + "/ (" + std::to_string(written_.size()) + " frames)";
}

// ---- screenshot --------------------------------------------------------------

bool ScreenshotSink::open(const std::string& path, std::string* error) {
    path_ = path;
    partial_ = path + ".partial";
    // Tried now, so that a bad path fails before the run rather than after it.
    const int fd = ::open(partial_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0) {
        *error = "cannot write screenshot " + path + ": " + describe_errno(errno) +
                 (errno == EEXIST ? " (" + partial_ + " is there: another run is writing it)"
                                  : " (choose a writable path)");
        return false;
    }
    ::close(fd);
    ::unlink(partial_.c_str());
    return true;
}

bool ScreenshotSink::frame(const vga::Frame& frame, std::string*) {
    last_ = frame;  // a vector copied over another reuses its memory
    have_ = true;
    return true;
}

bool ScreenshotSink::finish(std::int64_t, std::string* error) {
    if (!have_) {
        *error = "no frame was displayed, so no screenshot was written to " + path_;
        return false;
    }
    finished_ = host::write_png(path_, last_, error);
    return finished_;
}

void ScreenshotSink::abort() {
    if (!finished_) {
        ::unlink(partial_.c_str());
    }
}

std::string ScreenshotSink::kept() const {
    return finished_ ? path_ : "";
}

// ---- I/O trace ---------------------------------------------------------------

TraceSink::~TraceSink() {
    if (file_ && file_ != stdout) {
        std::fclose(file_);
    }
}

bool TraceSink::open(const std::string& path, std::string* error) {
    path_ = path;
    if (path == "-") {
        file_ = stdout;
        return true;
    }
    struct stat st {};
    const bool special = ::stat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode);
    if (!special) {
        partial_ = path + ".partial";
    }
    file_ = std::fopen(special ? path.c_str() : partial_.c_str(), "w");
    if (!file_) {
        *error = "cannot write I/O trace " + path + ": " + describe_errno(errno) +
                 " (choose a writable path)";
        return false;
    }
    return true;
}

// Written directly to a pipe or socket whose reader has gone: that is
// SIGPIPE's to report (the run stops as asked), not a failed output.
bool TraceSink::reader_gone() const {
    struct stat st {};
    return partial_.empty() && std::ferror(file_) && ::fstat(::fileno(file_), &st) == 0 &&
           (S_ISFIFO(st.st_mode) || S_ISSOCK(st.st_mode));
}

bool TraceSink::frame(const vga::Frame&, std::string* error) {
    // Write errors show up once the buffer is flushed; look once a frame.
    if (std::ferror(file_) && !reader_gone()) {
        *error = "cannot write I/O trace " + path_ + ": " + describe_errno(errno);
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
    if (file_ != stdout) {
        ok = std::fclose(file_) == 0 && ok;
    }
    file_ = nullptr;
    if (ok && !partial_.empty() && std::rename(partial_.c_str(), path_.c_str()) != 0) {
        ok = false;
    }
    if (!ok) {
        *error = "cannot finish I/O trace " + path_ + ": " + describe_errno(errno);
        if (!partial_.empty()) {
            ::unlink(partial_.c_str());
        }
        return false;
    }
    finished_ = true;
    return true;
}

void TraceSink::abort() {
    if (!finished_ && !partial_.empty()) {
        ::unlink(partial_.c_str());
    }
}

std::string TraceSink::kept() const {
    return finished_ && path_ != "-" ? path_ : "";
}

}  // namespace platform
