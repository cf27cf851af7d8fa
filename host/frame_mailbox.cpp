// The mailbox between the program's thread and a host's drawing thread.
#include "host/frame_mailbox.hpp"

#include <utility>

namespace host {
namespace {

// Steady-clock nanoseconds: the epoch is arbitrary, so only differences between two readings mean
// anything.
std::int64_t now_ns() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               FrameMailbox::Clock::now().time_since_epoch())
        .count();
}

}  // namespace

void FrameMailbox::put(const vga::Frame& frame, bool counted) {
    std::lock_guard lock(mutex_);
    if (closed_) {
        return;
    }
    if (waiting_ && waiting_counted_) {
        log_.dropped();  // the drawing thread had not taken it yet
    }
    slot_ = frame;
    waiting_ = true;
    waiting_counted_ = counted;
    wake_locked();
}

bool FrameMailbox::waiting() const {
    std::lock_guard lock(mutex_);
    return waiting_;
}

Events FrameMailbox::take_requests() {
    std::lock_guard lock(mutex_);
    // Leaves an empty Events behind, so each request is handed over once.
    return std::exchange(requests_, {});
}

Events FrameMailbox::wait_requests(Clock::time_point deadline) {
    std::unique_lock lock(mutex_);
    // The condition is tested before sleeping, so a request posted earlier is not missed. After
    // close() this returns at once, and on a timeout the result may be empty.
    program_cv_.wait_until(lock, deadline, [&] { return !requests_.empty() || closed_; });
    return std::exchange(requests_, {});
}

bool FrameMailbox::take(vga::Frame* frame, bool* counted) {
    std::lock_guard lock(mutex_);
    // Cleared even when no frame waits; otherwise wake_locked() would keep returning early and a
    // sleeper outside wait_for_work() would not be poked again.
    woken_ = false;
    if (!waiting_) {
        return false;
    }
    // The slot now holds the caller's old picture, which waiting_ = false marks as stale until
    // put() overwrites it.
    std::swap(slot_, *frame);
    waiting_ = false;
    if (counted) {
        *counted = waiting_counted_;
    }
    return true;
}

void FrameMailbox::wait_for_work() {
    std::unique_lock lock(mutex_);
    // waiting_ is tested too, because set_waker() can clear woken_ while a frame is still in the
    // slot.
    drawing_cv_.wait(lock, [&] { return waiting_ || woken_; });
    woken_ = false;
}

void FrameMailbox::presented() {
    std::lock_guard lock(mutex_);
    log_.presented(now_ns());
}

void FrameMailbox::resumed() {
    std::lock_guard lock(mutex_);
    log_.resumed();
}

void FrameMailbox::post(Events requests) {
    if (requests.empty()) {
        return;
    }
    {
        std::lock_guard lock(mutex_);
        requests_.merge(std::move(requests));
    }
    program_cv_.notify_all();
}

void FrameMailbox::close(std::string lost_reason) {
    {
        std::lock_guard lock(mutex_);
        closed_ = true;
        // The first non-empty reason stays; a later close() cannot replace it.
        if (lost_reason_.empty()) {
            lost_reason_ = std::move(lost_reason);
        }
    }
    program_cv_.notify_all();
}

void FrameMailbox::wake_drawing() {
    std::lock_guard lock(mutex_);
    wake_locked();
}

void FrameMailbox::set_waker(std::function<void()> waker) {
    std::lock_guard lock(mutex_);
    waker_ = std::move(waker);
    // A wake given through the old waker may be unanswered; clearing it lets the next put() or
    // wake_drawing() reach the new one.
    woken_ = false;
}

// The caller holds mutex_, which is not recursive: a waker that calls back into the mailbox on
// this thread would deadlock.
void FrameMailbox::wake_locked() {
    if (woken_) {
        return;  // told already, and not looked since
    }
    woken_ = true;
    drawing_cv_.notify_one();
    if (waker_) {
        waker_();
    }
}

bool FrameMailbox::closed() const {
    std::lock_guard lock(mutex_);
    return closed_;
}

std::string FrameMailbox::lost_reason() const {
    std::lock_guard lock(mutex_);
    return lost_reason_;
}

std::uint64_t FrameMailbox::dropped() const {
    std::lock_guard lock(mutex_);
    return log_.dropped_count();
}

PresentLog FrameMailbox::log() const {
    std::lock_guard lock(mutex_);
    return log_;
}

}  // namespace host
