// Tests of where a 4:3 picture goes on a window or a terminal.
#include "host/picture_fit.hpp"

#include <gtest/gtest.h>

#include <ostream>

namespace host {

void PrintTo(const Rect& r, std::ostream* os) {
    *os << r.width << "x" << r.height << " at " << r.x << "," << r.y;
}

namespace {

TEST(FitPicture, LetterboxesAt4To3) {
    struct Case {
        int area_w, area_h, unit_w, unit_h, shape_w, shape_h;
        Rect expected;
    };
    const Case cases[] = {
        {1280, 960, 1, 1, 4, 3, {0, 0, 1280, 960}},          // exact
        {1920, 1080, 1, 1, 4, 3, {240, 0, 1440, 1080}},      // bars left and right
        {1000, 1000, 1, 1, 4, 3, {0, 125, 1000, 750}},       // bars above and below
        {1280, 1000, 1, 1, 1600, 1200, {0, 20, 1280, 960}},  // 320x200 at 5:6 is 4:3 too
        {100, 30, 1, 2, 4, 3, {10, 0, 80, 30}},              // terminal cells 1:2
        {80, 60, 1, 2, 4, 3, {0, 15, 80, 30}},
        {100, 30, 9, 18, 4, 3, {10, 0, 80, 30}},  // cell size from the terminal
        {0, 30, 1, 2, 4, 3, {}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(fit_picture(c.area_w, c.area_h, c.unit_w, c.unit_h, c.shape_w, c.shape_h),
                  c.expected)
            << c.area_w << "x" << c.area_h;
    }
}

TEST(SharpPrescale, WholeFactorsAtLeastTheShownSize) {
    struct Case {
        int src_w, src_h, shown_w, shown_h;
        Prescale expected;
    };
    const Case cases[] = {
        {320, 240, 1280, 960, {4, 4}},  // whole scale: nothing to smooth
        {320, 200, 1280, 960, {4, 5}},  // 5:6 pixels: 4.8 lines each, from 5
        {640, 400, 1000, 750, {2, 2}},
        {320, 240, 160, 120, {1, 1}},  // smaller than the source
    };
    for (const Case& c : cases) {
        EXPECT_EQ(sharp_prescale(c.src_w, c.src_h, c.shown_w, c.shown_h), c.expected)
            << c.src_w << "x" << c.src_h << " -> " << c.shown_w << "x" << c.shown_h;
    }
}

TEST(InitialWindowSize, LargestMultipleOf320x240InNineTenths) {
    struct Case {
        int desktop_w, desktop_h;
        Size expected;
    };
    const Case cases[] = {
        {1920, 1080, {1280, 960}}, {1280, 1024, {960, 720}}, {2560, 1440, {1600, 1200}},
        {700, 500, {640, 480}},    {600, 400, {533, 400}},   {0, 0, {640, 480}},
    };
    for (const Case& c : cases) {
        const Size s = initial_window_size(c.desktop_w, c.desktop_h);
        EXPECT_EQ(s, c.expected) << c.desktop_w << "x" << c.desktop_h << " gave " << s.width << "x"
                                 << s.height;
    }
}

}  // namespace
}  // namespace host
