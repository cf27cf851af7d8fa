// How far the real clock has been held back for the outputs (a recording
// that encodes slower than the machine runs): in total, for --stats, and
// over each second, for the message on the picture.
#pragma once

#include <chrono>
#include <optional>

namespace platform {

class TimeSlip {
public:
    using Clock = std::chrono::steady_clock;

    // The beam was held for `d` while the outputs caught up.
    void held(Clock::duration d) {
        total_ += d;
        window_held_ += d;
    }
    Clock::duration total() const { return total_; }

    // Once a second: the speed the machine went over that second (0.6: six
    // tenths of full speed) when the outputs held it back by more than a
    // twentieth of it; nothing otherwise.
    std::optional<double> behind() {
        const Clock::time_point now = Clock::now();
        const Clock::duration elapsed = now - window_start_;
        if (elapsed < std::chrono::seconds(1)) {
            return std::nullopt;
        }
        const double held = std::chrono::duration<double>(window_held_).count();
        const double spent = std::chrono::duration<double>(elapsed).count();
        window_start_ = now;
        window_held_ = {};
        if (held <= spent / 20) {
            return std::nullopt;
        }
        return held >= spent ? 0.0 : 1.0 - held / spent;
    }

private:
    Clock::time_point window_start_ = Clock::now();
    Clock::duration window_held_{};
    Clock::duration total_{};
};

}  // namespace platform
