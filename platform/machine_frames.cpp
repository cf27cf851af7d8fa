// The machine at each vertical retrace and display end. At the retrace the
// key script moves on and what the host asks is done (keys, pause, the
// screenshot key, a closed window or terminal); at the display end that
// follows, the frame shown from the start address latched at that retrace is
// complete and goes to the host and the outputs. A frame belongs to its
// retrace: it is numbered by it, and it is a graphics frame when the
// program had switched to graphics by then, so `--frames N` and a script's
// `+N` count what they counted when frames were taken at the retrace.
#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <utility>
#include <vector>

#include "host/host_keys.hpp"
#include "host/output_picture.hpp"
#include "host/screenshot_file.hpp"
#include "platform/key_recording.hpp"
#include "platform/machine.hpp"

namespace platform {

void Machine::on_retrace() {
    keys_.retrace_started();
    tell_output_notices();
    if (const std::optional<double> speed = slip_.behind(); speed) {
        host_->notice(host::behind_text(*speed));  // on screen only
    }
    update_inspecting();
    frame_graphics_ = graphics_;
    frame_pending_ = true;
    if (graphics_) {
        ++displayed_frames_;
    }
    // Lines are scanned out as the beam passes them only when someone looks.
    // An inspector shows the frame as scanned, with the palette each row met.
    adapter_.set_line_capture(graphics_ ? host_->wants_frames() || outputs_.wants_frames() ||
                                              config_.stats || displayed_sink_ || inspecting_
                                        : host_->shows_text() || outputs_.wants_frames() ||
                                              displayed_sink_ || inspecting_);
    if (frame_sink_) {
        // Tests of a program's logic look at video memory as it stands at
        // each retrace, and as soon as the program returns, which may be
        // before the display end of its last retrace.
        frame_sink_->emplace_back();
        adapter_.scan_out(frame_sink_->back());
    }
    keys_.retrace_ended(graphics_, displayed_frames_);
    take_events(host_->pump());
    // A frame step pauses again at the retrace after the one it left from.
    if (step_until_retrace_ != 0 && adapter_.retrace_count() >= step_until_retrace_) {
        step_until_retrace_ = 0;
        pause_until_resumed();
    }
}

void Machine::on_frame_complete() {
    if (!frame_pending_) {
        return;  // the frame before the first retrace has no latched start
    }
    frame_pending_ = false;
    if (frame_graphics_) {
        const bool want =
            host_->wants_frames() || outputs_.wants_frames() || displayed_sink_ || config_.stats;
        if (want || inspecting_) {
            adapter_.take_frame(frame_);
        }
        if (inspecting_) [[unlikely]] {
            inspect_frame(true, &frame_);
        }
        if (want) {
            host_->present(frame_);
        }
        if (inspecting_ && host_->inspecting()) [[unlikely]] {
            record_history();
        }
        hand_on_frame(true);
    } else {
        // The text screen: the window shows it, the frames folder and the
        // screenshot take it; the GIF starts at the first graphics frame. The
        // cursor blinks on bit 3 of the frame counter and blinking characters
        // on bit 4, so the picture can change without a write only when bit 3
        // does.
        const std::uint64_t phase = adapter_.retrace_count() >> 3;
        if (inspecting_) [[unlikely]] {
            inspect_frame(false, nullptr);
        }
        const bool changed = text_dirty_ || phase != text_blink_phase_ || frame_.width == 0;
        const bool show = host_->shows_text() && changed;
        if (show || outputs_.wants_frames() || displayed_sink_) {
            adapter_.take_frame(frame_);
            text_dirty_ = false;
            text_blink_phase_ = phase;
            if (show) {
                host_->present(frame_);
            }
            hand_on_frame(false);
        }
    }
    if (TraceSink* trace = outputs_.trace(); trace && trace->has_lines()) {
        wait_for_outputs();
        outputs_.flush_trace();
    }
}

// Hands the frame of the last retrace to the outputs. After --frames N the
// program ends at its next key poll, which may come after one more retrace:
// the outputs hold exactly N graphics frames.
void Machine::hand_on_frame(bool graphics) {
    if (displayed_sink_) {
        displayed_sink_->push_back(frame_);
    }
    if (graphics && frames_limit_ && displayed_frames_ > *frames_limit_) {
        return;
    }
    if (outputs_.wants_frames()) {
        wait_for_outputs();
        outputs_.frame(frame_, graphics);
    }
}

// The outputs' queue is full: their writer is behind. The program's thread
// waits for it here, taking the host's events (keys, pause, a stop) as at any
// wait. With the virtual clock nothing else changes: the frames are the same
// on every machine. With the real clock the beam is held meanwhile, so
// emulated time slips instead of running ahead: the program still makes one
// loop frame per displayed frame, and a recording loses none.
void Machine::wait_for_outputs() {
    if (outputs_.has_room()) {
        key_may_pass_ = true;
        return;
    }
    const auto held_at = std::chrono::steady_clock::now();
    clock_.hold();
    while (!outputs_.has_room()) {
        if (!finished_) {  // while the run ends, only the outputs are waited for
            check_stop();
            take_events(host_->pump());
            // A key waiting for the program goes to it at once (it may be
            // Escape): the queue may take one frame more for it, once until
            // it has room again.
            if (key_may_pass_ && !keys_.keyboard().waiting().empty()) {
                key_may_pass_ = false;
                break;
            }
        }
        tell_output_notices();
        outputs_.wait_for_room(std::chrono::milliseconds(5));
    }
    clock_.release();
    if (!clock_.virtual_time()) {
        slip_.held(std::chrono::steady_clock::now() - held_at);
    }
}

// What the outputs' writer has said: an output that failed (the run goes on
// without it), a recording the key stopped.
void Machine::tell_output_notices() {
    for (const OutputNotice& notice : outputs_.take_notices()) {
        tell(notice.text);
        if (notice.trace_ended) {
            update_watching();
        }
    }
}

void Machine::take_events(host::Events events) {
    // Keys typed after a pause press were typed at a paused machine: not the
    // program's.
    if (events.toggle_pause && events.keys_before_pause < events.keys.size()) {
        events.keys.resize(events.keys_before_pause);
    }
    keys_.host_keys(events.keys);
    take_requests(events);
    take_time(events);
    if (events.step) {
        step_until_retrace_ = adapter_.retrace_count() + 1;
    }
    if (events.toggle_pause) {
        pause_until_resumed();
    }
}

// The slow motion, running or paused.
void Machine::take_time(const host::Events& events) {
    if (events.slow_factor == 0) {
        return;
    }
    const int factor = host::then_slow_factor(clock_.slow_factor(), events.slow_factor);
    clock_.set_slow_factor(std::clamp(factor, 1, 16));
    host_->notice(host::speed_text(clock_.slow_factor()));  // on screen only
}

// What a host asks beside keys, running or paused: save the picture, or end
// because the terminal or the window has gone.
void Machine::take_requests(const host::Events& events) {
    if (events.screenshot) {
        save_screenshot();
    }
    if (events.toggle_recording) {
        toggle_recording();
    }
    if (events.watchpoints) {
        take_watchpoints(*events.watchpoints);
        if (paused_ && host_->inspecting()) {
            host_->inspect(take_inspection());  // the list as it now stands
        }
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
    clock_.hold();
    paused_ = true;
    host_->set_paused(true);
    if (host_->inspecting()) {
        host_->inspect(take_inspection());  // the machine as it stands paused
    }
    std::vector<host::KeyRecord> typed_after_resuming;
    for (;;) {
        check_stop();
        tell_output_notices();
        const host::Events events = host_->wait(100'000'000);
        // Keys typed at a paused machine are not the program's; those typed
        // after the press that resumes it, in the same batch, are.
        take_requests(events);
        take_time(events);
        if (events.look_back >= 0) {
            look_back(events.look_back);
        }
        if (events.step) {
            // One frame: on to the next retrace, and paused there again.
            step_until_retrace_ = adapter_.retrace_count() + 1;
            break;
        }
        if (events.toggle_pause) {
            if (events.keys_before_pause < events.keys.size()) {
                typed_after_resuming.assign(events.keys.begin() + events.keys_before_pause,
                                            events.keys.end());
            }
            break;
        }
    }
    paused_ = false;
    host_->set_paused(false);
    clock_.release();
    keys_.host_keys(typed_after_resuming);
}

// The picture the adapter shows now: the last frame completed (between a
// retrace and its display end, the one before it), or one scanned out now
// when none was taken (text or graphics).
const vga::Frame& Machine::frame_on_screen() {
    const std::uint64_t last_complete = adapter_.retrace_count() - (frame_pending_ ? 1 : 0);
    if (frame_.width == 0 || frame_.number != last_complete) {
        adapter_.scan_out(frame_);
    }
    return frame_;
}

void Machine::save_screenshot() {
    host::OutputPicture output(config_.output_scale);
    const vga::Frame& picture = output.of(frame_on_screen());
    std::string path, error;
    if (host::save_numbered_png(config_.screenshot_dir, config_.program_name, picture, &path,
                                &error)) {
        tell(host::screenshot_saved_text(path));
    } else {
        tell(error);
    }
}

// The recording key: a video starts at the next free number in the
// screenshot folder, or the one running is finished.
void Machine::toggle_recording() {
    if (key_recording_) {
        // Finished by the outputs' writer once the frames before now are in
        // it; its notice says where it was saved.
        outputs_.end_one(std::exchange(key_recording_, nullptr), adapter_.now_ps());
        return;
    }
    std::string error;
    std::unique_ptr<Sink> sink = make_key_recording(config_.program_name);
    if (!sink->open(config_.screenshot_dir, &error)) {
        tell(error);
        return;
    }
    key_recording_ = sink.get();
    tell(host::recording_started_text(sink->path()));
    outputs_.add(std::move(sink));
}

// A line for the user on standard error, and on the host's screen for a
// moment. While the host owns the terminal the line waits until it is given
// back, so that it can't land in the middle of the picture.
void Machine::tell(const std::string& text) {
    host_->notice(text);
    const std::string line = config_.program_name + ": " + text + "\n";
    if (host_->holds_output()) {
        told_later_ += line;
    } else {
        std::fputs(line.c_str(), stderr);
    }
}

}  // namespace platform
