// The window's title: the name at the banner, the rate and the frames shown
// over the last second once the graphics start, and paused while paused;
// retitled only when the text changes.
#include "host/window/window_title.hpp"

#include <gtest/gtest.h>

namespace host {
namespace {

using namespace std::chrono_literals;

TEST(WindowTitle, FiguresOnceASecondFromTheGraphicsOnAndPausedWhilePaused) {
    WindowTitle title("tilepan");
    const auto t0 = WindowTitle::Clock::now();
    EXPECT_EQ(title.update(t0, false, false), "tilepan");
    EXPECT_EQ(title.update(t0 + 10ms, false, false), std::nullopt);  // the same text

    title.set_refresh_hz(70.086);
    EXPECT_EQ(title.update(t0 + 20ms, true, false).value_or("").rfind("tilepan - 70.09 Hz - ", 0),
              0u);  // at once when the graphics start
    EXPECT_EQ(title.due(), t0 + 20ms + 1s);
    title.presented(69);
    title.presented(1);
    EXPECT_EQ(title.update(t0 + 500ms, true, false), std::nullopt);  // not due yet
    EXPECT_EQ(title.update(t0 + 1020ms, true, false), "tilepan - 70.09 Hz - 70 fps");

    EXPECT_EQ(title.update(t0 + 1100ms, true, true), "tilepan - paused (Pause or Alt+P resumes)");
    EXPECT_EQ(title.update(t0 + 1200ms, true, true), std::nullopt);
    // Paused, the window need not look again for a second: no wake-up a
    // millisecond while nothing moves.
    EXPECT_GE(title.due(), t0 + 1200ms + 1s);

    // Resumed: "paused" goes at once, and the figures count from the resume.
    EXPECT_EQ(title.update(t0 + 5000ms, true, false), "tilepan");
    title.presented(35);
    EXPECT_EQ(title.update(t0 + 5500ms, true, false), std::nullopt);
    EXPECT_EQ(title.update(t0 + 6000ms, true, false), "tilepan - 70.09 Hz - 35 fps");
}

}  // namespace
}  // namespace host
