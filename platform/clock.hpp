// The machine's clock: the beam's time, virtual or real, and every wait of
// the program's thread. The program's thread passes time only here, so a host
// that has no threads or signals of its own (a browser) can take over the
// waiting by implementing `Waiting`.
//
// - virtual: deterministic. Every port access, video byte and keyboard call
//   charges a fixed bus time; a wait jumps straight to its end.
// - real: the beam follows the wall clock; a wait sleeps in the host's event
//   wait (keys and a closed window are taken meanwhile), the last stretch
//   before the instant precisely where the host can sleep more precisely. A
//   spin on 3DAh runs the beam up to a few milliseconds ahead of the wall
//   clock instead, edge by edge.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>

#include "vga/adapter.hpp"

namespace platform {

// Virtual time charged per access, so that loops that never wait still move
// the beam. Figures of an ISA-bus VGA: about a microsecond per I/O cycle, a
// quarter of one per video-memory byte; a keyboard call is a system call.
inline constexpr std::int64_t port_access_ps = 1'000'000;
inline constexpr std::int64_t video_byte_ps = 250'000;
inline constexpr std::int64_t keyboard_call_ps = 20'000'000;
// The mode set: about 900 register writes and the 64000-byte clear.
inline constexpr std::int64_t mode_set_ps = 900 * port_access_ps + 64000 * video_byte_ps;
// The real clock's bus time between readings of the wall clock: 256 video
// bytes or 64 port accesses, a few microseconds of the host's time.
inline constexpr std::int64_t wall_read_ps = 64'000'000;
// The furthest the real clock moves the beam in one catch-up: 2 ms, an eighth
// of a frame. Between two catch-ups the program's thread runs for some
// microseconds; a longer gap is the host's, not the program's.
inline constexpr std::int64_t longest_catch_up_ps = 2'000'000'000;

// How the program's thread passes real time. The machine waits in its host,
// so a window stays responsive, and sees a stop request on every wake-up.
class Waiting {
public:
    virtual ~Waiting() = default;
    // Waits up to timeout_ns for the host's events and takes them; returns
    // early when something happens.
    virtual void wait_for_events(std::int64_t timeout_ns) = 0;
    // Sleeps precisely for a short time (a couple of milliseconds at most).
    virtual void sleep_precisely(std::int64_t ns) = 0;
    // False where the event wait is as precise as anything the host has (a
    // browser's timer): a wait is then one event wait, to the instant.
    virtual bool sleeps_precisely() const { return true; }
};

class Clock {
public:
    Clock(vga::Adapter& adapter, bool virtual_time, Waiting& waiting);

    bool virtual_time() const { return virtual_; }

    // An access that costs ps of bus time: the virtual clock moves on by it,
    // the real clock to the wall clock's time. Reading the wall clock costs
    // more than a store (in a browser it is a call out of the module), so
    // the real clock reads it once per wall_read_ps of bus time charged, and
    // at every status read and wait, whose timing the program watches.
    void charge(std::int64_t ps) {
        if (virtual_) {
            virtual_ps_ += ps;
            adapter_.advance_to(virtual_ps_);
        } else {
            unread_ps_ += ps;
            if (unread_ps_ >= wall_read_ps) {
                catch_up();
            }
        }
    }
    // The real clock: the beam on to the wall clock's time now. A host that
    // left the program's thread without a turn for longer than
    // `longest_catch_up_ps` (the process descheduled on a busy machine, a
    // slow call) does not make the beam run ahead by that much, leaving the
    // program frames it never saw: time slips instead, and the beam goes on
    // from a little ahead of where it was.
    void catch_up() {
        if (!virtual_) {
            unread_ps_ = 0;
            const std::int64_t wall = wall_ps();
            const std::int64_t ahead = wall - adapter_.now_ps();
            if (ahead > longest_catch_up_ps) [[unlikely]] {
                slip(ahead - longest_catch_up_ps);
                adapter_.advance_to(wall - (ahead - longest_catch_up_ps));
                return;
            }
            adapter_.advance_to(wall);
        }
    }
    // The real time slipped so far because the host was late.
    std::int64_t slipped_ps() const { return slipped_ps_; }

