// The beam's clock and the waits of the program's thread.
#include "platform/clock.hpp"

#include <algorithm>

namespace platform {

namespace {

// A timing with no vertical retrace (a program set nonsense): a key wait
// still moves on, in steps of 20 ms.
constexpr std::int64_t no_retrace_wait_ps = 20'000'000'000;
// Hosts wait for events with millisecond resolution at best; the last
// stretch before an instant is slept precisely, without the host.
constexpr std::int64_t host_wait_margin_ps = 2'000'000'000;  // 2 ms

}  // namespace

Clock::Clock(vga::Adapter& adapter, bool virtual_time, Waiting& waiting)
    : adapter_(adapter),
      virtual_(virtual_time),
      waiting_(waiting),
      wall_origin_(std::chrono::steady_clock::now()) {}

std::int64_t Clock::wall_ps() const {
    const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(
                        std::chrono::steady_clock::now() - wall_origin_)
                        .count();
    return static_cast<std::int64_t>(ns) * 1000;
}

void Clock::wait_until(std::int64_t t_ps) {
    if (virtual_) {
        virtual_ps_ = std::max(virtual_ps_, t_ps);
        adapter_.advance_to(virtual_ps_);
        return;
    }
    for (;;) {
        const std::int64_t left = t_ps - wall_ps();
        if (left <= 0) {
            break;
        }
        if (left > host_wait_margin_ps) {
            waiting_.wait_for_events((left - host_wait_margin_ps / 2) / 1000);
        } else {
            waiting_.sleep_precisely(left / 1000);
        }
    }
    // The beam at the instant waited for, even when the host woke late: a
    // spin on the retrace bit must see the retrace it waited for, however
    // short.
    adapter_.advance_to(t_ps);
}

void Clock::wait_for_input() {
    const std::int64_t next = adapter_.next_retrace_start_ps();
    const std::int64_t now = adapter_.now_ps();
    wait_until(next - now < no_retrace_wait_ps ? next : now + no_retrace_wait_ps);
    charge(0);  // the real clock: on to the wall clock's time
}

std::uint8_t Clock::read_input_status_1() {
    charge(port_access_ps);
    if (last_access_was_status_ &&
        adapter_.in_vertical_retrace() == ((last_status_ & vga::status_vertical_retrace) != 0)) {
        if (const auto edge = adapter_.next_retrace_edge_ps()) {
            wait_until(*edge);
        } else {
            wait_for_input();  // a timing without retrace: don't spin the host
        }
    }
    last_status_ = adapter_.in8(vga::port::input_status_1);
    last_access_was_status_ = true;
    return last_status_;
}

void Clock::hold_for(std::chrono::steady_clock::duration paused) {
    wall_origin_ += paused;
}

}  // namespace platform
