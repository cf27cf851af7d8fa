// The window's title: the program's name, then either the emulated refresh
// rate and the frames shown over the last second, or that the machine is
// paused. Worked out once a second; the window is only retitled when the
// text changes.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>

namespace host {

class WindowTitle {
public:
    using Clock = std::chrono::steady_clock;

    explicit WindowTitle(std::string name) : name_(std::move(name)) {}

    // A frame was drawn.
    void presented(std::uint64_t count = 1) { presents_ += count; }
    void set_refresh_hz(double hz) { refresh_hz_ = hz; }

    // The title to set now, or nothing when it is the one shown. The figures
    // start counting when the graphics start.
    std::optional<std::string> update(Clock::time_point now, bool graphics, bool paused);

    // How long the window may sleep before the title is due again.
    Clock::time_point due() const { return due_; }

private:
    std::string name_;
    std::string shown_;
    bool was_graphics_ = false;
    bool was_paused_ = false;
    Clock::time_point due_{};
    Clock::time_point counted_at_ = Clock::now();
    std::uint64_t presents_ = 0;
    std::uint64_t presents_at_count_ = 0;
    double refresh_hz_ = 0;
};

}  // namespace host
