// Animated GIF of a run, at the emulated speed. GIF delays count hundredths
// of a second and viewers stretch anything under 2 to 10, so a frame shown
// for less than 2 cs is merged into the next one: what lands is the newest
// picture at each step of at least 2 cs. A delay is 16 bits (655.35 s at
// most), so a picture shown longer is followed by frames that change no
// pixel and carry the rest of its time. The last picture lasts until the
// run's end, as it was shown.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "host/output_file.hpp"
#include "vga/frame.hpp"

namespace host {

class GifRecorder {
public:
    GifRecorder();
    ~GifRecorder();
    GifRecorder(const GifRecorder&) = delete;
    GifRecorder& operator=(const GifRecorder&) = delete;

    // Starts writing a temporary file beside path; close() moves it into
    // place (see OutputFile: locked while it is written, so a second run
    // recording to the same name is refused rather than mixed in, and never
    // written through or over a link).
    bool open(const std::string& path, std::string* error);
    // Frames in beam time order (Frame::time_ps).
    void add(const vga::Frame& frame);
    // end_time_ps: the beam time the run ended, which the last picture
    // lasts until.
    bool close(std::int64_t end_time_ps, std::string* error);
    // Removes the partial file (after a failure).
    void abandon();
    // Removes the partial file only: unlinkat and close, for a signal handler.
    void discard_file() { file_.discard(); }
    // GIF frames in the file so far, the ones that only carry time included.
    std::uint64_t frames_written() const { return written_; }
    // A write failed (the disk is full ...): the recording can't be finished.
    bool failed() const;
    int failed_errno() const;

private:
    struct Impl;
    void write_pending(std::int64_t delay_cs);
    bool write_picture(int delay_cs);
    bool write_time_only(int delay_cs);
    std::unique_ptr<Impl> impl_;
    std::string path_;
    OutputFile file_;
    std::uint64_t written_ = 0;
};

}  // namespace host
