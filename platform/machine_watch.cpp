// The machine at a watchpoint: the write met is made, and then the machine
// stops there, mid-frame, the beam where that write left it. With the
// inspector's window open the whole machine pauses (as the pause key does)
// and the inspector shows the adapter just after the write, with the beam
// frame's writes so far; Step (F3) or Resume go on from there, to the next
// retrace or the next hit. Without a window, with --inspect-frames, the
// inspector's picture of that moment is written and the run goes on.
// Watchpoints are met only inside the inspector's paths (note_out, the store
// log), which run only while an inspector looks.
#include <cstdio>

#include "platform/machine.hpp"

namespace platform {

namespace {

// The index a data port's byte goes through now (3C0h: only its data half).
int index_of(const vga::Adapter& a, std::uint16_t port) {
    namespace p = vga::port;
    switch (port) {
        case p::sequencer_data:
            return a.sequencer().index;
        case p::crtc_data:
            return a.crtc().index;
        case p::graphics_data:
            return a.graphics_controller().index;
        case p::attribute_index_data:
            // Bits 0-4 select the register; bit 5 is the palette address
            // source (IBM VGA reference, attribute address register).
            return a.attribute_controller().flip_flop_data ? a.attribute_controller().index & 0x1F
                                                           : -1;
        default:
            return -1;
    }
}

std::string write_words(const Watchpoint& w, const ByteWrite& b) {
    char text[48];
    if (w.kind == Watchpoint::Kind::reg) {
        std::snprintf(text, sizeof text, "%.2s%02X = %02Xh", w.text.c_str(), b.index, b.value);
    } else {
        std::snprintf(text, sizeof text, "%03Xh = %02Xh", b.port, b.value);
    }
    return text;
}

}  // namespace

void Machine::set_watchpoints(std::vector<Watchpoint> list) {
    watches_.set(std::move(list));
    watching_memory_ = watches_.any_memory();
}

// The inspector's editor hands the whole list; one that does not read is
// refused, and the list stays as it was.
void Machine::take_watchpoints(const std::vector<std::string>& texts) {
    std::vector<Watchpoint> list;
    for (const std::string& t : texts) {
        Watchpoint w;
        if (!parse_watchpoint(t, &w, &watch_error_)) {
            tell(watch_error_);
            return;
        }
        list.push_back(std::move(w));
    }
    watch_error_.clear();
    set_watchpoints(std::move(list));
}

bool Machine::watch_out(const PortCall& call) {
    ByteWrite bytes[2];
    int n = 0;
    namespace p = vga::port;
    const auto low = static_cast<std::uint8_t>(call.value);
    const auto high = static_cast<std::uint8_t>(call.value >> 8);
    if (call.kind == PortCall::out16) {
        // The index byte goes first, then the data byte through that index.
        bytes[n++] = {call.port, index_of(adapter_, call.port), low};
        const auto data = static_cast<std::uint16_t>(call.port + 1);
        const bool indexed = call.port == p::sequencer_index || call.port == p::crtc_index ||
                             call.port == p::graphics_index;
        bytes[n++] = {data, indexed ? low : -1, high};
        if (call.port == p::attribute_index_data) {
            bytes[1] = {data, -1, high};  // 3C1h takes no write
        }
    } else {
        bytes[n++] = {call.port, index_of(adapter_, call.port), low};
    }
    const Watchpoint* met = nullptr;
    std::string words;
    for (int i = 0; i < n && !met; ++i) {
        if ((met = watches_.port_hit(bytes[i]))) {
            words = write_words(*met, bytes[i]);
        }
    }
    if (!met) {
        return false;
    }
    charge(port_access_ps);
    if (call.kind == PortCall::out16) {
        adapter_.out16(call.port, static_cast<std::uint16_t>(call.value));
    } else {
        adapter_.out8(call.port, low);
    }
    const Watchpoint w = *met;  // the inspector may change the list while stopped
    stop_at(w, words);
    return true;
}

bool Machine::watch_dac(std::uint16_t port, const std::uint8_t* bytes, std::uint32_t count) {
    if (!inspecting_ || watches_.empty()) {
        return false;
    }
    for (std::uint32_t i = 0; i < count; ++i) {
        charge(port_access_ps);
        adapter_.out8(port, bytes[i]);
        const ByteWrite b{port, -1, bytes[i]};
        if (const Watchpoint* met = inspecting_ ? watches_.port_hit(b) : nullptr) {
            const Watchpoint w = *met;
            stop_at(w, write_words(w, b));
        }
    }
    return true;
}

bool Machine::watch_store(std::uint32_t offset, std::uint8_t value) {
    const Watchpoint* met = watches_.store_hit(offset, 1, &value, value);
    if (!met) {
        return false;
    }
    adapter_.cpu_write(offset, value);
    char words[48];
    std::snprintf(words, sizeof words, "mem %04Xh = %02Xh", offset, value);
    const Watchpoint w = *met;
    stop_at(w, words);
    return true;
}

// A fill or a copy is one stretch of bus time: it stops after its last byte.
void Machine::watch_stores(std::uint32_t offset, std::uint32_t count, const std::uint8_t* values,
                           std::uint8_t fill) {
    const Watchpoint* met = watches_.store_hit(offset, count, values, fill);
    if (!met) {
        return;
    }
    char words[64];
    std::snprintf(words, sizeof words, "mem %04Xh-%04Xh (%u bytes)", offset, offset + count - 1,
                  count);
    const Watchpoint w = *met;
    stop_at(w, words);
}

void Machine::stop_at(const Watchpoint& w, const std::string& write) {
    ++watch_hits_;
    stop_ = host::Inspection::Stop{w.text, write, adapter_.beam_line(), watch_hits_};
    const bool limit_passed = frames_limit_ && displayed_frames_ >= *frames_limit_;
    if (outputs_.wants_inspection() && graphics_ && !limit_passed) {
        wait_for_outputs();
        outputs_.inspection(take_inspection());
    }
    if (host_->inspecting()) {
        // Stopped here, a step goes on from here to the next retrace.
        step_until_retrace_ = 0;
        pause_until_resumed();
    }
    stop_.reset();
}

// At each display end while the window's inspector is open: the frame that
// has just ended, for the look-back.
void Machine::record_history() {
    frame_log();
    history_.stage(adapter_, log_done_, frame_, displayed_frames_, key_polls_, changed_from_,
                   changed_to_);
    changed_from_ = vga::plane_bytes;
    changed_to_ = 0;
}

// The inspector's look-back slider, while paused: 0 the machine as it stands,
// N the Nth frame before it.
void Machine::look_back(int back) {
    if (!host_->inspecting()) {
        return;
    }
    history_.keep_staged();
    host::Inspection inspection = take_inspection();
    if (back > 0 && history_.size() > 0) {
        const auto b = static_cast<std::size_t>(back - 1);
        history_.restore(b, &inspection.adapter, &inspection);
        inspection.stop.reset();
        inspection.look_back.back = std::min(b, history_.size() - 1) + 1;
        inspection.look_back.shown = true;
    }
    host_->inspect(inspection);
}

}  // namespace platform
