// One machine: the adapter, its clock, the keyboard, and where frames and
// console text go. The services the programs call (port library, Vio*, Kbd*,
// runtime) all land here.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "host/host.hpp"
#include "platform/key_script.hpp"
#include "platform/keyboard.hpp"
#include "platform/outputs.hpp"
#include "platform/teletype.hpp"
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

// A port-library call as the program made it, for --trace-io and tests.
struct PortCall {
    enum Kind { in8, out8, out16, wait, dac } kind = out8;
    std::uint16_t port = 0;
    std::uint32_t value = 0;  // byte read or written, word, wait mask, or DAC byte count
    bool operator==(const PortCall&) const = default;
};
std::string format_port_call(const PortCall& call);  // "out16 3d4 e317"

// A signal that asks the run to stop (SIGINT, SIGTERM, SIGHUP ...): its
// handler only sets this, and the program's thread finishes the outputs and
// ends the process the next time it calls a service or wakes from a wait.
extern std::atomic<int> stop_requested;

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
    std::string record_gif;
    std::string frames_dir;
    std::string screenshot_png;
    std::string trace_io;
    std::string screenshot_dir;  // the screenshot key's folder; empty: the current one
    bool stats = false;          // --stats: one line of frame statistics at exit
    std::string program_name = "program";
    bool exit_throws = false;  // tests: end_run throws RunEnded
};

class Machine {
public:
    explicit Machine(MachineConfig config);
    ~Machine();
    Machine(const Machine&) = delete;
    Machine& operator=(const Machine&) = delete;

    // Opens the output files. On failure returns false with a one-line reason.
    bool open_outputs(std::string* error);

    vga::Adapter& adapter() { return adapter_; }
    Keyboard& keyboard() { return keyboard_; }
    host::Host& host() { return *host_; }

    // The port library.
    std::uint8_t port_in8(std::uint16_t port);
    void port_out8(std::uint16_t port, std::uint8_t value) {
        last_access_was_status_ = false;
        text_dirty_ = true;
        if (tracing_) {
            record({PortCall::out8, port, value});
        }
        charge(port_access_ps);
        adapter_.out8(port, value);
    }
    void port_out16(std::uint16_t port, std::uint16_t value) {
        last_access_was_status_ = false;
        text_dirty_ = true;
        if (tracing_) {
            record({PortCall::out16, port, value});
        }
        charge(port_access_ps);
        adapter_.out16(port, value);
    }
    void port_wait_retrace(std::uint16_t port, std::uint8_t mask);
    void port_out_dac(std::uint16_t port, const std::uint8_t* bytes, std::uint32_t count);

    // CPU stores into the video window (offsets outside it are dropped).
    void video_store(std::int32_t offset, std::uint8_t value) {
        last_access_was_status_ = false;
        text_dirty_ = true;
        charge(video_byte_ps);
        if (offset < 0) {
            video_store_dropped(1);
            return;
        }
        adapter_.cpu_write(static_cast<std::uint32_t>(offset), value);
    }
    void video_fill(std::int32_t offset, std::uint8_t value, std::uint32_t count);
    void video_copy(std::int32_t offset, const std::uint8_t* source, std::uint32_t count);
    void video_store_dropped(std::uint32_t count);

    // Video services.
    bool graphics() const { return graphics_; }
    void set_mode_13h();  // the mode switch: opens the picture or ends the run
    // Moves the beam on by the cost of an access (virtual clock) or to the
    // wall-clock time (real clock).
    void charge(std::int64_t ps) {
        check_stop();
        if (virtual_clock_) {
            virtual_ps_ += ps;
            adapter_.advance_to(virtual_ps_);
        } else {
            advance_wall();
        }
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
        tracing_ = call_trace_ || trace_;
    }
    std::uint64_t displayed_frames() const { return displayed_frames_; }
    // The program polled the keyboard: one loop frame.
    void note_key_poll() { ++key_polls_; }
    std::uint64_t key_polls() const { return key_polls_; }
    bool paused() const { return paused_; }
    const vga::Frame& last_frame() const { return frame_; }
    // Tests: a copy of every frame scanned out, text and graphics.
    void set_frame_sink(std::vector<vga::Frame>* sink) { frame_sink_ = sink; }

