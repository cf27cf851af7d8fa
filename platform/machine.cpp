#include "platform/machine.hpp"

#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "host/png_writer.hpp"
#include "host/screenshot_file.hpp"

namespace platform {

std::atomic<int> stop_requested{0};

namespace {

std::unique_ptr<Machine> current;
constexpr std::int64_t no_retrace_wait_ps = 20'000'000'000;  // 20 ms

}  // namespace

Machine& machine() {
    if (!current) {
        std::fputs("internal error: a service was called before the machine was set up\n", stderr);
        std::abort();
    }
    return *current;
}
Machine* current_machine() {
    return current.get();
}
void install_machine(std::unique_ptr<Machine> m) {
    current = std::move(m);
}

std::string format_port_call(const PortCall& c) {
    char line[48];
    switch (c.kind) {
        case PortCall::in8:
            std::snprintf(line, sizeof line, "in8 %x %02x", c.port, c.value);
            break;
        case PortCall::out8:
            std::snprintf(line, sizeof line, "out8 %x %02x", c.port, c.value);
            break;
        case PortCall::out16:
            std::snprintf(line, sizeof line, "out16 %x %04x", c.port, c.value);
            break;
        case PortCall::wait:
            std::snprintf(line, sizeof line, "wait %x %02x", c.port, c.value);
            break;
        case PortCall::dac:
            std::snprintf(line, sizeof line, "dac %x %u", c.port, c.value);
            break;
    }
    return line;
}

Machine::Machine(MachineConfig config)
    : config_(std::move(config)),
      host_(config_.host ? std::move(config_.host) : host::make_headless_host()),
      virtual_clock_(config_.virtual_clock),
      wall_origin_(std::chrono::steady_clock::now()) {
    frames_limit_ = config_.frames;
    // The machine starts as the BIOS leaves it: in the 80x25 colour text
    // mode, at time 0, before the program runs.
    adapter_.set_mode_03h();
    adapter_.set_retrace_handler([this](vga::Adapter&) { on_retrace(); });
}

Machine::~Machine() = default;

bool Machine::open_outputs(std::string* error) {
    auto add = [&](auto sink, const std::string& path) {
        if (!sink->open(path, error)) {
            return false;
        }
        sinks_.push_back(std::move(sink));
        return true;
    };
    if (!config_.record_gif.empty() && !add(std::make_unique<GifSink>(), config_.record_gif)) {
        return false;
    }
    if (!config_.frames_dir.empty() &&
        !add(std::make_unique<FramesDirSink>(), config_.frames_dir)) {
        return false;
    }
    if (!config_.screenshot_png.empty()) {
        auto shot = std::make_unique<ScreenshotSink>();
        ScreenshotSink* raw = shot.get();
        if (!add(std::move(shot), config_.screenshot_png)) {
            return false;
        }
        screenshot_ = raw;
    }
    sinks_want_frames_ = !sinks_.empty();
    if (!config_.trace_io.empty()) {
        auto trace = std::make_unique<TraceSink>();
        TraceSink* raw = trace.get();
        if (!add(std::move(trace), config_.trace_io)) {
            return false;
        }
        trace_ = raw;
        tracing_ = true;
    }
    return true;
}

// ---- time ------------------------------------------------------------------

std::int64_t Machine::wall_ps() const {
    const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(
                        std::chrono::steady_clock::now() - wall_origin_)
                        .count();
    return static_cast<std::int64_t>(ns) * 1000;
}

void Machine::advance_wall() {
    adapter_.advance_to(wall_ps());
}

void Machine::sleep_until(std::int64_t t_ps) {
    // Hosts wait for events with millisecond resolution at best; the last
    // stretch before the edge is slept precisely, without the host.
    constexpr std::int64_t host_wait_margin_ps = 2'000'000'000;  // 2 ms
    for (;;) {
        check_stop();
        const std::int64_t left = t_ps - wall_ps();
        if (left <= 0) {
            return;
        }
        if (left > host_wait_margin_ps) {
            take_events(host_->wait((left - host_wait_margin_ps / 2) / 1000));
            continue;
        }
        timespec ts{0, static_cast<long>(left / 1000)};
        nanosleep(&ts, nullptr);
    }
}

void Machine::wait_for_input() {
    const std::int64_t next = adapter_.next_retrace_start_ps();
    const std::int64_t now = adapter_.now_ps();
    const std::int64_t target =
        next - now < no_retrace_wait_ps ? next : now + no_retrace_wait_ps;  // no retrace: poll
    if (virtual_clock_) {
        virtual_ps_ = std::max(virtual_ps_, target);
        adapter_.advance_to(virtual_ps_);
    } else {
        sleep_until(target);
        advance_wall();
    }
}

// ---- ports -----------------------------------------------------------------

void Machine::record(const PortCall& call) {
    if (call_trace_) {
        call_trace_->push_back(call);
    }
    if (trace_) {
        trace_->line(format_port_call(call));
    }
}

std::uint8_t Machine::status_read(std::uint16_t port) {
    charge(port_access_ps);
    if (port == vga::port::input_status_1 && last_access_was_status_ &&
        adapter_.in_vertical_retrace() == ((last_status_ & vga::status_vertical_retrace) != 0)) {
        if (const auto edge = adapter_.next_retrace_edge_ps()) {
            if (virtual_clock_) {
                virtual_ps_ = std::max(virtual_ps_, *edge);
            } else {
                sleep_until(*edge);
            }
            adapter_.advance_to(*edge);
        } else {
            wait_for_input();  // a timing without retrace: don't spin the host
        }
    }
    const std::uint8_t v = adapter_.in8(port);
    last_access_was_status_ = port == vga::port::input_status_1;
    last_status_ = v;
    return v;
}

std::uint8_t Machine::port_in8(std::uint16_t port) {
    const std::uint8_t v = status_read(port);
    if (tracing_) {
        record({PortCall::in8, port, v});
    }
    return v;
}

void Machine::port_wait_retrace(std::uint16_t port, std::uint8_t mask) {
    if (tracing_) {
        record({PortCall::wait, port, mask});
    }
    while ((status_read(port) & mask) == 0) {
    }
}

void Machine::port_out_dac(std::uint16_t port, const std::uint8_t* bytes, std::uint32_t count) {
    text_dirty_ = true;
    last_access_was_status_ = false;
    if (tracing_) {
        record({PortCall::dac, port, count});
    }
    for (std::uint32_t i = 0; i < count; ++i) {
        charge(port_access_ps);
        adapter_.out8(port, bytes[i]);
    }
}

// ---- video memory ----------------------------------------------------------

void Machine::video_store_dropped(std::uint32_t count) {
    adapter_.drop_stores(count);
}

void Machine::video_fill(std::int32_t offset, std::uint8_t value, std::uint32_t count) {
    text_dirty_ = true;
    last_access_was_status_ = false;
    charge(static_cast<std::int64_t>(count) * video_byte_ps);
    std::int64_t start = offset;
    std::uint32_t n = count;
    if (start < 0) {
        const std::uint64_t below = std::min<std::uint64_t>(n, static_cast<std::uint64_t>(-start));
        video_store_dropped(static_cast<std::uint32_t>(below));
        n -= static_cast<std::uint32_t>(below);
        start = 0;
    }
    adapter_.cpu_fill(static_cast<std::uint32_t>(start), value, n);
}

void Machine::video_copy(std::int32_t offset, const std::uint8_t* source, std::uint32_t count) {
    text_dirty_ = true;
    last_access_was_status_ = false;
    charge(static_cast<std::int64_t>(count) * video_byte_ps);
    std::int64_t start = offset;
    if (start < 0) {
        const std::uint64_t below =
            std::min<std::uint64_t>(count, static_cast<std::uint64_t>(-start));
        video_store_dropped(static_cast<std::uint32_t>(below));
        source += below;
        count -= static_cast<std::uint32_t>(below);
        start = 0;
    }
    if (static_cast<std::uint64_t>(start) >= vga::aperture_bytes) {
        video_store_dropped(count);
        return;
    }
    const std::uint32_t room = vga::aperture_bytes - static_cast<std::uint32_t>(start);
    const std::uint32_t inside = std::min(count, room);
    adapter_.cpu_copy(static_cast<std::uint32_t>(start), source, inside);
    video_store_dropped(count - inside);
}

// ---- mode switch -----------------------------------------------------------

void Machine::set_mode_13h() {
    if (!graphics_) {
        std::string why;
        if (!host_->begin_graphics(&why)) {
            std::fprintf(stderr, "%s: cannot show the picture: %s\n", config_.program_name.c_str(),
                         why.c_str());
            end_run(1);
        }
    }
    last_access_was_status_ = false;
    if (!graphics_) {
        // The text screen and the font leave no trace: all four planes are
        // cleared, planar, before the mode set. The BIOS's own clear reaches
        // only the 64000 chained bytes, and an unchained program would show
        // the rest (docs/faithfulness.md).
        adapter_.out16(vga::port::sequencer_index, 0x0F02);  // map mask: all planes
        adapter_.out16(vga::port::sequencer_index, 0x0604);  // memory mode: planar
        adapter_.cpu_fill(0, 0, vga::plane_bytes);
    }
    graphics_ = true;
    adapter_.set_mode_13h();
    charge(mode_set_ps);
}

// ---- frames and keys -------------------------------------------------------

void Machine::on_retrace() {
    if (pause_left_ > 0) {
        --pause_left_;
    }
    pump_script();
    if (graphics_) {
        ++displayed_frames_;
        const bool want =
            host_->wants_frames() || sinks_want_frames_ || frame_sink_ || config_.stats;
        if (want) {
            adapter_.scan_out(frame_);
            host_->present(frame_);
        }
        keep_frame(true);
        if (config_.frames && displayed_frames_ >= *config_.frames) {
            escape_due_ = true;
        }
    } else {
        // The text screen: the window shows it, the frames folder and the
        // screenshot take it; the GIF starts at the first graphics frame. The
        // cursor blinks on bit 3 of the frame counter and blinking characters
        // on bit 4, so the picture can change without a write only when bit 3
        // does.
        const std::uint64_t phase = adapter_.retrace_count() >> 3;
        const bool changed = text_dirty_ || phase != text_blink_phase_ || frame_.width == 0;
        const bool show = host_->shows_text() && changed;
        if (show || sinks_want_frames_ || frame_sink_) {
            adapter_.scan_out(frame_);
            text_dirty_ = false;
            text_blink_phase_ = phase;
            if (show) {
                host_->present(frame_);
            }
            keep_frame(false);
        }
    }
    if (escape_due_ && keyboard_.push(host::keys::escape)) {
        escape_due_ = false;
        config_.frames.reset();  // typed once
    }
    take_events(host_->pump());
}

// Hands the frame of this retrace to the outputs. After --frames N the
// program ends at its next key poll, which may come after one more retrace:
// the outputs hold exactly N graphics frames.
void Machine::keep_frame(bool graphics) {
    if (frame_sink_) {
        frame_sink_->push_back(frame_);
    }
    if (graphics && frames_limit_ && displayed_frames_ > *frames_limit_) {
        return;
    }
    for (const auto& sink : sinks_) {
        std::string error;
        if ((graphics || sink->takes_text()) && !sink->frame(frame_, &error)) {
            fail_run(error);
        }
    }
}

void Machine::take_events(host::Events events) {
    for (const host::KeyRecord& k : events.keys) {
        keyboard_.push(k);
    }
    take_requests(events);
    if (events.toggle_pause) {
        pause_until_resumed();
    }
}

// What a host asks beside keys, running or paused: save the picture, or end
// because the terminal or the window has gone.
void Machine::take_requests(const host::Events& events) {
    if (events.screenshot) {
        save_screenshot();
    }
    if (events.hangup) {
        stop_by_signal(SIGHUP);
    }
    if (events.quit) {
        end_run(0);
    }
}

// The whole machine stops: the program's thread waits here, inside whatever
// service it was in, and the beam with it, so the program finds on its return
// the same beam position it left, as if no time had passed.
void Machine::pause_until_resumed() {
    const auto paused_at = std::chrono::steady_clock::now();
    paused_ = true;
    host_->set_paused(true);
    for (;;) {
        check_stop();
        const host::Events events = host_->wait(100'000'000);
        // Keys typed at a paused machine are not the program's.
        take_requests(events);
        if (events.toggle_pause) {
            break;
        }
    }
    paused_ = false;
    host_->set_paused(false);
    wall_origin_ += std::chrono::steady_clock::now() - paused_at;
}

// The picture the adapter shows now: the frame of the last retrace, or one
// scanned out now when none was (text or graphics).
const vga::Frame& Machine::frame_on_screen() {
    if (frame_.width == 0 || frame_.number != adapter_.retrace_count()) {
        adapter_.scan_out(frame_);
    }
    return frame_;
}

void Machine::save_screenshot() {
    const vga::Frame& picture = frame_on_screen();
    std::string path, error;
    if (host::save_numbered_png(config_.screenshot_dir, config_.program_name, picture, &path,
                                &error)) {
        std::fprintf(stderr, "%s: screenshot saved as %s\n", config_.program_name.c_str(),
                     path.c_str());
    } else {
        std::fprintf(stderr, "%s: %s\n", config_.program_name.c_str(), error.c_str());
    }
}

void Machine::print_stats() {
    const host::PresentLog& log = host_->present_log();
    timespec cpu{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &cpu);
    const double cpu_s = static_cast<double>(cpu.tv_sec) + static_cast<double>(cpu.tv_nsec) / 1e9;
    std::fprintf(stderr,
                 "%s: %llu loop frames, %llu displayed, %llu presented, %llu dropped, %.3f Hz, "
                 "present interval mean %.2f ms p99 %.2f ms, CPU %.2f s\n",
                 config_.program_name.c_str(), static_cast<unsigned long long>(key_polls_),
                 static_cast<unsigned long long>(displayed_frames_),
                 static_cast<unsigned long long>(log.presented_count()),
                 static_cast<unsigned long long>(log.dropped_count()),
                 adapter_.timing().refresh_hz(), log.mean_interval_ms(), log.p99_interval_ms(),
                 cpu_s);
}

void Machine::pump_script() {
    if (!config_.keys) {
        return;
    }
    const auto& steps = config_.keys->steps;
    while (script_pos_ < steps.size() && pause_left_ == 0) {
        if (const auto* pause = std::get_if<Pause>(&steps[script_pos_])) {
            pause_left_ = pause->retraces;
        } else if (!keyboard_.push(std::get<host::KeyRecord>(steps[script_pos_]))) {
            return;  // buffer full: a script never loses keys, it waits
        }
        ++script_pos_;
    }
}

bool Machine::script_running() const {
    return config_.keys && (script_pos_ < config_.keys->steps.size() || pause_left_ > 0);
}

bool Machine::char_in(host::KeyRecord* key, bool wait) {
    last_access_was_status_ = false;
    charge(keyboard_call_ps);
    if (keyboard_.fail_char_in > 0) {
        --keyboard_.fail_char_in;
        return false;
    }
    for (;;) {
        pump_script();
        if (!keyboard_.empty()) {
            *key = keyboard_.pop();
            return true;
        }
        if (config_.headless && !script_running()) {
            // Headless, nothing more will be typed: a scripted run ends with
            // Escape once its script is done; otherwise a wait gets Enter.
            if (config_.keys && !config_.frames && !escape_due_) {
                *key = host::keys::escape;
                return true;
            }
            if (wait && !escape_due_) {
                *key = host::keys::enter;
                return true;
            }
        }
        if (!wait) {
            *key = host::KeyRecord{0, 0, 0};  // no final character: no key
            return true;
        }
        wait_for_input();
    }
}

// ---- console ---------------------------------------------------------------

void Machine::console_write(std::string_view text) {
    host_->console_write(text);
    if (!graphics_) {
        // As the BIOS writes it: no bus time is charged, so the program's
        // timing is the same whatever it prints.
        teletype_.write(adapter_, text);
        text_dirty_ = true;
    }
    if (!host_->holds_output()) {
        errno = 0;
        const bool written = std::fwrite(text.data(), 1, text.size(), stdout) == text.size() &&
                             std::fflush(stdout) == 0;
        // A closed pipe is SIGPIPE's to handle: the run stops as asked.
        if (!written && errno != EPIPE) {
            const int err = errno;
            std::clearerr(stdout);
            fail_run("cannot write to standard output: " + describe_errno(err));
        }
    }
}

// ---- the end ---------------------------------------------------------------

bool Machine::finish(std::string* error) {
    if (finished_) {
        return true;
    }
    finished_ = true;
    bool ok = true;
    if (screenshot_ && !screenshot_->has_frame()) {
        // Ended before any frame was kept: the picture is what is on screen.
        std::string ignored;
        screenshot_->frame(frame_on_screen(), &ignored);
    }
    for (const auto& sink : sinks_) {
        if (ok) {
            ok = sink->finish(adapter_.now_ps(), error);
        }
        if (!ok) {
            sink->abort();  // this one and every one after it: nothing partial
        }
    }
    trace_ = nullptr;
    tracing_ = call_trace_ != nullptr;
    host_->shutdown();
    const std::string held = host_->held_output();
    if (!held.empty()) {
        std::fwrite(held.data(), 1, held.size(), stdout);
    }
    // A hung-up terminal takes no more text (EIO): that is how it ends, not
    // a failure of the run.
    if (std::fflush(stdout) != 0 && ok && errno != EPIPE && !(hung_up_ && errno == EIO)) {
        *error = "cannot write to standard output: " + describe_errno(errno);
        ok = false;
    }
    return ok;
}

// The process ends here, on the program's thread, without running static
// destructors: a signal handler may still look at the machine.
void Machine::leave(int status) {
    if (config_.exit_throws) {
        throw RunEnded{status};
    }
    std::fflush(nullptr);
    std::_Exit(status);
}

void Machine::end_run(int status) {
    std::string error;
    const bool finished = finish(&error);
    if (config_.stats) {
        print_stats();
    }
    if (!finished) {
        std::fprintf(stderr, "%s: %s\n", config_.program_name.c_str(), error.c_str());
        if (status == 0) {
            status = 1;
        }
    }
    leave(status);
}

void Machine::fail_run(const std::string& error) {
    if (!finished_) {
        finished_ = true;
        for (const auto& sink : sinks_) {
            sink->abort();
        }
        trace_ = nullptr;
        tracing_ = call_trace_ != nullptr;
        host_->shutdown();
    }
    std::fprintf(stderr, "%s: %s\n", config_.program_name.c_str(), error.c_str());
    leave(1);
}

void Machine::stop_by_signal(int sig) {
    hung_up_ = sig == SIGHUP;
    std::string error;
    const bool finished = finish(&error);
    if (!finished) {
        std::fprintf(stderr, "%s: %s\n", config_.program_name.c_str(), error.c_str());
        leave(1);
    }
    std::string kept;
    for (const auto& sink : sinks_) {
        const std::string k = sink->kept();
        if (!k.empty()) {
            kept += (kept.empty() ? "" : ", ") + k;
        }
    }
    if (!kept.empty()) {
        const char* name = sigabbrev_np(sig);
        std::fprintf(stderr, "%s: stopped by SIG%s; kept %s\n", config_.program_name.c_str(),
                     name ? name : "?", kept.c_str());
    }
    leave(128 + sig);
}

void Machine::suspend_from_signal() {
    host_->suspend_from_signal();
}

void Machine::resume_from_signal() {
    host_->resume_from_signal();
}

void Machine::emergency_stop() {
    host_->restore_from_signal();
    for (const auto& sink : sinks_) {
        sink->abort();
    }
}

}  // namespace platform
