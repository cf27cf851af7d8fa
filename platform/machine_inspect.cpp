// The machine for an inspector: the log of each beam frame's port writes and
// video stores, and the inspection handed over at each display end. None of
// it runs unless an inspector looks (the window's inspector is open, or the
// inspector frames are written): the port and store paths test one flag.
#include <algorithm>

#include "host/inspection.hpp"
#include "platform/machine.hpp"

namespace platform {

void Machine::update_inspecting() {
    inspecting_ = host_->inspecting() || outputs_.wants_inspection();
    update_watching();
    if (!host_->inspecting() && history_.size() > 0) {
        history_.clear();  // closed, the look-back keeps nothing
    }
}

vga::FrameLog& Machine::frame_log() {
    const std::int64_t start = adapter_.beam_frame_start_ps();
    if (start != log_now_.frame_start_ps) {
        const vga::Timing& t = adapter_.timing();
        if (log_now_.frame_start_ps >= 0 && start - log_now_.frame_start_ps == t.frame_ps()) {
            std::swap(log_done_, log_now_);
        } else {
            // No write at all in the frame before this one (or the inspector
            // has just opened): it is logged as empty.
            log_done_.begin(start - t.frame_ps(), t.total_lines);
        }
        log_now_.begin(start, t.total_lines);
    }
    return log_now_;
}

// Stores from `first_line` to the line the beam is on now, spread evenly:
// a fill or a copy is charged as one stretch of bus time.
void Machine::log_stores(std::uint32_t offset, std::uint32_t count, int first_line) {
    vga::FrameLog& log = frame_log();
    log.other_access();  // work between two status reads: no longer one wait
    // For the look-back, the plane offsets these may reach by any routing:
    // chain-4 and odd/even drop the low address bits (planes.hpp).
    changed_from_ = std::min(changed_from_, offset & ~3u);
    changed_to_ = std::max(changed_to_, std::min(offset + count - 1, vga::plane_bytes - 1));
    const int last_line = adapter_.beam_line();
    if (last_line <= first_line) {
        log.store(last_line, offset, count);
        return;
    }
    const auto lines = static_cast<std::uint32_t>(last_line - first_line + 1);
    std::uint32_t done = 0;
    for (std::uint32_t i = 0; i < lines; ++i) {
        const std::uint32_t share = count / lines + (i < count % lines ? 1 : 0);
        if (share > 0) {
            log.store(first_line + static_cast<int>(i), offset + done, share);
            done += share;
        }
    }
}

void Machine::inspected_store(std::uint32_t offset, std::uint8_t value) {
    log_stores(offset, 1, adapter_.beam_line());
    if (watching_memory_ && watch_store(offset, value)) {
        return;  // a watchpoint's: made, and stopped after
    }
    adapter_.cpu_write(offset, value);
}

void Machine::watched_out(const PortCall& call) {
    if (note_out(call)) {
        return;  // a watchpoint's: made, and stopped after
    }
    charge(port_access_ps);
    if (call.kind == PortCall::out8) {
        adapter_.out8(call.port, static_cast<std::uint8_t>(call.value));
    } else {
        adapter_.out16(call.port, static_cast<std::uint16_t>(call.value));
    }
}

bool Machine::note_out(const PortCall& call) {
    if (tracing_) {
        record(call);
    }
    if (!inspecting_) {
        return false;
    }
    vga::FrameLog& log = frame_log();
    log.other_access();
    const int line = adapter_.beam_line();
    namespace p = vga::port;
    const auto value = static_cast<std::uint8_t>(call.value);
    const auto high = static_cast<std::uint8_t>(call.value >> 8);
    switch (call.kind) {
        case PortCall::dac:
            log.writes.push_back({line, call.port, 0, -1, call.value});
            return false;  // its bytes are met one by one (watch_dac)
        case PortCall::out16:
            // An index port and its data port in one: the data with its index.
            if (call.port == p::sequencer_index || call.port == p::crtc_index ||
                call.port == p::graphics_index) {
                log.writes.push_back(
                    {line, static_cast<std::uint16_t>(call.port + 1), high, value});
                return !watches_.empty() && watch_out(call);
            }
            log.writes.push_back({line, call.port, value, -1});
            log.writes.push_back({line, static_cast<std::uint16_t>(call.port + 1), high, -1});
            return !watches_.empty() && watch_out(call);
        default:
            break;
    }
    int index = -1;
    switch (call.port) {
        case p::sequencer_data:
            index = adapter_.sequencer().index;
            break;
        case p::crtc_data:
            index = adapter_.crtc().index;
            break;
        case p::graphics_data:
            index = adapter_.graphics_controller().index;
            break;
        case p::attribute_index_data:
            if (adapter_.attribute_controller().flip_flop_data) {
                index = adapter_.attribute_controller().index;
            }
            break;
        default:
            break;
    }
    log.writes.push_back({line, call.port, value, index});
    return !watches_.empty() && watch_out(call);
}

// A read as the beam stands after it: a wait on input status 1 that the clock
// slept through ends on the line where the bit changed.
void Machine::note_in(std::uint16_t port, std::uint8_t value) {
    frame_log().read(adapter_.beam_line(), port, value);
}

// At a display end: the adapter as it stands, the frame it scanned out, the
// writes of the frame whose retrace latched it, the keyboard buffer and the
// time, to whoever looks.
void Machine::inspect_frame(bool graphics, const vga::Frame* scanned) {
    // The host's inspector takes one when it would show it; the inspector
    // frames are the displayed (graphics) frames, as many as the outputs take.
    const bool for_host = host_->inspecting() && host_->inspection_due();
    const bool limit_passed = frames_limit_ && displayed_frames_ > *frames_limit_;
    const bool for_outputs = graphics && !limit_passed && outputs_.wants_inspection();
    if (!for_host && !for_outputs) {
        return;
    }
    const host::Inspection inspection = take_inspection(scanned);
    if (for_host) {
        host_->inspect(inspection);
    }
    if (for_outputs) {
        wait_for_outputs();
        outputs_.inspection(inspection);
    }
}

host::Inspection Machine::take_inspection(const vga::Frame* scanned) {
    frame_log();  // rotated if the beam has moved on
    // The writes of the beam frame whose retrace latched the start address
    // on show: at a display end, the whole frame before this one; when the
    // run ends (or pauses) before the beam leaves the retrace's own frame,
    // that frame as far as it got. The last picture of a run so carries its
    // own frame's writes, not the frame before's again.
    const std::int64_t retrace_ps = adapter_.last_retrace_ps();
    const bool in_frame_now = log_now_.frame_start_ps >= 0 &&
                              retrace_ps >= log_now_.frame_start_ps && adapter_.retrace_count() > 0;
    host::Inspection inspection;
    inspection.adapter = adapter_;
    // Stopped at a watchpoint: the beam frame so far, up to its write.
    inspection.log = stop_ || in_frame_now ? log_now_ : log_done_;
    inspection.displayed_frames = displayed_frames_;
    inspection.loop_frames = key_polls_;
    if (scanned) {
        inspection.frame = *scanned;
    } else {
        adapter_.scan_out(inspection.frame);
    }
    inspection.point = config_.inspect_point;
    for (const host::KeyRecord& k : keys_.keyboard().waiting()) {
        inspection.key_buffer.push_back({k.ch, k.scan});
    }
    inspection.time.paused = paused_;
    inspection.time.slow_factor = clock_.slow_factor();
    for (const Watchpoint& w : watches_.list()) {
        inspection.watchpoints.push_back(w.text);
    }
    inspection.watch_error = watch_error_;
    inspection.stop = stop_;
    history_.keep_staged();
    inspection.look_back.frames = history_.size();
    inspection.look_back.bytes = history_.bytes();
    return inspection;
}

}  // namespace platform