    // Ends the run: finishes the outputs, restores the host, exits.
    [[noreturn]] void end_run(int status);
    // Finishes the outputs and restores the host; returns false if an output
    // failed (then the outputs not yet finished are aborted).
    bool finish(std::string* error);
    // An output or the display failed: abort every output, restore the host,
    // say why in one line and exit 1.
    [[noreturn]] void fail_run(const std::string& error);
    // A stop signal was asked for: finish the outputs, say what was kept,
    // exit 128 + signal.
    void check_stop() {
        if (stop_requested.load(std::memory_order_relaxed) != 0) [[unlikely]] {
            stop_by_signal(stop_requested.load());
        }
    }
    [[noreturn]] void stop_by_signal(int sig);
    // From a signal handler: restore the terminal, remove partial files.
    void emergency_stop();
    // From the SIGTSTP handler: give the terminal back before the process
    // stops, take it again once it continues.
    void suspend_from_signal();
    void resume_from_signal();

private:
    void on_retrace();
    void record(const PortCall& call);
    void advance_wall();
    std::int64_t wall_ps() const;
    void wait_for_input();
    void sleep_until(std::int64_t t_ps);
    void take_events(host::Events events);
    void take_requests(const host::Events& events);
    void pause_until_resumed();
    void keep_frame(bool graphics);
    const vga::Frame& frame_on_screen();
    void save_screenshot();
    void print_stats();
    void pump_script();
    std::uint8_t status_read(std::uint16_t port);
    bool script_running() const;

    MachineConfig config_;
    vga::Adapter adapter_;
    std::unique_ptr<host::Host> host_;
    Keyboard keyboard_;
    Teletype teletype_;
    bool graphics_ = false;
    vga::Frame frame_;
    std::uint64_t displayed_frames_ = 0;  // graphics frames: what --frames counts
    // Frames handed to the frames folder and the test sink, text and
    // graphics: one numbering for both.
    std::uint64_t key_polls_ = 0;
    std::optional<std::uint64_t> frames_limit_;  // --frames: what the outputs get
    bool paused_ = false;

    // Virtual or real time.
    bool virtual_clock_ = true;
    std::chrono::steady_clock::time_point wall_origin_;
    std::int64_t virtual_ps_ = 0;

    // A read of 3DAh right after another, seeing the same retrace bit, is a
    // spin: time moves to the next edge of that bit instead of the program
    // burning the host's processor.
    bool last_access_was_status_ = false;
    // The text screen can only change when something is written to the
    // adapter, or when the blink counter moves a phase: otherwise the window
    // is not sent the same picture again.
    bool text_dirty_ = true;
    std::uint64_t text_blink_phase_ = ~std::uint64_t{0};
    std::uint8_t last_status_ = 0;

    // Key script.
    std::size_t script_pos_ = 0;
    std::uint64_t pause_left_ = 0;
    bool escape_due_ = false;

    // Outputs.
    [[noreturn]] void leave(int status);

    std::vector<std::unique_ptr<Sink>> sinks_;
    TraceSink* trace_ = nullptr;            // one of sinks_, when --trace-io
    ScreenshotSink* screenshot_ = nullptr;  // one of sinks_, when --screenshot
    bool sinks_want_frames_ = false;        // a recording, frames folder or screenshot
    std::vector<PortCall>* call_trace_ = nullptr;
    bool tracing_ = false;  // call_trace_ or trace_
    std::vector<vga::Frame>* frame_sink_ = nullptr;
    bool finished_ = false;
    bool hung_up_ = false;  // stopped by SIGHUP or the end of the terminal's input
};

// The machine the services talk to.
Machine& machine();
// Makes m the current machine (tests give each test a fresh one).
void install_machine(std::unique_ptr<Machine> m);
Machine* current_machine();

}  // namespace platform
