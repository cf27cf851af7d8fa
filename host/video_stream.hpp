// The video encoding itself, which lives in a module of its own (vga-video.so, built from
// video_stream_ffmpeg.cpp against FFmpeg's libraries) and is loaded only when a run records a
// video: FFmpeg's libraries and the hundred-odd they pull in cost every start of a program,
// and of every test, tens of milliseconds of the dynamic linker's time when linked in.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

namespace host {

// An RGB picture, 3 bytes a pixel, row by row with no padding.
struct RgbPicture {
    int width = 0;
    int height = 0;
    const std::uint8_t* rgb = nullptr;
};

// What a video is begun with: written through fd (open for reading and writing, at its
// start), its container and codec chosen by kind ("mp4", "webm", "mkv"), its size, its pixel's
// shape, and its rate, rate_numerator / rate_denominator frames a second (already in lowest
// terms, each within 32 bits). path names the file in messages, as shown to the user.
struct VideoSettings {
    int fd = -1;
    std::string path;
    std::string kind;
    int width = 0;
    int height = 0;
    int aspect_x = 1;  // the pixel's shape: aspect_x wide by aspect_y tall
    int aspect_y = 1;
    std::int64_t rate_numerator = 0;
    std::int64_t rate_denominator = 0;
};

class VideoStream {
public:
    virtual ~VideoStream() = default;
    // Frame number frame_number (0, 1, 2 ...), one frame long; a picture of another size than
    // the video's is scaled to it.
    virtual bool add(const RgbPicture& picture, std::int64_t frame_number, std::string* error) = 0;
    // Drains the encoder and writes the container's index; the file is then whole.
    virtual bool finish(std::string* error) = 0;
};

// The module's one entry point: a stream begun with settings, or nullptr and *error, one line
// naming the file and what failed. Its name in the module is begin_video_stream_symbol; the
// interface's version is in the name, so a module of another build that does not match is
// refused rather than called.
using BeginVideoStream = VideoStream* (*)(const VideoSettings& settings, std::string* error);
inline constexpr char begin_video_stream_symbol[] = "vga_begin_video_stream_2";

// Loads the module (once; later calls reuse it): false and *error, one line naming the module
// and the fix, when it cannot be. Called when a recording is asked for, so that a missing
// module is said at the start of the run, not when its first frames are due.
bool load_video_module(std::string* error);
// Loads the module as load_video_module() does and begins a stream through it; nullptr and
// *error when the module cannot be loaded or the stream cannot begin.
std::unique_ptr<VideoStream> begin_video_stream(const VideoSettings& settings, std::string* error);

}  // namespace host
