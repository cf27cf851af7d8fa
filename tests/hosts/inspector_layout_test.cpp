// The inspector's fit on the screens it is made for: the panels of the
// layout never overlap and stay within the canvas's width, images keep a
// whole factor of at least 1:1; and the window placement puts the picture
// and the inspector side by side within the desktop, a window manager's
// frames counted.
#include <gtest/gtest.h>

#include <vector>

#include "host/inspector/inspection_change.hpp"
#include "host/inspector/inspector_view.hpp"
#include "host/inspector/inspector_window.hpp"

namespace {

bool overlap(const SDL_Rect& a, const SDL_Rect& b) {
    return a.x < b.x + b.w && b.x < a.x + a.w && a.y < b.y + b.h && b.y < a.y + a.h;
}

TEST(InspectorLayout, PanelsApartWithinTheWidthAtWholeFactors) {
    struct Case {
        int width, height, memory_w, memory_h;
    };
    const Case cases[] = {
        {1280, 1024, 320, 820},  // --inspect-frames' canvas, warpfield
        {1280, 1024, 640, 410},  // tilepan
        {1280, 1024, 320, 205},  // mode 13h chained
        {956, 999, 320, 820},    // beside the picture at 1280x1024, with frames
        {960, 1080, 320, 820},   // beside a 960x720 picture at 1920x1080
        {640, 480, 640, 410},    // a window made small by hand
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height) + " memory " +
                     std::to_string(c.memory_w) + "x" + std::to_string(c.memory_h));
        const host::InspectorLayout l =
            host::inspector_layout(c.width, c.height, c.memory_w, c.memory_h);
        const std::vector<SDL_Rect> panels = {l.memory, l.planes,    l.scanned, l.beam,
                                              l.time,   l.registers, l.palette};
        for (std::size_t i = 0; i < panels.size(); ++i) {
            EXPECT_GT(panels[i].w, 0) << i;
            EXPECT_GT(panels[i].h, 0) << i;
            EXPECT_GE(panels[i].x, 0) << i;
            EXPECT_LE(panels[i].x + panels[i].w, c.width) << i;
            EXPECT_LE(panels[i].y + panels[i].h, l.height) << i;
            for (std::size_t j = i + 1; j < panels.size(); ++j) {
                EXPECT_FALSE(overlap(panels[i], panels[j])) << i << " and " << j;
            }
        }
        EXPECT_GE(l.scale, 1);
        EXPECT_GE(l.height, c.height);
    }
    // warpfield's memory 1:1 with both pages (480 rows) in view above the strip.
    const host::InspectorLayout w = host::inspector_layout(1280, 1024, 320, 820);
    EXPECT_EQ(w.scale, 1);
    EXPECT_GE(w.memory.h, 480 + 24);
    EXPECT_GE(w.memory.w, 320);
    EXPECT_LE(w.palette.y + w.palette.h, 1024) << "the whole layout on the canvas";
}

TEST(InspectorPlacement, SideBySideWithinTheDesktop) {
    struct Case {
        SDL_Rect desktop;
        int picture_w, picture_h;
        host::Borders borders;
        int expect_picture_w;
    };
    const Case cases[] = {
        {{0, 0, 1280, 1024}, 960, 720, {}, 320},             // no window manager
        {{0, 0, 1280, 1024}, 960, 720, {20, 1, 5, 1}, 320},  // openbox's frames
        {{0, 0, 1920, 1080}, 960, 720, {}, 960},
        {{0, 0, 1920, 1080}, 960, 720, {20, 1, 5, 1}, 960},
        {{0, 30, 1920, 1050}, 1280, 960, {24, 2, 2, 2}, 960},  // a panel on top, a big picture
    };
    for (const Case& c : cases) {
        const host::InspectorPlacement p =
            host::place_inspector(c.desktop, c.picture_w, c.picture_h, c.borders);
        const host::Borders& b = c.borders;
        SCOPED_TRACE(std::to_string(c.desktop.w) + "x" + std::to_string(c.desktop.h));
        EXPECT_EQ(p.picture_w, c.expect_picture_w);
        EXPECT_EQ(p.picture_w * 3, p.picture_h * 4) << "the picture keeps 4:3";
        // Frames and all: the picture's right edge before the inspector's left.
        EXPECT_GE(p.picture_x - b.left, c.desktop.x);
        EXPECT_GE(p.picture_y - b.top, c.desktop.y);
        EXPECT_LE(p.picture_x + p.picture_w + b.right, p.x - b.left);
        EXPECT_LE(p.x + p.w + b.right, c.desktop.x + c.desktop.w);
        EXPECT_LE(p.y + p.h + b.bottom, c.desktop.y + c.desktop.h);
        EXPECT_LE(p.picture_y + p.picture_h + b.bottom, c.desktop.y + c.desktop.h);
        EXPECT_GE(p.w, host::inspector_min_width - 2 * (b.left + b.right));
    }
}

}  // namespace

namespace {

// Whether a new inspection is drawn again: rasterbars' bars are palette
// changes within the frame, with the DAC the same at its end; a wait loop's
// read count varies with the real clock from frame to frame and changes
// nothing shown but a number.
TEST(InspectionChange, PaletteChangesCountReadLengthsDoNot) {
    host::Inspection a;
    a.adapter.set_mode_13h();
    a.log.begin(0, 449);
    a.log.read(0, 0x3DA, 0);
    host::Inspection b = a;
    EXPECT_TRUE(host::shows_the_same(a, b));
    b.log.read(3, 0x3DA, 8);  // the same span, longer
    EXPECT_TRUE(host::shows_the_same(a, b));
    host::Inspection c = a;
    c.frame.palette_changes.push_back({100, {}, {}});
    EXPECT_FALSE(host::shows_the_same(a, c));
    host::Inspection d = a;
    d.log.store(5, 0x100, 1);
    d.log.stores = a.log.stores;  // the same count a line, elsewhere in memory
    EXPECT_FALSE(host::shows_the_same(a, d));
}

}  // namespace
