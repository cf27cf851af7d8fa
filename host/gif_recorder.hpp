// Animated GIF of a run, at the emulated speed. GIF delays count hundredths
// of a second and viewers stretch anything under 2 to 10, so a frame shown
// for less than 2 cs is merged into the next one: what lands is the newest
// picture at each step of at least 2 cs.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "vga/frame.hpp"

namespace host {

class GifRecorder {
public:
    GifRecorder();
    ~GifRecorder();
    GifRecorder(const GifRecorder&) = delete;
    GifRecorder& operator=(const GifRecorder&) = delete;

    // Starts writing path + ".partial"; close() renames it into place. The
    // partial file is locked while it is written, so a second run recording
    // to the same name is refused rather than mixed in.
    bool open(const std::string& path, std::string* error);
    void add(const vga::Frame& frame);
    bool close(std::string* error);
    // Removes the partial file (after a failure or a signal).
    void abandon();
    const std::string& partial_path() const { return partial_; }
    std::uint64_t frames_written() const { return written_; }
    // A write failed (the disk is full ...): the recording can't be finished.
    bool failed() const;
    int failed_errno() const;

private:
    struct Impl;
    void write_pending(int delay_cs);
    std::unique_ptr<Impl> impl_;
    std::string path_, partial_;
    std::uint64_t written_ = 0;
};

}  // namespace host
