// Video files: the file, its name and its frames here; the encoding in the video module.
#include "host/video_encoder.hpp"

#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdint>
#include <numeric>

#include "host/shown.hpp"

namespace host {

std::string video_kind(const std::string& path) {
    const auto dot = path.rfind('.');
    // A slash after the last dot means the dot belongs to a directory: "clips.mp4/take" has no
    // kind.
    if (dot == std::string::npos || path.find('/', dot) != std::string::npos) {
        return "";
    }
    // In any case, as the command line takes it: "x.MP4" is an MP4.
    std::string extension = path.substr(dot + 1);
    for (char& c : extension) {
        // tolower is undefined for negative values other than EOF, which a plain char holding a
        // non-ASCII byte can be.
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    for (const char* kind : {"mp4", "webm", "mkv"}) {
        if (extension == kind) {
            return extension;
        }
    }
    return "";
}

VideoEncoder::VideoEncoder() = default;
VideoEncoder::~VideoEncoder() = default;

// The name and the video module are checked before the file is opened, so a failure in either
// leaves the path untouched.
bool VideoEncoder::open(const std::string& path, std::string* error) {
    path_ = path;
    kind_ = video_kind(path);
    if (kind_.empty()) {
        *error = "cannot record " + shown(path) + ": name a .mp4, .webm or .mkv file";
        return false;
    }
    std::string why;
    if (!load_video_module(&why)) {
        *error = "cannot record " + shown(path) + ": " + why;
        return false;
    }
    if (!file_.open(path, &why)) {
        *error = "cannot write recording " + shown(path) + ": " + why;
        return false;
    }
    return true;
}

bool VideoEncoder::begin(int width, int height, int aspect_x, int aspect_y,
                         std::int64_t rate_numerator, std::int64_t rate_denominator,
                         std::string* error) {
    // The rate is reduced before the range check, so 6000000000/100000000 passes as 60/1. For a
    // rate that is not positive g is 1, which keeps the divisions below from dividing by zero.
    const std::int64_t g =
        rate_numerator > 0 && rate_denominator > 0 ? std::gcd(rate_numerator, rate_denominator) : 1;
    if (rate_numerator <= 0 || rate_denominator <= 0 || rate_numerator / g > INT32_MAX ||
        rate_denominator / g > INT32_MAX || width < 2 || height < 2 || aspect_x < 1 ||
        aspect_y < 1) {
        *error = "cannot record " + shown(path_) + ": the picture has no size or refresh rate";
        return false;
    }
    stream_ = begin_video_stream({file_.fd(), shown(path_), kind_, width, height, aspect_x,
                                  aspect_y, rate_numerator / g, rate_denominator / g},
                                 error);
    return stream_ != nullptr;
}

bool VideoEncoder::add(const RgbPicture& picture, std::string* error) {
    if (!stream_) {
        *error = "cannot record " + shown(path_) + ": the video was not begun";
        return false;
    }
    // The frame's number, counted from 0, goes with it; a frame that fails does not use up its
    // number.
    if (!stream_->add(picture, static_cast<std::int64_t>(frames_), error)) {
        return false;
    }
    ++frames_;
    return true;
}

bool VideoEncoder::close(std::string* error) {
    if (!stream_) {
        file_.discard();
        *error = "no frame was displayed, so no recording was written to " + shown(path_);
        return false;
    }
    // The stream is finished and released before the commit, since it was given this file's
    // descriptor to work with.
    if (!stream_->finish(error)) {
        abandon();
        return false;
    }
    stream_.reset();
    std::string why;
    if (!file_.commit(&why)) {
        *error = "cannot write recording " + shown(path_) + ": " + why;
        return false;
    }
    return true;
}

// Drops the stream unfinished and empties the same open file. add() then fails until begin() makes
// a new stream, whose frames count from 0 again.
bool VideoEncoder::restart(std::string* error) {
    stream_.reset();
    frames_ = 0;
    // ftruncate leaves the file offset where it was; without the seek, a write there would put a
    // gap of zeros at the start.
    if (::ftruncate(file_.fd(), 0) != 0 || ::lseek(file_.fd(), 0, SEEK_SET) != 0) {
        *error = "cannot write recording " + shown(path_) + ": " + why_cannot_write(errno);
        return false;
    }
    return true;
}

void VideoEncoder::abandon() {
    stream_.reset();
    file_.discard();
}

}  // namespace host
