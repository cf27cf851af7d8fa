// The run's outputs as one list, opened from the table of output kinds
// (output_kinds.hpp): the GIF, the video, the frames folders, the screenshot
// and the I/O trace, and the videos the recording key starts.
//
// The program's thread only hands things over: each displayed frame (with
// the trace's lines written since the one before), each inspection, a
// recording started or stopped. They wait in a short queue and are encoded
// on the list's own thread, the writer, so an output that takes longer than
// a frame never holds the program inside a service call. The queue is
// bounded: the machine looks at has_room() before it hands a frame over and,
// when there is none, waits for the writer (machine_frames.cpp says how time
// passes meanwhile).
//
// Each output ends on its own, in one of these ways:
// - finished: complete and in place (Escape, a closed window, a stop signal);
// - failed: its own write failed (a full disk, a folder removed): its partial
//   file is removed, the frames folder keeps its whole frames, a message names
//   it, and the run and every other output go on;
// - given up: a second stop request came while it was being finished: what
//   was not yet complete is removed, what was complete stays;
// - empty: it held nothing (a run stopped before its first frame), removed.
// Nothing complete is ever removed.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "host/inspection.hpp"
#include "host/output_picture.hpp"
#include "platform/output_paths.hpp"
#include "platform/outputs.hpp"
#include "vga/frame.hpp"

namespace platform {

// A line for the user from the writer: an output failed, or a recording the
// key started has ended.
struct OutputNotice {
    std::string text;
    bool trace_ended = false;  // the I/O trace failed: the machine stops tracing
};

class OutputList {
public:
    OutputList() = default;
    ~OutputList();
    OutputList(const OutputList&) = delete;
    OutputList& operator=(const OutputList&) = delete;

    // Opens every output that has a path, each to be given its frames at
    // output_scale (host::OutputPicture: raw, or N times 320x240), and starts
    // the writer. On failure returns false with a one-line reason; what was
    // opened is removed.
    bool open(const OutputPaths& paths, int output_scale, std::string* error);

    // A recording, the frames folder or a screenshot: outputs of pictures.
    bool wants_frames() const { return wants_frames_; }
    // The inspector frames: they take each graphics frame's inspection.
    bool wants_inspection() const { return wants_inspection_; }
    // The I/O trace, while it is written: lines go into it on the program's
    // thread and are written with the next frame. Null once it has ended.
    TraceSink* trace() const { return trace_; }
    // The screenshot that has been handed no frame yet, when --screenshot.
    bool screenshot_needs_frame() const { return has_screenshot_ && !screenshot_given_; }

    // Whether the queue takes one more frame or inspection now.
    bool has_room() const;
    // Waits up to `timeout` for room in the queue (or for the writer to end).
    void wait_for_room(std::chrono::nanoseconds timeout);

    // A frame of the text screen or of graphics, with the trace's lines so
    // far; or those lines alone.
    void frame(const vga::Frame& frame, bool graphics);
    void inspection(host::Inspection inspection);
    void flush_trace();

    // An output opened during the run (a recording started with a key): it
    // takes the frames handed over from now on.
    void add(std::unique_ptr<Sink> sink);
    // Ends that output once the frames handed over before now are in it:
    // finished in place or, failing or holding nothing, removed; a notice
    // says which.
    void end_one(const Sink* sink, std::int64_t end_time_ps);
    // What the writer has to say since the last call.
    std::vector<OutputNotice> take_notices();

    // The end. begin_finish hands the end over: everything queued is
    // written, then each output is finished. `interrupted`: a stop request
    // ended the run, perhaps before its first frame, and an output that
    // holds nothing is removed rather than failed.
    void begin_finish(std::int64_t end_time_ps, bool interrupted);
    // Waits up to `timeout` for the writer to be done; true when it is.
    bool wait_finished(std::chrono::nanoseconds timeout);
    // A second stop request: the writer gives up, at its next step, every
    // output not yet complete.
    void give_up();
    // The writer has not come back (a write that blocks): every output not
    // yet complete is removed now, from the program's thread.
    void give_up_now();
    // From a signal handler: removes what is not complete. Only unlink,
    // rmdir and close.
    void abort_from_signal();
    bool ended() const { return ended_; }

    // After the end, for the last line: the outputs complete and in place
    // ("run.gif (212 frames), t.txt"); those removed for holding nothing;
    // those given up; whether one failed (the run then ends with status 1).
    std::string kept() const;
    std::string empty() const;
    std::string given_up() const;
    bool any_failed() const;

private:
    enum class State : int { open, finished, failed, given_up, empty };
    // One output. The list only grows, linked through `next`, so a signal
    // handler can walk it while outputs are added.
    struct Node {
        std::unique_ptr<Sink> sink;
        bool pictures = false;        // its kind's `pictures`: frames at the output scale
        bool from_key = false;        // started by the recording key
        std::uint64_t first_job = 0;  // the first job it takes
        std::atomic<State> state{State::open};
        std::string why;  // failed: the line that said so
        std::atomic<Node*> next{nullptr};
    };
    struct Job {
        enum class Kind { frame, inspection, end_one, finish } kind = Kind::frame;
        std::uint64_t number = 0;
        vga::Frame frame;
        bool graphics = false;
        bool has_frame = false;
        std::string trace_text;
        std::unique_ptr<host::Inspection> inspection;
        const Sink* sink = nullptr;  // end_one
        std::int64_t end_time_ps = 0;
        bool interrupted = false;
    };

    std::size_t room() const;  // how many may be queued
    Node* append(std::unique_ptr<Sink> sink, bool pictures, bool from_key);
    void push(Job job);
    void start_writer();
    void write_all();
    void run(Job& job);
    void give_frame(Job& job);
    void give_inspection(const Job& job);
    void end_node(Node& node, std::int64_t end_time_ps, bool interrupted);
    void fail(Node& node, const std::string& why);
    bool giving_up() const { return give_up_.load(std::memory_order_relaxed); }
    void notify(OutputNotice notice);
    template <typename F>
    void for_each(F f) const {
        for (Node* n = head_.load(std::memory_order_acquire); n;
             n = n->next.load(std::memory_order_acquire)) {
            f(*n);
        }
    }

    // Set on the program's thread before the writer starts.
    bool wants_frames_ = false;
    bool wants_inspection_ = false;
    bool has_screenshot_ = false;
    // The program's thread's own.
    TraceSink* trace_ = nullptr;
    const Sink* trace_sink_ = nullptr;  // set at open, for the writer to know it
    bool screenshot_given_ = false;
    bool ended_ = false;
    std::uint64_t next_job_ = 1;

    std::atomic<Node*> head_{nullptr};
    Node* tail_ = nullptr;  // the program's thread's
    std::vector<std::unique_ptr<Node>> nodes_;

    mutable std::mutex mutex_;
    std::condition_variable changed_;  // a job queued, taken or done
    std::deque<Job> jobs_;
    std::size_t queued_ = 0;  // frames and inspections waiting or being written
    bool done_ = false;       // the writer has ended
    std::vector<OutputNotice> notices_;
    std::atomic<bool> give_up_{false};
    std::atomic<std::int64_t> job_ns_{0};  // the writer's time for a frame, smoothed

    host::OutputPicture picture_;  // the writer's: each frame scaled once for every output
    std::thread writer_;
};

}  // namespace platform
