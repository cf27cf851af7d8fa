// The inspector's pictures of a tilepan run (--inspect-frames): the view's
// outline on the 640-pixel virtual screen sits where each frame's latched
// start address puts it, so it glides right as the program pans; and one
// frame against its blessed picture.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "display/program.hpp"
#include "host/inspector/inspector_view.hpp"
#include "tests/support/inspector_pictures.hpp"

namespace {

namespace fs = std::filesystem;

TEST(InspectFrames, TheViewOutlineGlidesWithTheStartAddress) {
    const fs::path dir =
        fs::path(testing::TempDir()) / ("tilepan-inspect-" + std::to_string(getpid()));
    fs::remove_all(dir);
    testing::internal::CaptureStdout();
    const std::vector<vga::Frame> frames =
        test_support::run_with_inspector(this_program.main_routine, "x +5 right", 30, dir.string());
    testing::internal::GetCapturedStdout();
    ASSERT_GE(frames.size(), 30u);  // the displayed frames may run one past --frames
    const SDL_Rect m =
        host::inspector_layout(host::inspector_width, host::inspector_height, 640, 410).memory;
    int left = -1;  // the view at start address 0: the virtual screen's left edge
    int moved = 0;
    for (std::size_t i = 0; i < 30; ++i) {
        const std::string name = test_support::numbered_png(dir.string(), i + 1);
        SCOPED_TRACE(name);
        test_support::RgbPicture picture;
        std::string error;
        ASSERT_TRUE(test_support::read_rgb_png(name, &picture, &error)) << error;
        const test_support::Box shown =
            test_support::find_colour(picture, m.x, m.y, m.w, m.h, 255, 255, 0);
        ASSERT_TRUE(shown.found);
        const std::uint32_t start = frames[i].start_address;
        ASSERT_LT(start, 160u) << "the script only pans right";
        if (start == 0 && left < 0) {
            left = shown.x0;
        }
        ASSERT_GE(left, 0) << "the run starts at address 0";
        // 320 pixels of view: the outline's width gives the scale.
        const double per_pixel = (shown.x1 - shown.x0 + 1) / 320.0;
        EXPECT_NEAR(shown.x0 - left, start * 4 * per_pixel, 2.0) << "start " << start;
        moved += i > 0 && start > frames[i - 1].start_address;
    }
    EXPECT_GE(moved, 10);
    EXPECT_EQ(
        test_support::compare_inspector_golden("tilepan-inspector", (dir / "000030.png").string()),
        "");
    fs::remove_all(dir);
}

}  // namespace
