// The mailbox between the program's thread and a host's drawing thread (the
// window's, the terminal's worker): frames go one way, requests (keys, close,
// pause, screenshot, the display lost) come back the other. One slot per
// direction, so nothing queues: when the drawing thread falls behind, the
// newest frame replaces the one waiting and the replaced one is counted as
// dropped. The program's thread never waits for the drawing thread here; it
// only waits, when it asks to, for requests.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>

#include "host/host.hpp"
#include "host/present_log.hpp"
#include "vga/frame.hpp"

namespace host {

class FrameMailbox {
public:
    using Clock = std::chrono::steady_clock;

    // ---- the program's thread ----

    // Leaves a frame for the drawing thread, by plain assignment (a frame's
    // pixel vector assigned over another reuses its memory). A frame still
    // waiting is replaced; it counts as dropped when it was `counted` (a
    // graphics frame, not the text screen's). Ignored once closed.
    void put(const vga::Frame& frame, bool counted = true);
    // Whether a frame is waiting for the drawing thread.
    bool waiting() const;

    // Everything the drawing thread has asked since the last call.
    Events take_requests();
    // Waits until the drawing thread asks something, closes, or deadline
    // passes; then as take_requests().
    Events wait_requests(Clock::time_point deadline);

    // ---- the drawing thread ----

    // Swaps the waiting frame into *frame (whose old buffer goes back to the
    // slot, to be reused); false, leaving *frame alone, when none is waiting.
    // *counted, when given, tells whether the frame is counted. Either way the
    // drawing thread has now looked: the next put or wake wakes it again.
    bool take(vga::Frame* frame, bool* counted = nullptr);
    // Blocks until a frame is waiting or wake_drawing() is called.
    void wait_for_work();
    // A frame taken reached the screen now.
    void presented();
    // The machine resumes after a pause: the paused time is no present
    // interval.
    void resumed();
    // Asks the program's thread something (merged with what it has not taken).
    void post(Events requests);
    // The drawing thread has ended: later frames are ignored, and the program's
    // waits return at once. A non-empty reason says the display was lost for
    // good: one line, what happened and what became of the run.
    void close(std::string lost_reason = {});

    // ---- either thread ----

    // Wakes the drawing thread (through wait_for_work and the waker): a change
    // of state besides a frame, such as pause, redraw or stop.
    void wake_drawing();
    // Called, with the mailbox's lock held, whenever the drawing thread must
    // look at the mailbox: once, until it next take()s. For a drawing thread
    // that sleeps somewhere else (in SDL, in poll). Set to nullptr before what
    // it pokes goes away; after that returns, the waker is never running.
    void set_waker(std::function<void()> waker);

    bool closed() const;
    std::string lost_reason() const;  // empty unless the display was lost
    std::uint64_t dropped() const;
    PresentLog log() const;

private:
    void wake_locked();

    mutable std::mutex mutex_;
    std::condition_variable drawing_cv_;
    std::condition_variable program_cv_;
    vga::Frame slot_;
    bool waiting_ = false;
    bool waiting_counted_ = false;
    bool woken_ = false;  // the drawing thread has been told to look
    Events requests_;
    bool closed_ = false;
    std::string lost_reason_;
    std::function<void()> waker_;
    PresentLog log_;
};

}  // namespace host
