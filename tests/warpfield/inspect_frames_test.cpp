// The inspector's pictures of a warpfield run (--inspect-frames): in each,
// the displayed area's outline sits on the page the latched start address
// shows, so it swaps pages from frame to frame as the flips do, and the rows
// stored into during the frame that made the picture are marked within one
// page. The start addresses come from the run's own displayed frames.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "display/program.hpp"
#include "host/inspector/inspector_view.hpp"
#include "tests/support/inspector_pictures.hpp"

namespace {

namespace fs = std::filesystem;
using test_support::Box;

constexpr std::uint32_t page_bytes = 240 * 80;

TEST(InspectFrames, OutlinesFollowTheStartAddressAndTheDrawnPage) {
    const fs::path dir =
        fs::path(testing::TempDir()) / ("warpfield-inspect-" + std::to_string(getpid()));
    fs::remove_all(dir);
    testing::internal::CaptureStdout();  // the banner
    const std::vector<vga::Frame> frames =
        test_support::run_with_inspector(this_program.main_routine, "space +4", 14, dir.string());
    testing::internal::GetCapturedStdout();
    ASSERT_EQ(frames.size(), 14u);
    const host::InspectorLayout layout =
        host::inspector_layout(host::inspector_width, host::inspector_height, 320, 820);
    const SDL_Rect m = layout.memory;
    int page_rows = 0;  // the outline's height: one page of the memory view
    int top_of_page_0 = -1;
    int flips = 0;
    std::vector<int> drawn_pages;  // the page each picture's stores fell on, from the first flip
    // Start-up shows mode 13h's chained memory until the first flip.
    std::size_t first_flip = 1;
    while (first_flip < frames.size() &&
           frames[first_flip].start_address == frames[first_flip - 1].start_address) {
        ++first_flip;
    }
    ASSERT_LT(first_flip, frames.size());
    for (std::size_t i = first_flip; i < frames.size(); ++i) {
        const std::string name = test_support::numbered_png(dir.string(), i + 1);
        SCOPED_TRACE(name);
        test_support::RgbPicture picture;
        std::string error;
        ASSERT_TRUE(test_support::read_rgb_png(name, &picture, &error)) << error;
        ASSERT_EQ(picture.width, host::inspector_width);
        ASSERT_EQ(picture.height, host::inspector_height);
        const Box shown = test_support::find_colour(picture, m.x, m.y, m.w, m.h, 255, 255, 0);
        const Box drawn = test_support::find_colour(picture, m.x, m.y, m.w, m.h, 255, 0, 255);
        ASSERT_TRUE(shown.found);
        const std::uint32_t start = frames[i].start_address;
        ASSERT_EQ(start % page_bytes, 0u) << start;
        const int page = static_cast<int>(start / page_bytes);
        if (page_rows == 0) {
            page_rows = shown.height();
        }
        EXPECT_NEAR(shown.height(), page_rows, 1);
        if (page == 0 && top_of_page_0 < 0) {
            top_of_page_0 = shown.y0;
        }
        if (top_of_page_0 >= 0) {
            // Page 1 begins one page of rows below page 0.
            EXPECT_NEAR(shown.y0, top_of_page_0 + page * (page_rows - 2), 2) << "page " << page;
        }
        if (start != frames[i - 1].start_address && i > first_flip) {
            ++flips;
            // Each frame the program draws and erases stars on one page,
            // never both: the mark of the rows it stored into lies within
            // one page of the view.
            ASSERT_TRUE(drawn.found);
            // The start address written for the flip is marked in the
            // registers (CR0C and CR0D in amber).
            const SDL_Rect r = layout.registers;
            EXPECT_TRUE(
                test_support::find_colour(picture, r.x, r.y, r.w, r.h, 0xFF, 0xE0, 0x40).found);
            const int drawn_page = (drawn.y0 - top_of_page_0 + 2) / (page_rows - 2);
            const int drawn_top = top_of_page_0 + drawn_page * (page_rows - 2);
            EXPECT_GE(drawn.y0, drawn_top - 2);
            EXPECT_LE(drawn.y1, drawn_top + page_rows + 2);
            drawn_pages.push_back(drawn_page);
        }
    }
    EXPECT_GE(flips, 8);
    // The program draws on the page not on show, so the marks swap pages
    // as the flips do, the last picture too: it carries its own frame's
    // stores, not the frame before's again.
    ASSERT_GE(drawn_pages.size(), 2u);
    for (std::size_t i = 1; i < drawn_pages.size(); ++i) {
        EXPECT_NE(drawn_pages[i], drawn_pages[i - 1]) << "picture " << i;
    }
    EXPECT_EQ(test_support::compare_inspector_golden("warpfield-inspector",
                                                     (dir / "000014.png").string()),
              "");
    fs::remove_all(dir);
}

}  // namespace
