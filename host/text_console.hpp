// The 80x25 text screen of the VGA's text mode, as a teletype writes to it:
// what the program prints lands at the cursor, lines wrap at column 80 and the
// screen scrolls up when the cursor leaves the last row.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace host {

class TextConsole {
public:
    static constexpr int columns = 80;
    static constexpr int rows = 25;
    static constexpr int tab_stop = 8;

    TextConsole();

    // Printed text: UTF-8, where any byte that is not part of a valid UTF-8
    // sequence is taken as a code page 437 character, as the VGA would show
    // it. A sequence split across two writes is joined. Handles \n (to the
    // start of the next line), \r, \t (to the next multiple of 8) and \b;
    // other control codes are ignored.
    void write(std::string_view text);

    char32_t at(int column, int row) const { return cells_[index(column, row)]; }
    int cursor_column() const { return cursor_column_; }
    int cursor_row() const { return cursor_row_; }

    // Goes up whenever the screen or the cursor changes, so a viewer can tell
    // when to redraw.
    std::uint64_t revision() const { return revision_; }

private:
    static std::size_t index(int column, int row) {
        return static_cast<std::size_t>(row) * columns + column;
    }
    void put(char32_t c);
    void control(char32_t c);
    void new_line();
    void decode(std::uint8_t byte);
    void flush_partial_as_cp437();

    std::array<char32_t, columns * rows> cells_;
    int cursor_column_ = 0;
    int cursor_row_ = 0;
    std::uint64_t revision_ = 0;

    // UTF-8 sequence in progress.
    std::array<std::uint8_t, 4> partial_{};
    int partial_length_ = 0;
    int partial_needed_ = 0;
};

}  // namespace host
