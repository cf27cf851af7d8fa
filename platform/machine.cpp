#include "platform/machine.hpp"

#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "host/png_writer.hpp"
#include "host/screenshot_file.hpp"

namespace platform {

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
    adapter_.set_retrace_handler([this](vga::Adapter&) { on_retrace(); });
}

Machine::~Machine() = default;

bool Machine::open_outputs(std::string* error) {
    namespace fs = std::filesystem;
    if (!config_.record_gif.empty()) {
        gif_ = std::make_unique<host::GifRecorder>();
        if (!gif_->open(config_.record_gif, error)) {
            gif_.reset();
            return false;
        }
    }
    if (!config_.frames_dir.empty()) {
        std::error_code ec;
        fs::create_directories(config_.frames_dir, ec);
        const fs::path probe = fs::path(config_.frames_dir) / ".write-test";
        std::FILE* f = ec ? nullptr : std::fopen(probe.c_str(), "wb");
        if (!f) {
            *error = "cannot write frames to directory " + config_.frames_dir + ": " +
                     (ec ? ec.message() : std::strerror(errno)) + " (choose a writable directory)";
            return false;
        }
        std::fclose(f);
        fs::remove(probe, ec);
    }
    if (!config_.screenshot_png.empty()) {
        // Probe now, so a bad path fails before the run rather than after it.
        const std::string probe = config_.screenshot_png + ".partial";
        std::FILE* f = std::fopen(probe.c_str(), "wb");
        if (!f) {
            *error = "cannot write screenshot " + config_.screenshot_png + ": " +
                     std::strerror(errno) + " (choose a writable path)";
            return false;
        }
        std::fclose(f);
        std::remove(probe.c_str());
    }
    if (!config_.trace_io.empty()) {
        trace_partial_ = config_.trace_io + ".partial";
        trace_file_ = std::fopen(trace_partial_.c_str(), "w");
        tracing_ = true;
        if (!trace_file_) {
            *error = "cannot write I/O trace " + config_.trace_io + ": " + std::strerror(errno) +
                     " (choose a writable path)";
            return false;
        }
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
    if (trace_file_) {
        std::fputs(format_port_call(call).c_str(), trace_file_);
        std::fputc('\n', trace_file_);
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
        const bool want = host_->wants_frames() || gif_ || !config_.frames_dir.empty() ||
                          !config_.screenshot_png.empty() || frame_sink_ || config_.stats;
        if (want) {
            adapter_.scan_out(frame_);
            host_->present(frame_);
            if (gif_) {
                gif_->add(frame_);
            }
            if (frame_sink_) {
                frame_sink_->push_back(frame_);
            }
            if (!config_.frames_dir.empty()) {
                char name[32];
                std::snprintf(name, sizeof name, "%06llu.png",
                              static_cast<unsigned long long>(displayed_frames_));
                std::string error;
                const std::string path =
                    (std::filesystem::path(config_.frames_dir) / name).string();
                if (!host::write_png(path, frame_, &error)) {
                    std::fprintf(stderr, "%s: %s\n", config_.program_name.c_str(), error.c_str());
                    end_run(1);
                }
            }
        }
        if (config_.frames && displayed_frames_ >= *config_.frames) {
            escape_due_ = true;
        }
    }
    if (escape_due_ && keyboard_.push(host::keys::escape)) {
        escape_due_ = false;
        config_.frames.reset();  // typed once
    }
    take_events(host_->pump());
}

void Machine::take_events(host::Events events) {
    for (const host::KeyRecord& k : events.keys) {
        keyboard_.push(k);
    }
    if (events.screenshot) {
        save_screenshot();
    }
    if (events.quit) {
        end_run(0);
    }
    if (events.toggle_pause) {
        pause_until_resumed();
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
        const host::Events events = host_->wait(1'000'000'000);
        // Keys typed at a paused machine are not the program's.
        if (events.screenshot) {
            save_screenshot();
        }
        if (events.quit) {
            end_run(0);
        }
        if (events.toggle_pause) {
            break;
        }
    }
    paused_ = false;
    host_->set_paused(false);
    wall_origin_ += std::chrono::steady_clock::now() - paused_at;
}

void Machine::save_screenshot() {
    vga::Frame picture;
    if (graphics_) {
        if (frame_.width == 0) {
            adapter_.scan_out(frame_);
        }
        picture = frame_;
    } else if (!host_->text_picture(&picture)) {
        std::fprintf(stderr, "%s: nothing on screen to save yet\n", config_.program_name.c_str());
        return;
    }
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
    if (!host_->holds_output()) {
        std::fwrite(text.data(), 1, text.size(), stdout);
        std::fflush(stdout);
    }
}

// ---- the end ---------------------------------------------------------------

bool Machine::finish(std::string* error) {
    if (finished_) {
        return true;
    }
    finished_ = true;
    bool ok = true;
    if (gif_ && !gif_->close(adapter_.now_ps(), error)) {
        ok = false;
    }
    if (!config_.screenshot_png.empty()) {
        if (frame_.width == 0 && graphics_) {
            adapter_.scan_out(frame_);
        }
        if (frame_.width == 0) {
            *error =
                "no frame was displayed, so no screenshot was written to " + config_.screenshot_png;
            ok = false;
        } else if (!host::write_png(config_.screenshot_png, frame_, error)) {
            ok = false;
        }
    }
    if (trace_file_) {
        const bool written = std::fclose(trace_file_) == 0;
        trace_file_ = nullptr;
        tracing_ = call_trace_ != nullptr;
        if (!written || std::rename(trace_partial_.c_str(), config_.trace_io.c_str()) != 0) {
            *error = "cannot finish I/O trace " + config_.trace_io + ": " + std::strerror(errno);
            std::remove(trace_partial_.c_str());
            ok = false;
        }
    }
    host_->shutdown();
    const std::string held = host_->held_output();
    if (!held.empty()) {
        std::fwrite(held.data(), 1, held.size(), stdout);
    }
    std::fflush(stdout);
    return ok;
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
    if (config_.exit_throws) {
        throw RunEnded{status};
    }
    std::exit(status);
}

void Machine::emergency_stop() {
    host_->restore_from_signal();
    if (gif_) {
        unlink(gif_->partial_path().c_str());
    }
    if (!trace_partial_.empty()) {
        unlink(trace_partial_.c_str());
    }
}

}  // namespace platform
