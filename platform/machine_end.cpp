// How a run ends: finished (Escape, a closed window), failed (an output or
// the display), or stopped by a signal; and the statistics line.
#include <time.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <utility>

#include "host/host_keys.hpp"
#include "platform/machine.hpp"

namespace platform {

// Finishes the outputs and restores the host; false when an output failed
// (said as it happened) or the console could not be completed (said here).
bool Machine::finish(bool interrupted) {
    if (finished_) {
        return true;
    }
    finished_ = true;  // from here on a stop request gives up, it no longer stops
    const int requests = stop_requests.load();
    // A run that ends between a retrace and the display end after it: the
    // frame of that retrace goes out as far as the beam has drawn it, the
    // rest from memory as the program left it.
    on_frame_complete();
    if (outputs_.screenshot_needs_frame()) {
        // Ended before any frame was kept: the picture is what is on screen.
        wait_for_outputs();
        outputs_.frame(frame_on_screen(), graphics_);
    }
    outputs_.begin_finish(adapter_.now_ps(), interrupted);
    // The picture goes at once; the outputs are finished behind it.
    host_->shutdown();
    wait_for_outputs_to_finish(requests);
    tell_output_notices();
    update_watching();  // the trace output has ended
    bool ok = !outputs_.any_failed();
    std::string console_error;
    if (!console_.finish(hung_up_, &console_error)) {
        told_later_ += config_.program_name + ": " + console_error + "\n";
        ok = false;
    }
    std::fputs(told_later_.c_str(), stderr);
    told_later_.clear();
    return ok;
}

// The outputs' writer finishes what was handed over. Another stop request
// meanwhile (a second Ctrl+C, or one after Escape) gives up what is not yet
// complete; a writer that does not come back then (a write that blocks) is
// left behind, and what it had not completed is removed from here.
void Machine::wait_for_outputs_to_finish(int requests) {
    using namespace std::chrono_literals;
    std::optional<std::chrono::steady_clock::time_point> gave_up;
    while (!outputs_.wait_finished(10ms)) {
        if (!gave_up && stop_requests.load() > requests) {
            outputs_.give_up();
            gave_up = std::chrono::steady_clock::now();
        }
        if (gave_up && std::chrono::steady_clock::now() - *gave_up > 500ms) {
            outputs_.give_up_now();
            break;
        }
    }
}

// The process ends here, on the program's thread, without running static
// destructors: the outputs' writer or a signal handler may still look at the
// machine.
void Machine::leave(int status) {
    if (config_.exit_throws) {
        throw RunEnded{status};
    }
    std::fflush(nullptr);
    std::_Exit(status);
}

// Which outputs were kept, after one failed: the failure itself was said
// when it happened.
void Machine::say_kept_after_failure() {
    if (!outputs_.any_failed()) {
        return;
    }
    if (const std::string kept = outputs_.kept(); !kept.empty()) {
        std::fprintf(stderr, "%s: kept %s\n", config_.program_name.c_str(), kept.c_str());
    }
}

void Machine::end_run(int status) {
    const bool finished = finish(false);
    if (config_.stats) {
        print_stats();
    }
    say_kept_after_failure();
    if (!finished && status == 0) {
        status = 1;
    }
    leave(status);
}

void Machine::fail_run(const std::string& error) {
    finish(true);
    std::fprintf(stderr, "%s: %s\n", config_.program_name.c_str(), error.c_str());
    if (const std::string kept = outputs_.kept(); !kept.empty()) {
        std::fprintf(stderr, "%s: kept %s\n", config_.program_name.c_str(), kept.c_str());
    }
    leave(1);
}

void Machine::stop_by_signal(int sig) {
    hung_up_ = sig == SIGHUP;
    const bool finished = finish(true);
    const char* name = sigabbrev_np(sig);
    std::string said;
    if (const std::string kept = outputs_.kept(); !kept.empty()) {
        said += "; kept " + kept;
    }
    if (const std::string empty = outputs_.empty(); !empty.empty()) {
        said += "; nothing displayed yet for " + empty + ", so it was not written";
    }
    if (const std::string given_up = outputs_.given_up(); !given_up.empty()) {
        said += "; gave up " + given_up + " (stopped again before it was complete)";
    }
    if (!said.empty()) {
        std::fprintf(stderr, "%s: stopped by SIG%s%s\n", config_.program_name.c_str(),
                     name ? name : "?", said.c_str());
    }
    leave(finished ? 128 + sig : 1);
}

// Also while the run is ending (the loss found as the host shuts down): the
// outputs are finished all the same.
void Machine::keep_outputs_for_lost_display() {
    finished_ = true;
    const int requests = stop_requests.load();
    outputs_.begin_finish(adapter_.now_ps(), true);
    wait_for_outputs_to_finish(requests);
    tell_output_notices();
    if (const std::string kept = outputs_.kept(); !kept.empty()) {
        std::fprintf(stderr, "%s: kept %s\n", config_.program_name.c_str(), kept.c_str());
    }
}

// From a signal handler: a third stop request, or a fault. Only what is not
// complete is removed.
void Machine::emergency_stop() {
    host_->restore_from_signal();
    outputs_.abort_from_signal();
}

void Machine::print_stats() {
    const host::PresentLog& log = host_->present_log();
    timespec cpu{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &cpu);
    const double cpu_s = static_cast<double>(cpu.tv_sec) + static_cast<double>(cpu.tv_nsec) / 1e9;
    // The real clock held back while the outputs caught up (time_slip.hpp),
    // and slipped when the host gave the program no turn (clock.hpp).
    std::string held;
    char words[80];
    if (const double s = std::chrono::duration<double>(slip_.total()).count(); s > 0) {
        std::snprintf(words, sizeof words, ", held %.2f s for the outputs", s);
        held += words;
    }
    if (const double s = static_cast<double>(clock_.slipped_ps()) / 1e12; s > 0) {
        std::snprintf(words, sizeof words, ", slipped %.2f s while the host was busy", s);
        held += words;
    }
    std::fprintf(stderr,
                 "%s: %llu loop frames, %llu displayed, %llu presented, %llu dropped, %.3f Hz, "
                 "present interval mean %.2f ms p99 %.2f ms, CPU %.2f s%s\n",
                 config_.program_name.c_str(), static_cast<unsigned long long>(key_polls_),
                 static_cast<unsigned long long>(displayed_frames_),
                 static_cast<unsigned long long>(log.presented_count()),
                 static_cast<unsigned long long>(log.dropped_count()),
                 adapter_.timing().refresh_hz(), log.mean_interval_ms(), log.p99_interval_ms(),
                 cpu_s, held.c_str());
}

}  // namespace platform
