// One machine: the adapter and the parts around it, wired together. The
// services the programs call (port library, Vio*, Kbd*, runtime) all land
// here; each part holds one concern:
//   clock.hpp        the beam's time and every wait of the program's thread
//   key_feed.hpp     the keyboard buffer, key scripts, the headless key rules
//   console.hpp      what the programs print
//   output_list.hpp  the files a run writes
//   port_call.hpp    the port trace
// The machine routes each frame at vertical retrace to the host and the
// outputs, takes the host's events, and ends the run.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "host/host.hpp"
#include "host/inspection.hpp"
#include "platform/clock.hpp"
#include "platform/console.hpp"
#include "platform/frame_history.hpp"
#include "platform/key_feed.hpp"
#include "platform/key_script.hpp"
#include "platform/output_list.hpp"
#include "platform/output_paths.hpp"
#include "platform/port_call.hpp"
#include "platform/time_slip.hpp"
#include "platform/video_window.hpp"
#include "platform/watchpoints.hpp"
#include "vga/adapter.hpp"
#include "vga/frame_log.hpp"

namespace platform {

// A signal that asks the run to stop (SIGINT, SIGTERM, SIGHUP ...): its
// handler only sets this, and the program's thread finishes the outputs and
// ends the process the next time it calls a service or wakes from a wait.
extern std::atomic<int> stop_requested;
// Every stop request, counted (a signal's repeats of SIGPIPE aside): one made
// while the outputs are being finished gives up what is not yet complete.
extern std::atomic<int> stop_requests;

// Thrown instead of ending the process when the machine is set up for tests.
struct RunEnded {
    int status = 0;
};

struct MachineConfig {
    bool virtual_clock = true;
    bool headless = true;
    std::unique_ptr<host::Host> host;  // headless host when empty
    std::optional<KeyScript> keys;
    std::optional<std::uint64_t> frames;  // Escape after this many displayed frames
    OutputPaths outputs;
    int output_scale = 0;                // the outputs' and the screenshot key's pictures: 0 raw
    std::string screenshot_dir;          // the screenshot key's folder; empty: the current one
    bool stats = false;                  // --stats: one line of frame statistics at exit
    host::InspectorPoint inspect_point;  // --inspect-point: where the inspector pictures hover
    std::string program_name = "program";
    bool exit_throws = false;  // tests: end_run throws RunEnded
    // --watch: writes to stop at while an inspector looks (watchpoints.hpp).
    std::vector<Watchpoint> watchpoints;
};

class Machine final : private Waiting {
public:
    explicit Machine(MachineConfig config);
    ~Machine() override;
    Machine(const Machine&) = delete;
    Machine& operator=(const Machine&) = delete;

    // Opens the output files. On failure returns false with a one-line reason.
    bool open_outputs(std::string* error);

    vga::Adapter& adapter() { return adapter_; }
    Keyboard& keyboard() { return keys_.keyboard(); }
    host::Host& host() { return *host_; }

    // The port library.
    std::uint8_t port_in8(std::uint16_t port) {
        const std::uint8_t v = read_port(port);
        if (tracing_) [[unlikely]] {
            record({PortCall::in8, port, v});
        }
        return v;
    }
    void port_out8(std::uint16_t port, std::uint8_t value) {
        access();
        if (watching_) [[unlikely]] {
            watched_out({PortCall::out8, port, value});
            return;
        }
        charge(port_access_ps);
        adapter_.out8(port, value);
    }
    void port_out16(std::uint16_t port, std::uint16_t value) {
        access();
        if (watching_) [[unlikely]] {
            watched_out({PortCall::out16, port, value});
            return;
        }
        charge(port_access_ps);
        adapter_.out16(port, value);
    }
    void port_wait_retrace(std::uint16_t port, std::uint8_t mask);
    void port_out_dac(std::uint16_t port, const std::uint8_t* bytes, std::uint32_t count);

    // CPU stores into the video window (video_window.hpp: what falls outside
    // it is dropped and counted).
    void video_store(std::int32_t offset, std::uint8_t value) {
        access();
        charge(video_byte_ps);
        if (static_cast<std::uint32_t>(offset) >= vga::aperture_bytes) [[unlikely]] {
            video_store_dropped(1);
            return;
        }
        if (inspecting_) [[unlikely]] {
            inspected_store(static_cast<std::uint32_t>(offset), value);
            return;
        }
        adapter_.cpu_write(static_cast<std::uint32_t>(offset), value);
    }
    // A CPU read of the video window: the adapter loads its latches and
    // answers by its read mode. Outside the window nothing answers: FFh.
    std::uint8_t video_load(std::int32_t offset) {
        clock_.other_access();
        charge(video_byte_ps);
        if (static_cast<std::uint32_t>(offset) >= vga::aperture_bytes) [[unlikely]] {
            return 0xFF;
        }
        return adapter_.cpu_read(static_cast<std::uint32_t>(offset));
    }
    void video_fill(std::int32_t offset, std::uint8_t value, std::uint32_t count);
    void video_copy(std::int32_t offset, const std::uint8_t* source, std::uint32_t count);
    void video_store_dropped(std::uint32_t count) { adapter_.drop_stores(count); }

