// What the window draws over the picture: where its boxes go, how large their
// font is, and the VGA glyphs inside them.
#include "host/screen_overlay.hpp"

#include <gtest/gtest.h>

#include "vga/font.hpp"

namespace host {
namespace {

const Overlay help_and_message = {
    "warpfield - paused (Pause or Alt+P resumes)",
    {{"The window's keys", window_key_lines("warpfield")},
     {"warpfield's keys",
      {{"Right, Left", "spin clockwise or anti-clockwise faster (0.3 degrees a frame per press)"},
       {"Escape", "exit"}}}},
};

bool inside(const Rect& box, const Rect& area) {
    return box.x >= area.x && box.y >= area.y && box.x + box.width <= area.x + area.width &&
           box.y + box.height <= area.y + area.height;
}

TEST(ScreenOverlay, NothingToShowDrawsNothing) {
    EXPECT_TRUE(lay_out_overlay({}, {0, 0, 640, 480}).empty());
    EXPECT_TRUE(lay_out_overlay(help_and_message, {0, 0, 0, 0}).empty());
}

// Every box stays on the picture, at every size a window can have (full
// screen puts the picture beside black bars: an area that does not start at
// 0), with the font enlarged by a whole factor that grows with the picture.
TEST(ScreenOverlay, BoxesStayOnThePictureAtEverySize) {
    struct Case {
        Rect area;
        int scale;
    };
    const Case cases[] = {
        {{0, 0, 160, 120}, 1},   {{0, 0, 320, 240}, 1},     {{0, 0, 640, 480}, 1},
        {{0, 0, 960, 720}, 1},   {{0, 0, 1280, 960}, 2},    {{240, 0, 1440, 1080}, 2},
        {{0, 0, 1600, 1200}, 2}, {{320, 0, 2880, 2160}, 4}, {{0, 0, 5120, 3840}, 8},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(overlay_scale(c.area), c.scale) << c.area.width;
        const auto boxes = lay_out_overlay(help_and_message, c.area);
        ASSERT_EQ(boxes.size(), 2u) << c.area.width;
        for (const OverlayBox& box : boxes) {
            EXPECT_TRUE(inside(box.where, c.area)) << c.area.width;
            EXPECT_EQ(box.scale, c.scale);
            EXPECT_EQ(box.where.width, box.width * box.scale);
            EXPECT_EQ(box.where.height, box.height * box.scale);
            EXPECT_EQ(box.pixels.size(), static_cast<std::size_t>(box.width * box.height));
        }
        // The message at the bottom, the help above it, neither over the other.
        const Rect& message = boxes[0].where;
        const Rect& help = boxes[1].where;
        EXPECT_EQ(message.y + message.height, c.area.y + c.area.height - 8 * c.scale)
            << c.area.width;
        EXPECT_LE(help.y + help.height, message.y) << c.area.width;
    }
}

// A message wider than the picture is wrapped, never cut: every character
// of it is drawn somewhere.
TEST(ScreenOverlay, ALongMessageIsWrappedToThePicture) {
    const std::string message = "screenshot saved as /home/someone/Pictures/warpfield-0001.png";
    const auto one_line = lay_out_overlay({message, {}}, {0, 0, 1024, 768});
    const auto wrapped = lay_out_overlay({message, {}}, {0, 0, 320, 240});
    ASSERT_EQ(one_line.size(), 1u);
    ASSERT_EQ(wrapped.size(), 1u);
    EXPECT_EQ(one_line[0].height, 16 + 8);  // one line of text
    EXPECT_GT(wrapped[0].height, one_line[0].height);
    EXPECT_LE(wrapped[0].where.width, 320);
}

// The text is the VGA's own 8x16 glyphs, dot for dot.
TEST(ScreenOverlay, TextIsDrawnInTheVgaFont) {
    const auto boxes = lay_out_overlay({"A", {}}, {0, 0, 640, 480});
    ASSERT_EQ(boxes.size(), 1u);
    const OverlayBox& box = boxes[0];
    const std::uint32_t text = 0xFFFFFF;
    const vga::font::Glyph& glyph = vga::font::glyphs_8x16['A'];
    for (int y = 0; y < 16; ++y) {
        for (int x = 0; x < 8; ++x) {
            const bool dot = glyph[y] & (0x80 >> x);
            // The text starts inside the box's padding: 8 dots in, 4 lines down.
            EXPECT_EQ(box.pixels[static_cast<std::size_t>(4 + y) * box.width + 8 + x] == text, dot)
                << x << "," << y;
        }
    }
}

TEST(ScreenOverlay, KeyTablesWrapBesideTheirKeys) {
    const std::vector<KeyLine> keys = {
        {"Up", "fly forward faster"},
        {"Right, Left", "spin clockwise or anti-clockwise faster (0.3 degrees a frame per press)"},
        {"a key name far too long for its column", "does"},
    };
    const auto lines = key_table_lines(keys, 40);
    const std::vector<std::string> expected = {
        "Up           fly forward faster",         "Right, Left  spin clockwise or",
        "             anti-clockwise faster (0.3", "             degrees a frame per press)",
        "a key name far too long for its column",  "             does",
    };
    EXPECT_EQ(lines, expected);
}

// The terminal's line of keys and the words for a paused machine, which the
// terminal showed before the window had them too.
TEST(HostKeys, TheTerminalKeepsItsWords) {
    EXPECT_EQ(terminal_key_line(),
              "Alt+P pause  F12 screenshot  Ctrl+L redraw  F1 hide  the demo's keys: --help");
    EXPECT_EQ(paused_text("tilepan", false), "tilepan - paused (Alt+P resumes)");
    EXPECT_EQ(paused_text("tilepan", true), "tilepan - paused (Pause or Alt+P resumes)");
    for (const KeyLine& key : window_key_lines("tilepan")) {
        EXPECT_EQ(key.does.find("NAME"), std::string::npos) << key.does;
    }
}

}  // namespace
}  // namespace host