    // The program's thread waits until the beam reaches t_ps.
    void wait_until(std::int64_t t_ps);
    // One step of a wait for a key: to the next vertical retrace start, or
    // 20 ms on where the timing has no retrace.
    void wait_for_input();

    // Input status 1 (3DAh): a read that repeats bits 0 (display inactive)
    // and 3 (vertical retrace) of the read straight before it is a spin: the
    // beam moves to the next edge of either bit instead of the program
    // burning the host's processor. The first read of a "wait until no
    // retrace" loop is never a spin, so no frame is lost. The virtual clock
    // jumps; the real one goes to the edge at once too, however late the
    // host gave the thread its turn, so the program reads every edge it
    // polls for, and waits in the host only when that would put the beam
    // more than a few milliseconds ahead of the wall clock. (Where the host's
    // clock and sleeps are coarse, edges under a millisecond ahead are gone
    // to at once, further ones waited for, and a bit that changes while the
    // program reads on is taken for one its loop ignores.)
    // `watched`: the bits a wait is known to be for (the port library's
    // retrace wait). Returns the value read.
    std::uint8_t read_input_status_1(std::uint8_t watched = 0) {
        // Virtual time, a spin on both bits (nearly every read of a status
        // loop): the adapter's status cursor takes it in place.
        if (virtual_ && last_access_was_status_ && (watched & beam_bits) == 0) [[likely]] {
            std::int64_t t = virtual_ps_ + port_access_ps;
            const int v = adapter_.spin_read_input_status_1(t, last_status_);
            if (v >= 0) [[likely]] {
                virtual_ps_ = t;
                changed_ = static_cast<std::uint8_t>((v ^ last_status_) & beam_bits);
                last_status_ = static_cast<std::uint8_t>(v);
                return last_status_;
            }
        }
        return read_input_status_1_in_general(watched);
    }
    // Any other access ends a run of status reads.
    void other_access() { last_access_was_status_ = false; }

    // The real clock's origin moves on by `d`: the beam is that much behind
    // the wall clock from now on.
    void hold_for(std::chrono::steady_clock::duration d);
    // A paused machine, or one waiting for its outputs: the real clock stands
    // still from hold() to the matching release(), so the beam resumes where
    // it stopped, at the speed set by then. Holds nest.
    void hold();
    void release();
    // Slow motion (real clock): the beam, and with it the program, runs
    // `factor` times slower than the wall clock; 1 is full speed. A change
    // takes effect from where the beam is, held or running. The virtual
    // clock runs free whatever the factor.
    void set_slow_factor(int factor);
    int slow_factor() const { return slow_; }

private:
    static constexpr std::uint8_t beam_bits =
        vga::status_display_inactive | vga::status_vertical_retrace;
    std::uint8_t read_input_status_1_in_general(std::uint8_t watched);
    std::int64_t wall_ps() const;
    void slip(std::int64_t beam_ps);
    void spin_to_next_edge(std::uint8_t bits);
    // Holds the beam back while t_ps is too far ahead of the wall clock;
    // returns the wall clock as last read.
    std::int64_t lead_to(std::int64_t t_ps);

    vga::Adapter& adapter_;
    bool virtual_ = true;
    Waiting& waiting_;
    std::chrono::steady_clock::time_point wall_origin_;
    std::int64_t wall_base_ps_ = 0;  // the beam's time at wall_origin_
    int slow_ = 1;
    std::int64_t slipped_ps_ = 0;  // real time slipped because the host was late
    int holds_ = 0;                // hold() calls not yet released
    std::int64_t held_at_ps_ = 0;  // the real clock's time while held
    std::int64_t virtual_ps_ = 0;
    std::int64_t unread_ps_ = 0;  // real: bus time charged since the wall clock was read
    bool last_access_was_status_ = false;
    std::uint8_t last_status_ = 0;
    std::uint8_t changed_ = 0;       // status bits that changed at the last read
    std::uint8_t loop_ignores_ = 0;  // coarse host: bits this run of reads has read on past
};

}  // namespace platform
