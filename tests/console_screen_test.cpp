// The console on the text screen: what the programs print lands in video
// memory at the cursor, line ends and wrapping move it, the screen scrolls at
// the bottom, the hardware cursor follows, and the mode switch leaves the
// picture alone.
#include <gtest/gtest.h>

#include <string>

#include "tests/support/machine_fixture.hpp"

namespace {

// Row `row` of the text screen as characters (plane 0, even offsets).
std::string screen_row(const vga::Adapter& a, int row) {
    std::string s;
    for (int column = 0; column < 80; ++column) {
        s += static_cast<char>(
            a.planes().at(0, static_cast<std::uint32_t>((row * 80 + column) * 2)));
    }
    return s;
}
std::string padded(const std::string& s) {
    return s + std::string(80 - s.size(), ' ');
}
int cursor_cell(const vga::Adapter& a) {
    return a.crtc().regs[0x0E] << 8 | a.crtc().regs[0x0F];
}

struct ConsoleScreen : testing::Test {
    test_support::FreshMachine m;
    void print(const std::string& text) {
        testing::internal::CaptureStdout();
        m.machine().console_write(text);
        EXPECT_EQ(testing::internal::GetCapturedStdout(), text)
            << "standard output gets it as it is";
    }
};

TEST_F(ConsoleScreen, LineEndsAndControlBytes) {
    struct Case {
        const char* name;
        std::string text;
        std::string row0, row1;
        int cursor;
    };
    const Case cases[] = {
        {"a prompt leaves the cursor after it", "Any Key", "Any Key", "", 7},
        {"\\n starts the next line at column 0", "ab\ncd", "ab", "cd", 82},
        {"\\r goes back to column 0", "abc\rX", "Xbc", "", 1},
        {"\\b goes back one, not past column 0", "\bab\b\bX", "Xb", "", 1},
        {"\\t goes to the next multiple of 8", "a\tb", "a       b", "", 9},
        {"BEL writes nothing", "a\ab", "ab", "", 2},
        {"other bytes are characters", std::string("\x01\xC9\xCD", 3), "\x01\xC9\xCD", "", 3},
        {"column 80 wraps to the next line", std::string(80, 'x') + "y", std::string(80, 'x'), "y",
         81},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test_support::FreshMachine fresh;
        testing::internal::CaptureStdout();
        fresh.machine().console_write(c.text);
        testing::internal::GetCapturedStdout();
        EXPECT_EQ(screen_row(fresh.adapter(), 0), padded(c.row0));
        EXPECT_EQ(screen_row(fresh.adapter(), 1), padded(c.row1));
        EXPECT_EQ(cursor_cell(fresh.adapter()), c.cursor);
    }
}

TEST_F(ConsoleScreen, ScrollsUpWhenTheCursorLeavesTheLastRow) {
    for (int i = 0; i < 25; ++i) {
        print("line " + std::to_string(i) + "\n");
    }
    print("last");
    EXPECT_EQ(screen_row(m.adapter(), 0), padded("line 1"));
    EXPECT_EQ(screen_row(m.adapter(), 23), padded("line 24"));
    EXPECT_EQ(screen_row(m.adapter(), 24), padded("last"));
    EXPECT_EQ(cursor_cell(m.adapter()), 24 * 80 + 4);
    // The new row is blanks in light grey on black, like the rest.
    EXPECT_EQ(m.adapter().planes().at(1, (24 * 80 + 79) * 2), 0x07);
}

TEST_F(ConsoleScreen, AfterTheModeSwitchPrintsGoToStandardOutputOnly) {
    print("banner");
    m.machine().set_mode_13h();
    const auto& p = m.adapter().planes();
    const std::array<std::uint8_t, 4> before = {p.at(0, 0), p.at(1, 0), p.at(2, 0), p.at(3, 0)};
    print("here");
    EXPECT_EQ((std::array<std::uint8_t, 4>{p.at(0, 0), p.at(1, 0), p.at(2, 0), p.at(3, 0)}),
              before);
    for (unsigned plane = 0; plane < 4; ++plane) {
        for (std::uint32_t offset = 0; offset < 0x10000; offset += 0x1001) {
            ASSERT_EQ(p.at(plane, offset), 0)
                << "the text screen and font are gone: plane " << plane << " offset " << offset;
        }
    }
}

}  // namespace
