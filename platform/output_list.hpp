// The run's outputs as one list, opened from the table of output kinds
// (output_kinds.hpp): the GIF, the frames folder, the screenshot and the I/O
// trace. The machine hands each frame to the list and ends it in
// one of two ways:
// - finish: every output that holds something is made complete and put in
//   place, each on its own, so one that fails loses no other; one that holds
//   nothing (a run stopped before its first frame) is removed and named.
// - abort: nothing left behind (a write error, a lost display, a second
//   stop request). Only unlink, rmdir and close: this also runs in a signal
//   handler.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "host/output_picture.hpp"
#include "platform/output_paths.hpp"
#include "platform/outputs.hpp"
#include "vga/frame.hpp"

namespace platform {

class OutputList {
public:
    // Opens every output that has a path, each to be given its frames at
    // output_scale (host::OutputPicture: raw, or N times 320x240). On failure
    // returns false with a one-line reason; what was opened is aborted.
    bool open(const OutputPaths& paths, int output_scale, std::string* error);

    // A recording, the frames folder or a screenshot: outputs of pictures.
    bool wants_frames() const { return wants_frames_; }
    // The inspector frames: they take each graphics frame's inspection.
    bool wants_inspection() const { return wants_inspection_; }
    bool inspection(const host::Inspection& inspection, std::string* error);
    // The I/O trace, when --trace-io; null after the list has ended.
    TraceSink* trace() const { return trace_; }
    // The screenshot that has no frame yet, when --screenshot.
    bool screenshot_needs_frame() const { return screenshot_ && !screenshot_->has_frame(); }

    // An output opened during the run (a recording started with a key): it
    // takes frames from now on, and ends with the others unless end_one
    // ends it first.
    void add(std::unique_ptr<Sink> sink);
    // Ends that one output now: finished in place, *kept saying what it
    // holds; or, when it fails or holds nothing, removed, with *error.
    bool end_one(Sink* sink, std::int64_t end_time_ps, std::string* kept, std::string* error);

    // A frame of the text screen or of graphics. False, with *error, when an
    // output failed.
    bool frame(const vga::Frame& frame, bool graphics, std::string* error);

    // The end. Returns false with *error (one line) when an output could not
    // be completed. `interrupted`: a stop request ended the run, perhaps
    // before its first frame, and an output that holds nothing is removed
    // rather than failed.
    bool finish(std::int64_t end_time_ps, bool interrupted, std::string* error);
    void abort();
    bool ended() const { return ended_; }

    // After finish: what the outputs hold ("run.gif (212 frames), t.txt"),
    // and those removed for holding nothing ("run.gif").
    std::string kept() const;
    std::string empty() const;

private:
    struct Entry {
        std::unique_ptr<Sink> sink;
        bool pictures;  // its kind's `pictures`: given frames at the output scale
    };
    std::vector<Entry> sinks_;
    host::OutputPicture picture_;  // each frame scaled once for every output of pictures
    std::vector<std::string> empty_;
    TraceSink* trace_ = nullptr;
    ScreenshotSink* screenshot_ = nullptr;
    bool wants_frames_ = false;
    bool wants_inspection_ = false;
    bool ended_ = false;
};

}  // namespace platform
