// The window's title, with the refresh rate and the frames shown a second.
#include "host/window/window_title.hpp"

#include <cstdio>

#include "host/host_keys.hpp"

namespace host {
namespace {

constexpr auto period = std::chrono::seconds(1);

}  // namespace

std::optional<std::string> WindowTitle::update(Clock::time_point now, bool graphics, bool paused) {
    if (graphics && !was_graphics_) {
        due_ = now;  // the figures at once when the picture starts
    }
    was_graphics_ = graphics;
    std::string title = name_;
    if (paused) {
        title = paused_text(name_, true);
        // Nothing to count while paused: the window sleeps a second between
        // looks, not a millisecond.
        due_ = now + period;
        was_paused_ = true;
    } else if (graphics && was_paused_) {
        // Resumed: "paused" goes at once, and the frames are counted from now.
        was_paused_ = false;
        counted_at_ = now;
        presents_at_count_ = presents_;
        due_ = now + period;
    } else if (graphics) {
        if (now < due_) {
            return std::nullopt;
        }
        const double seconds = std::chrono::duration<double>(now - counted_at_).count();
        const double shown_per_s =
            seconds > 0 ? static_cast<double>(presents_ - presents_at_count_) / seconds : 0.0;
        presents_at_count_ = presents_;
        counted_at_ = now;
        due_ = now + period;
        char figures[64];
        std::snprintf(figures, sizeof figures, " - %.2f Hz - %.0f fps", refresh_hz_, shown_per_s);
        title += figures;
    } else {
        due_ = now + period;
    }
    if (title == shown_) {
        return std::nullopt;
    }
    shown_ = title;
    return title;
}

}  // namespace host