    // Video services. in_graphics_mode(): the mode switch has been made.
    bool in_graphics_mode() const { return graphics_; }
    void set_mode_13h();  // the mode switch: opens the picture or ends the run

    // Moves the beam on by the cost of an access (virtual clock) or to the
    // wall-clock time (real clock), after a look for a stop request.
    void charge(std::int64_t ps) {
        check_stop();
        clock_.charge(ps);
    }

    // Keyboard: one KbdCharIn. Returns false when the call fails.
    bool char_in(host::KeyRecord* key, bool wait);
    void charge_keyboard_call() { charge(keyboard_call_ps); }

    // Console output, written out at once, and before the mode switch also
    // onto the text screen in video memory.
    void console_write(std::string_view text);

    // Port permission answers (tests can refuse).
    int grant_ports_result = 0;
    // The length (cb) of the last mode record given to VioSetMode: programs
    // fill 12 or 13 bytes of it, and only that much may be read.
    std::uint16_t last_mode_record_length = 0;

    // Tests and tools: every port-library call, in order.
    void set_call_trace(std::vector<PortCall>* sink) {
        call_trace_ = sink;
        update_watching();
    }
    std::uint64_t displayed_frames() const { return displayed_frames_; }
    // The program polled the keyboard: one loop frame.
    void note_key_poll() { ++key_polls_; }
    std::uint64_t key_polls() const { return key_polls_; }
    bool paused() const { return paused_; }
    const vga::Frame& last_frame() const { return frame_; }
    // Tests and benchmarks: the watchpoints' hits so far, and the look-back.
    std::uint64_t watch_hits() const { return watch_hits_; }
    const FrameHistory& history() const { return history_; }
    // Tests: every frame, text and graphics, scanned out whole at its
    // retrace: video memory as the program left it at that moment.
    void set_frame_sink(std::vector<vga::Frame>* sink) { frame_sink_ = sink; }
    // Tests: a copy of every frame as displayed, complete at its display end
    // (the picture the outputs get, mid-frame changes included).
    void set_displayed_sink(std::vector<vga::Frame>* sink) { displayed_sink_ = sink; }

    // Ends the run: finishes the outputs, restores the host, exits.
    [[noreturn]] void end_run(int status);
    // The display failed: finish the outputs, restore the host, say why in
    // one line (and what was kept) and exit 1.
    [[noreturn]] void fail_run(const std::string& error);
    // A stop signal was asked for: finish the outputs, say what was kept,
    // exit 128 + signal.
    // Once the run is ending, a further request only gives up the outputs
    // not yet complete (machine_end.cpp).
    void check_stop() {
        if (stop_requested.load(std::memory_order_relaxed) != 0 && !finished_) [[unlikely]] {
            stop_by_signal(stop_requested.load());
        }
    }
    [[noreturn]] void stop_by_signal(int sig);
    // The window's display has gone for good (the host then says so and ends
    // the process): the outputs are finished and what they kept is named.
    void keep_outputs_for_lost_display();
    // From a signal handler: restore the terminal, remove partial files
    // (never a complete one).
    void emergency_stop();
    // From the SIGTSTP handler: give the terminal back before the process
    // stops, take it again once it continues.
    void suspend_from_signal() { host_->suspend_from_signal(); }
    void resume_from_signal() { host_->resume_from_signal(); }

private:
    // Every access but a status read: it ends a run of status reads (the
    // spin rule) and may change the text screen.
    void access() {
        clock_.other_access();
        text_dirty_ = true;
    }
    void record(const PortCall& call);
    // tracing_ and watching_ from what traces and whether an inspector looks.
    void update_watching() {
        tracing_ = call_trace_ || outputs_.trace();
        watching_ = tracing_ || inspecting_;
    }
    // A port write seen by the trace, the inspector's log or both. True when
    // a watchpoint met it: the write has been made here, and the machine
    // stopped after it (machine_watch.cpp).
    bool note_out(const PortCall& call);
    // A port read, for the inspector's log.
    void note_in(std::uint16_t port, std::uint8_t value);
    // The watchpoints, met only while an inspector looks (machine_watch.cpp):
    // each makes the write it is given and stops after it when one is met.
    void set_watchpoints(std::vector<Watchpoint> list);
    void take_watchpoints(const std::vector<std::string>& texts);
    bool watch_out(const PortCall& call);
    bool watch_dac(std::uint16_t port, const std::uint8_t* bytes, std::uint32_t count);
    bool watch_store(std::uint32_t offset, std::uint8_t value);
    // A port write or a store while a trace or an inspector looks: noted,
    // met by the watchpoints, and made (by the watchpoint that met it, which
    // then stops the machine, or here). Out of line and cold, so that the
    // path nobody watches keeps the registers and the layout it had
    // (inlined wherever the CPU's writes arrive).
    [[gnu::noinline, gnu::cold]] void watched_out(const PortCall& call);
    [[gnu::noinline, gnu::cold]] void inspected_store(std::uint32_t offset, std::uint8_t value);
    void watch_stores(std::uint32_t offset, std::uint32_t count, const std::uint8_t* values,
                      std::uint8_t fill);
    void stop_at(const Watchpoint& w, const std::string& write);
    void record_history();
    void look_back(int back);
    // The inspector's log of the beam frame now passing, and the one before
    // it, complete.
    vga::FrameLog& frame_log();
    void log_stores(std::uint32_t offset, std::uint32_t count, int first_line);
    // Whether an inspector looks: the host's open inspector or the
    // inspector frames output. Decided at each retrace.
    void update_inspecting();
    // `scanned`: the frame this display end completed (graphics), else null.
    void inspect_frame(bool graphics, const vga::Frame* scanned);
    // The frame as scanned out is `scanned`, or when null, scanned from the
    // state now.
    host::Inspection take_inspection(const vga::Frame* scanned = nullptr);
    std::uint8_t read_port(std::uint16_t port, std::uint8_t watched = 0) {
        check_stop();
        const std::uint8_t value = port == vga::port::input_status_1
                                       ? clock_.read_input_status_1(watched)
                                       : read_other_port(port);
        if (inspecting_) [[unlikely]] {
            note_in(port, value);  // the inspector's strip shows reads, wait loops as spans
        }
        return value;
    }
    std::uint8_t read_other_port(std::uint16_t port);
    void on_retrace();
    void on_frame_complete();
    void hand_on_frame(bool graphics);
    void wait_for_outputs();
    void tell_output_notices();
    void take_events(host::Events events);
    void take_requests(const host::Events& events);
    void take_time(const host::Events& events);
    void pause_until_resumed();
    const vga::Frame& frame_on_screen();
    void save_screenshot();
    void toggle_recording();
    void tell(const std::string& text);
    void print_stats();
    bool finish(bool interrupted);
    void wait_for_outputs_to_finish(int requests);
    void say_kept_after_failure();
    [[noreturn]] void leave(int status);

