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
// A spin on input status 1 under the real clock takes the beam to the next
// edge at once, ahead of the wall clock: the program sees every edge it polls
// for, however late the host gives its thread a turn, as the beam leads by
// more than a host's late turn or late wake-up (tens of microseconds on a
// busy machine, a millisecond for an event wait, a few for a turn on an
// overloaded one). Past the longest lead the thread waits in the host until
// the lead is down to the one kept: 8 ms between, so the thread wakes about
// 125 times a second in a spin, not 500 (each wake-up also takes the host's
// events: a window's costs a core a point or more at 500).
constexpr std::int64_t spin_lead_most_ns = 12'000'000;  // 12 ms
constexpr std::int64_t spin_lead_kept_ns = 4'000'000;   // 4 ms
// A host whose clock and sleeps are coarse takes the beam at once to an edge
// nearer than this.
constexpr std::int64_t coarse_jump_ps = 1'000'000'000;  // 1 ms

}  // namespace

Clock::Clock(vga::Adapter& adapter, bool virtual_time, Waiting& waiting)
    : adapter_(adapter),
      virtual_(virtual_time),
      waiting_(waiting),
      wall_origin_(std::chrono::steady_clock::now()) {}

// In slow motion the beam moves 1/slow_ as fast as the wall clock, from
// where it was when the speed last changed.
std::int64_t Clock::wall_ps() const {
    if (holds_ > 0) {
        return held_at_ps_;
    }
    const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(
                        std::chrono::steady_clock::now() - wall_origin_)
                        .count();
    const std::int64_t ps = static_cast<std::int64_t>(ns) * 1000;
    // Full speed without a division: a spin reads this at every edge.
    return wall_base_ps_ + (slow_ == 1 ? ps : ps / slow_);
}

void Clock::set_slow_factor(int factor) {
    if (holds_ > 0) {
        slow_ = std::max(factor, 1);  // release() starts from the held time at this speed
        return;
    }
    const std::int64_t at = wall_ps();
    wall_origin_ = std::chrono::steady_clock::now();
    wall_base_ps_ = at;
    slow_ = std::max(factor, 1);
}

void Clock::wait_until(std::int64_t t_ps) {
    if (virtual_) {
        virtual_ps_ = std::max(virtual_ps_, t_ps);
        adapter_.advance_to(virtual_ps_);
        return;
    }
    const std::int64_t margin = waiting_.sleeps_precisely() ? host_wait_margin_ps : 0;
    for (;;) {
        // What is left, in the wall clock's time.
        const std::int64_t left = (t_ps - wall_ps()) * slow_;
        if (left <= 0) {
            break;
        }
        if (left > margin) {
            waiting_.wait_for_events((left - margin / 2) / 1000);
        } else {
            waiting_.sleep_precisely(left / 1000);
        }
    }
    // The beam at the instant waited for, even when the host woke late: a
    // spin on the retrace bit must see the retrace it waited for, however
    // short.
    adapter_.advance_to(t_ps);
    unread_ps_ = 0;
}

void Clock::wait_for_input() {
    const std::int64_t next = adapter_.next_retrace_start_ps();
    const std::int64_t now = adapter_.now_ps();
    wait_until(next - now < no_retrace_wait_ps ? next : now + no_retrace_wait_ps);
    catch_up();
}

std::uint8_t Clock::read_input_status_1_in_general(std::uint8_t watched) {
    if (virtual_) [[likely]] {
        // The same rule as below, virtual time's part of it, with the
        // adapter's status cursor stepped in place: a spin on both bits (the
        // spin of nearly every loop) moves to the next edge of its table.
        virtual_ps_ += port_access_ps;
        adapter_.advance_to(virtual_ps_);
        if (last_access_was_status_) {
            const std::uint8_t wanted =
                (watched & beam_bits) != 0 ? watched & beam_bits : beam_bits;
            if (((adapter_.input_status_1_bits() ^ last_status_) & wanted) == 0) {
                const std::int64_t edge =
                    wanted == beam_bits ? adapter_.next_status_change_ps() : -1;
                if (edge >= 0) [[likely]] {
                    virtual_ps_ = std::max(virtual_ps_, edge);
                    adapter_.advance_to(virtual_ps_);
                    adapter_.status_edge_reached(edge);
                } else {
                    spin_to_next_edge(wanted);
                }
            }
        }
        const std::uint8_t v = adapter_.read_input_status_1();
        changed_ = last_access_was_status_ ? (v ^ last_status_) & beam_bits : 0;
        last_status_ = v;
        last_access_was_status_ = true;
        return v;
    }
    if (!last_access_was_status_) {
        // The first read of a loop: the program did other work since it last
        // watched the beam, and finds it at the wall clock's time now (or
        // where a spin took it ahead).
        catch_up();
        loop_ignores_ = 0;
        changed_ = 0;
    } else if (waiting_.sleeps_precisely()) {
        // A repeated read (a spin): the beam goes to the next edge of either
        // bit, or of the bits a wait is known to be for, as in virtual time,
        // and the wall clock follows (lead_to). Not a catch-up: a spin that
        // the host left without a turn for longer than a line would find
        // horizontal blanks passed that a line counter must see.
        const std::uint8_t wanted = watched != 0 ? watched & beam_bits : beam_bits;
        if (((adapter_.input_status_1_bits() ^ last_status_) & wanted) == 0) {
            spin_to_next_edge(wanted);
        }
    } else {
        catch_up();
        // A host whose clock and sleeps are coarse (a browser's): a bit that
        // changed at the last read, while the program read on, is taken for
        // one its loop does not wait for, so a wait for the vertical retrace
        // sleeps through the horizontal blanks in one step.
        loop_ignores_ |= changed_;
        std::uint8_t wanted = watched != 0 ? watched & beam_bits : beam_bits & ~loop_ignores_;
        if (wanted == 0) {
            wanted = beam_bits;
        }
        if (((adapter_.input_status_1_bits() ^ last_status_) & wanted) == 0) {
            spin_to_next_edge(wanted);
        }
    }
    const std::uint8_t v = adapter_.read_input_status_1();
    changed_ = last_access_was_status_ ? (v ^ last_status_) & beam_bits : 0;
    last_status_ = v;
    last_access_was_status_ = true;
    return v;
}

