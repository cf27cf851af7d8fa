#include "host/text_console.hpp"

#include <gtest/gtest.h>

#include <string>

namespace host {
namespace {

// Row `row` as UTF-32 with trailing spaces cut.
std::u32string row_text(const TextConsole& console, int row) {
    std::u32string text;
    for (int column = 0; column < TextConsole::columns; ++column) {
        text += console.at(column, row);
    }
    return text.substr(0, text.find_last_not_of(U' ') + 1);
}

TEST(TextConsole, PromptLeavesTheCursorBehindIt) {
    TextConsole console;
    console.write("Line one\nPress Any Key To Start!");
    EXPECT_EQ(row_text(console, 0), U"Line one");
    EXPECT_EQ(row_text(console, 1), U"Press Any Key To Start!");
    EXPECT_EQ(console.cursor_column(), 23);
    EXPECT_EQ(console.cursor_row(), 1);
}

TEST(TextConsole, ControlCharacters) {
    struct Case {
        const char* text;
        std::u32string row0;
        int column, row;
    };
    const Case cases[] = {
        {"abc\r", U"abc", 0, 0},
        {"abc\rX", U"Xbc", 1, 0},
        {"ab\n", U"ab", 0, 1},  // a line end also returns to column 0
        {"a\tb", U"a       b", 9, 0},
        {"12345678\tx", U"12345678        x", 17, 0},
        {"ab\bX", U"aX", 2, 0},
        {"\b\bX", U"X", 1, 0},  // backspace stops at column 0
        {"a\a\x1b"
         "b",
         U"ab", 2, 0},  // other control codes are ignored
    };
    for (const Case& c : cases) {
        TextConsole console;
        console.write(c.text);
        EXPECT_EQ(row_text(console, 0), c.row0) << c.text;
        EXPECT_EQ(console.cursor_column(), c.column) << c.text;
        EXPECT_EQ(console.cursor_row(), c.row) << c.text;
    }
}

TEST(TextConsole, WrapsAtColumn80) {
    TextConsole console;
    console.write(std::string(79, '-') + "|");
    EXPECT_EQ(console.at(79, 0), U'|');
    EXPECT_EQ(console.cursor_column(), 0);  // the cursor has wrapped already
    EXPECT_EQ(console.cursor_row(), 1);
    console.write("next");
    EXPECT_EQ(row_text(console, 1), U"next");

    TextConsole tabs;
    tabs.write(std::string(76, '.') + "\tx");  // the tab fills to the end of the line
    EXPECT_EQ(tabs.at(0, 1), U'x');
}

TEST(TextConsole, ScrollsWhenTheCursorLeavesTheLastRow) {
    TextConsole console;
    for (int i = 0; i < TextConsole::rows; ++i) {
        console.write("line " + std::to_string(i) + "\n");
    }
    // 25 line ends: the first line has scrolled off, the last row is empty.
    EXPECT_EQ(row_text(console, 0), U"line 1");
    EXPECT_EQ(row_text(console, 23), U"line 24");
    EXPECT_EQ(row_text(console, 24), U"");
    EXPECT_EQ(console.cursor_row(), 24);

    console.write(std::string(80, '#'));  // a full last row scrolls too
    EXPECT_EQ(row_text(console, 23), std::u32string(80, U'#'));
    EXPECT_EQ(row_text(console, 0), U"line 2");
    EXPECT_EQ(console.cursor_row(), 24);
    EXPECT_EQ(console.cursor_column(), 0);
}

TEST(TextConsole, Utf8AndCodePage437Bytes) {
    struct Case {
        std::string text;
        std::u32string row0;
    };
    const Case cases[] = {
        {"caf\xC3\xA9", U"café"},
        {"\xE2\x96\x88!", U"█!"},
        {"\x82", U"é"},  // not UTF-8: the code page 437 byte for é
        {"\xC3"
         "A",
         U"├A"},                // a broken sequence: its lead byte is 437 too
        {"\xC4\xCD!", U"─═!"},  // box drawing bytes, no valid pair
    };
    for (const Case& c : cases) {
        TextConsole console;
        console.write(c.text);
        EXPECT_EQ(row_text(console, 0), c.row0) << c.text;
    }
}

TEST(TextConsole, JoinsASequenceSplitAcrossWrites) {
    TextConsole console;
    console.write("\xE2\x96");
    console.write("\x88");
    EXPECT_EQ(row_text(console, 0), U"█");
    EXPECT_EQ(console.cursor_column(), 1);
}

TEST(TextConsole, RevisionMarksChanges) {
    TextConsole console;
    const auto before = console.revision();
    console.write("x");
    EXPECT_NE(console.revision(), before);
}

}  // namespace
}  // namespace host
