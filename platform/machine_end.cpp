// How a run ends: finished (Escape, a closed window), failed (an output or
// the display), or stopped by a signal; and the statistics line.
#include <time.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "host/host_keys.hpp"
#include "platform/machine.hpp"

namespace platform {

// Finishes the outputs and restores the host; false, with *error, if an
// output or the console could not be completed.
bool Machine::finish(bool interrupted, std::string* error) {
    if (finished_) {
        return true;
    }
    finished_ = true;
    // A run that ends between a retrace and the display end after it: the
    // frame of that retrace goes out as far as the beam has drawn it, the
    // rest from memory as the program left it.
    on_frame_complete();
    if (outputs_.screenshot_needs_frame()) {
        // Ended before any frame was kept: the picture is what is on screen.
        std::string ignored;
        outputs_.frame(frame_on_screen(), graphics_, &ignored);
    }
    if (key_recording_ && key_recording_->empty()) {
        // Started at the banner and ended before the picture: not a video.
        std::string kept, why;
        outputs_.end_one(std::exchange(key_recording_, nullptr), adapter_.now_ps(), &kept, &why);
        told_later_ += config_.program_name + ": " + why + "\n";
    }
    bool ok = outputs_.finish(adapter_.now_ps(), interrupted, error);
    if (key_recording_ && !interrupted && ok) {
        // The video the recording key started, finished with the run (a
        // signal's line names it among what was kept).
        told_later_ +=
            config_.program_name + ": " + host::recording_saved_text(key_recording_->kept()) + "\n";
    }
    update_watching();  // the trace output has ended
    host_->shutdown();
    std::string console_error;
    if (!console_.finish(hung_up_, &console_error) && ok) {
        *error = console_error;
        ok = false;
    }
    std::fputs(told_later_.c_str(), stderr);
    told_later_.clear();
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
    const bool finished = finish(false, &error);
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
        outputs_.abort();
        update_watching();  // the trace output has ended
        host_->shutdown();
    }
    std::fprintf(stderr, "%s: %s\n", config_.program_name.c_str(), error.c_str());
    leave(1);
}

void Machine::stop_by_signal(int sig) {
    hung_up_ = sig == SIGHUP;
    std::string error;
    const bool finished = finish(true, &error);
    const char* name = sigabbrev_np(sig);
    std::string said;
    if (const std::string kept = outputs_.kept(); !kept.empty()) {
        said += "; kept " + kept;
    }
    if (const std::string empty = outputs_.empty(); !empty.empty()) {
        said += "; nothing displayed yet for " + empty + ", so it was not written";
    }
    if (!said.empty()) {
        std::fprintf(stderr, "%s: stopped by SIG%s%s\n", config_.program_name.c_str(),
                     name ? name : "?", said.c_str());
    }
    if (!finished) {
        std::fprintf(stderr, "%s: %s\n", config_.program_name.c_str(), error.c_str());
        leave(1);
    }
    leave(128 + sig);
}

void Machine::emergency_stop() {
    host_->restore_from_signal();
    // Once the outputs are finished they are complete: a second request
    // while the run is saying goodbye must not take them away.
    if (!finished_) {
        outputs_.abort();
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

}  // namespace platform
