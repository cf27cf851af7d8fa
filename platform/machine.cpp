// The machine's wiring: port and video accesses, the mode switch, the frame
// of each vertical retrace, the host's events and the keyboard call.
#include "platform/machine.hpp"

#include <csignal>
#include <cstdio>
#include <cstdlib>

#include "host/screenshot_file.hpp"
#include "platform/descriptor_name.hpp"

namespace platform {

std::atomic<int> stop_requested{0};
std::atomic<int> stop_requests{0};

namespace {

std::unique_ptr<Machine> current;

// The console has standard output to itself, unless the I/O trace is
// written there: then the console goes to standard error, so the trace reads
// line by line.
std::FILE* console_stream(const OutputPaths& outputs) {
    // "-", or standard output by its name (/dev/stdout, /dev/fd/1).
    const std::string& trace = outputs[Output::trace_io];
    return trace == "-" || descriptor_named(trace) == 1 ? stderr : stdout;
}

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

Machine::Machine(MachineConfig config)
    : config_(std::move(config)),
      host_(config_.host ? std::move(config_.host) : host::make_headless_host()),
      clock_(adapter_, config_.virtual_clock, *this),
      keys_(config_.keys, config_.frames, config_.headless),
      console_(*host_, console_stream(config_.outputs)),
      frames_limit_(config_.frames) {
    // The machine starts as the BIOS leaves it: in the 80x25 colour text
    // mode, at time 0, before the program runs.
    adapter_.set_mode_03h();
    adapter_.set_retrace_handler([this](vga::Adapter&) { on_retrace(); });
    adapter_.set_frame_handler([this](vga::Adapter&) { on_frame_complete(); });
    set_watchpoints(std::move(config_.watchpoints));
}

Machine::~Machine() = default;

bool Machine::open_outputs(std::string* error) {
    if (!outputs_.open(config_.outputs, config_.output_scale, error)) {
        return false;
    }
    update_watching();
    return true;
}

// ---- waiting ---------------------------------------------------------------

void Machine::wait_for_events(std::int64_t timeout_ns) {
    check_stop();
    if (history_.staged()) [[unlikely]] {
        // The program waits: the look-back's frame is kept now, and the
        // clock waits what is left after it.
        history_.keep_staged();
        return;
    }
    take_events(host_->wait(timeout_ns));
    check_stop();
}

void Machine::sleep_precisely(std::int64_t ns) {
    check_stop();
    host_->sleep_precisely(ns);
}

// ---- ports -----------------------------------------------------------------

void Machine::record(const PortCall& call) {
    if (call_trace_) {
        call_trace_->push_back(call);
    }
    if (TraceSink* trace = outputs_.trace()) {
        trace->line(format_port_call(call));
    }
}

std::uint8_t Machine::read_other_port(std::uint16_t port) {
    clock_.other_access();
    clock_.charge(port_access_ps);
    return adapter_.in8(port);
}

void Machine::port_wait_retrace(std::uint16_t port, std::uint8_t mask) {
    if (tracing_) {
        record({PortCall::wait, port, mask});
    }
    while ((read_port(port, mask) & mask) == 0) {
    }
}

void Machine::port_out_dac(std::uint16_t port, const std::uint8_t* bytes, std::uint32_t count) {
    access();
    if (watching_) {
        note_out({PortCall::dac, port, count});
        if (watch_dac(port, bytes, count)) {
            return;  // a watchpoint's: made, and stopped after the byte it met
        }
    }
    for (std::uint32_t i = 0; i < count; ++i) {
        charge(port_access_ps);
        adapter_.out8(port, bytes[i]);
    }
}

// ---- video memory ----------------------------------------------------------

void Machine::video_fill(std::int32_t offset, std::uint8_t value, std::uint32_t count) {
    access();
    const int first_line = inspecting_ ? adapter_.beam_line() : 0;
    charge(static_cast<std::int64_t>(count) * video_byte_ps);
    const WindowSpan span = clip_to_window(offset, count);
    if (inspecting_ && span.inside > 0) {
        log_stores(span.start, span.inside, first_line);
    }
    video_store_dropped(span.dropped);
    adapter_.cpu_fill(span.start, value, span.inside);
    if (inspecting_ && watching_memory_) [[unlikely]] {
        watch_stores(span.start, span.inside, nullptr, value);
    }
}

void Machine::video_copy(std::int32_t offset, const std::uint8_t* source, std::uint32_t count) {
    access();
    const int first_line = inspecting_ ? adapter_.beam_line() : 0;
    charge(static_cast<std::int64_t>(count) * video_byte_ps);
    const WindowSpan span = clip_to_window(offset, count);
    if (inspecting_ && span.inside > 0) {
        log_stores(span.start, span.inside, first_line);
    }
    video_store_dropped(span.dropped);
    adapter_.cpu_copy(span.start, source + span.skipped, span.inside);
    if (inspecting_ && watching_memory_) [[unlikely]] {
        watch_stores(span.start, span.inside, source + span.skipped, 0);
    }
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
    clock_.other_access();
    // The monitor loses sync here: the frame on its way out ends as it is.
    adapter_.end_frame_here();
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
    changed_from_ = 0;  // the clear above and the mode set: all of memory for the look-back
    changed_to_ = vga::plane_bytes - 1;
    charge(mode_set_ps);
}

// ---- keyboard and console ----------------------------------------------------

bool Machine::char_in(host::KeyRecord* key, bool wait) {
    clock_.other_access();
    charge(keyboard_call_ps);
    if (keyboard().fail_char_in > 0) {
        --keyboard().fail_char_in;
        return false;
    }
    for (;;) {
        if (const auto k = keys_.take(wait)) {
            *key = *k;
            return true;
        }
        if (!wait) {
            *key = host::KeyRecord{0, 0, 0};  // no final character: no key
            return true;
        }
        // A key wait can last as long as a script's pause: it looks for a
        // stop request at every retrace, as any other wait does.
        check_stop();
        clock_.wait_for_input();
    }
}

void Machine::console_write(std::string_view text) {
    std::string error;
    if (!console_.write(text, graphics_ ? nullptr : &adapter_, &error)) {
        fail_run(error);
    }
    check_stop();
    if (!graphics_) {
        text_dirty_ = true;
    }
}

}  // namespace platform