    // Waiting: how the clock passes real time.
    void wait_for_events(std::int64_t timeout_ns) override;
    void sleep_precisely(std::int64_t ns) override;
    bool sleeps_precisely() const override { return host_->sleeps_precisely(); }

    MachineConfig config_;
    vga::Adapter adapter_;
    std::unique_ptr<host::Host> host_;
    Clock clock_;
    KeyFeed keys_;
    Console console_;
    OutputList outputs_;

    bool graphics_ = false;
    bool frame_graphics_ = false;  // graphics_ at the retrace of the frame on its way out
    bool frame_pending_ = false;   // a retrace has passed whose frame is not handed on yet
    vga::Frame frame_;
    std::uint64_t displayed_frames_ = 0;  // graphics frames: what --frames counts
    std::uint64_t key_polls_ = 0;
    std::optional<std::uint64_t> frames_limit_;  // --frames: what the outputs get
    bool paused_ = false;
    // A frame step: pause again at this retrace (0: none).
    std::uint64_t step_until_retrace_ = 0;
    std::string told_later_;  // lines for standard error once the host gives the terminal back
    const Sink* key_recording_ = nullptr;  // the video the recording key started, in outputs_
    TimeSlip slip_;                        // the real clock held back for the outputs
    bool key_may_pass_ = true;             // a key lets the program past full outputs once
    // The text screen can only change when something is written to the
    // adapter, or when the blink counter moves a phase: otherwise the window
    // is not sent the same picture again.
    bool text_dirty_ = true;
    std::uint64_t text_blink_phase_ = ~std::uint64_t{0};

    std::vector<PortCall>* call_trace_ = nullptr;
    bool tracing_ = false;  // call_trace_ or the trace output
    bool inspecting_ = false;
    bool watching_ = false;  // tracing_ or inspecting_: port writes are noted
    vga::FrameLog log_now_;
    vga::FrameLog log_done_;
    Watchpoints watches_;
    bool watching_memory_ = false;  // a memory watchpoint is set
    std::string watch_error_;       // the inspector's last refused watchpoint
    std::uint64_t watch_hits_ = 0;
    std::optional<host::Inspection::Stop> stop_;  // stopped at a watchpoint's write now
    FrameHistory history_;
    // The plane offsets stored into since the look-back's last frame (none
    // when from > to): only they are read again for the next.
    std::uint32_t changed_from_ = 0;
    std::uint32_t changed_to_ = vga::plane_bytes - 1;
    std::vector<vga::Frame>* frame_sink_ = nullptr;
    std::vector<vga::Frame>* displayed_sink_ = nullptr;
    bool finished_ = false;
    bool hung_up_ = false;  // stopped by SIGHUP or the end of the terminal's input
};

// The machine the services talk to.
Machine& machine();
// Makes m the current machine (tests give each test a fresh one).
void install_machine(std::unique_ptr<Machine> m);
Machine* current_machine();

}  // namespace platform
