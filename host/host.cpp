// What every host shares: merging events, and the default wait.
#include "host/host.hpp"

#include <time.h>

#include <algorithm>

namespace host {

// Folds a later batch into this one, so the order of the two matters: keys append, plain flags
// stick once set, and toggles combine by parity.
void Events::merge(Events more) {
    if (more.toggle_pause) {
        // Runs before the insert below, while keys.size() still counts only the earlier keys. The
        // min keeps all_keys, the largest size_t, from wrapping the sum: 3 keys here and 2 in more
        // give 5.
        keys_before_pause = keys.size() + std::min(more.keys_before_pause, more.keys.size());
    }
    keys.insert(keys.end(), more.keys.begin(), more.keys.end());
    quit = quit || more.quit;
    hangup = hangup || more.hangup;
    toggle_pause = toggle_pause != more.toggle_pause;  // two presses cancel out
    screenshot = screenshot || more.screenshot;
    toggle_recording = toggle_recording != more.toggle_recording;
    step = step || more.step;
    slow_factor = then_slow_factor(slow_factor, more.slow_factor);
    if (more.watchpoints) {
        watchpoints = std::move(more.watchpoints);  // the later list is the whole list
    }
    // Zero is a real request, the newest frame; only a negative value means none.
    if (more.look_back >= 0) {
        look_back = more.look_back;
    }
}

Events Host::wait(std::int64_t timeout_ns) {
    if (timeout_ns > 0) {
        timespec ts{static_cast<time_t>(timeout_ns / 1'000'000'000),
                    static_cast<long>(timeout_ns % 1'000'000'000)};
        // An interrupted nanosleep writes the time left into ts, so each retry sleeps only the
        // remainder.
        while (nanosleep(&ts, &ts) != 0) {
        }
    }
    return pump();
}

void Host::sleep_precisely(std::int64_t ns) {
    timespec ts{static_cast<time_t>(ns / 1'000'000'000), static_cast<long>(ns % 1'000'000'000)};
    nanosleep(&ts, nullptr);
}

}  // namespace host
