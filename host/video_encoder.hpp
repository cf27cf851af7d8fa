// A video file of a run through FFmpeg's libraries (in the video module, loaded by begin()), one
// video frame for every emulated frame, at the exact refresh rate the registers give as its time
// base (25175000/359200 frames a second for mode 13h: 70.086, not 70). The container follows the
// name: .mp4 holds H.264, .webm VP9, .mkv FFV1, which is lossless, so its frames decode to the very
// RGB that was put in.
//
// Matroska (.mkv, .webm) counts time in whole milliseconds and a frame's length in whole
// nanoseconds, so there the rate is as exact as a nanosecond allows (70.0863 Hz from 14268123
// ns); MP4 keeps the fraction itself.
//
// Every container also carries the pixel's shape, so that a player shows the picture at the
// monitor's 4:3, as the GIF's aspect byte and the PNG's pHYs do: 5:6 for 320x200 (tall pixels),
// 1:1 for 320x240 and for a picture scaled to 4:3. MP4 keeps it exactly (its 'pasp' box and
// H.264's own aspect field), as .mkv does (a 4:3 display shape, and FFV1's own field). WebM can
// only say the display size in whole pixels at the stored height, so 320x200 shows as 267x200:
// 4:3 to a quarter of a percent.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "host/output_file.hpp"
#include "host/video_stream.hpp"

namespace host {

// The video kinds by file name: "mp4", "webm", "mkv"; empty for any other name.
std::string video_kind(const std::string& path);

class VideoEncoder {
public:
    VideoEncoder();
    ~VideoEncoder();
    VideoEncoder(const VideoEncoder&) = delete;
    VideoEncoder& operator=(const VideoEncoder&) = delete;

    // Makes and locks the temporary file beside path (OutputFile); close() moves it into place.
    bool open(const std::string& path, std::string* error);
    // The temporary file is another run's: open failed for that reason.
    bool busy() const { return file_.busy(); }
    // Fixes the video's size, pixel shape (aspect_x wide by aspect_y tall, vga::Frame's) and
    // rate, rate_numerator / rate_denominator frames a second (the dot clock over a frame's
    // dots), before the first frame.
    bool begin(int width, int height, int aspect_x, int aspect_y, std::int64_t rate_numerator,
               std::int64_t rate_denominator, std::string* error);
    // The next frame, one frame long; a picture of another size than the video's is scaled to
    // it.
    bool add(const RgbPicture& picture, std::string* error);
    // Drains the encoder, writes the container's index and moves the file into place. A
    // recording with no frame is not a video: close() removes it and says so.
    bool close(std::string* error);
    // Drops what was encoded, the file emptied, for begin() again at another size or rate.
    bool restart(std::string* error);
    // Removes the partial file (after a failure).
    void abandon();
    // Removes the partial file only: unlinkat and close, for a signal handler.
    void discard_file() { file_.discard(); }
    std::uint64_t frames_written() const { return frames_; }

private:
    std::unique_ptr<VideoStream> stream_;
    std::string path_;
    std::string kind_;
    OutputFile file_;
    std::uint64_t frames_ = 0;
};

}  // namespace host