void Clock::spin_to_next_edge(std::uint8_t bits) {
    const std::optional<std::int64_t> edge = adapter_.next_status_edge_ps(bits);
    if (!edge) {
        wait_for_input();  // a timing without such an edge: don't spin the host
        return;
    }
    if (virtual_) {
        wait_until(*edge);
        return;
    }
    if (waiting_.sleeps_precisely()) {
        const std::int64_t wall = lead_to(*edge);
        // A spin that the host left without a turn, or woke from the lead's
        // wait, later than the lead finds the edge behind the wall clock:
        // the rest slips, as a late host's time does in catch_up(). The
        // program's next reads, spin or not, then find the beam where the
        // spin left it instead of past the lines it was counting.
        if (const std::int64_t behind = wall - *edge; behind > 0) [[unlikely]] {
            slip(behind);
        }
        adapter_.advance_to(*edge);
        unread_ps_ = 0;
        return;
    }
    // A host whose clock and sleeps are coarse (a browser's clock moves in
    // steps of 0.1 ms, its timers in milliseconds) would read up to a near
    // edge until its clock ticks past it: the beam goes to the edge at once,
    // under a millisecond ahead of the wall clock, which then catches up.
    if (*edge - wall_ps() < coarse_jump_ps) {
        adapter_.advance_to(*edge);
    } else {
        wait_until(*edge);
    }
}

// The beam is about to go to t_ps, ahead of the wall clock: the host's event
// wait first, while that would put it more than the longest lead ahead, so
// the beam (and the frames the retraces present) keeps within a few
// milliseconds of the wall clock. The lead kept absorbs the wait's late
// wake-up; only the step to a retrace start needs a precise sleep.
std::int64_t Clock::lead_to(std::int64_t t_ps) {
    if (t_ps >= adapter_.next_retrace_start_ps()) {
        // The retrace start presents the frame: there the lead is the kept
        // one, to the precision of the host's sleep, so that frames reach
        // the host at even intervals, not up to 2 ms earlier or later.
        wait_until(t_ps - spin_lead_kept_ns * 1000 / slow_);
        return wall_ps();
    }
    // One read of the wall clock an edge (a spin passes some 50,000 edges
    // a second), which the caller's check for a late host uses too.
    for (;;) {
        const std::int64_t wall = wall_ps();
        const std::int64_t lead_ns = (t_ps - wall) * slow_ / 1000;
        if (lead_ns <= spin_lead_most_ns) {
            return wall;
        }
        waiting_.wait_for_events(lead_ns - spin_lead_kept_ns);
    }
}

void Clock::hold_for(std::chrono::steady_clock::duration d) {
    wall_origin_ += d;
}

// The beam falls behind the wall clock by `beam_ps` of its time for good.
void Clock::slip(std::int64_t beam_ps) {
    slipped_ps_ += beam_ps;
    if (holds_ > 0) {
        held_at_ps_ -= beam_ps;
    } else {
        wall_base_ps_ -= beam_ps;
    }
}

void Clock::hold() {
    if (holds_ == 0) {
        held_at_ps_ = wall_ps();
    }
    ++holds_;
}

void Clock::release() {
    if (holds_ == 0 || --holds_ > 0) {
        return;
    }
    wall_origin_ = std::chrono::steady_clock::now();
    wall_base_ps_ = held_at_ps_;
}

}  // namespace platform
