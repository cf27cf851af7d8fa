/*
 * Turns a stream of printed bytes into a fixed grid of Unicode characters with a cursor. Each byte
 * runs through a small decoder that keeps an unfinished UTF-8 sequence between calls, then goes
 * either to the control codes or to the cell under the cursor. Both paths share one line advance,
 * which scrolls the grid once the cursor is on the last row.
 */
#include "host/text_console.hpp"

#include <algorithm>

#include "host/code_page_437.hpp"

namespace host {

TextConsole::TextConsole() {
    cells_.fill(U' ');
}

void TextConsole::write(std::string_view text) {
    for (char c : text) {
        decode(static_cast<std::uint8_t>(c));
    }
    ++revision_;
}

// A teletype wraps as soon as column 80 is written, so the cursor is never
// past the last column: a full line followed by \n leaves an empty line, as on
// the real text screen.
void TextConsole::put(char32_t c) {
    cells_[index(cursor_column_, cursor_row_)] = c;
    if (++cursor_column_ == columns) {
        cursor_column_ = 0;
        new_line();
    }
}

// Leaves the column alone: callers set it to 0 first. On the last row the cursor stays put and the
// text moves up instead.
void TextConsole::new_line() {
    if (cursor_row_ + 1 < rows) {
        ++cursor_row_;
        return;
    }
    std::copy(cells_.begin() + columns, cells_.end(), cells_.begin());
    std::fill(cells_.end() - columns, cells_.end(), U' ');
}

void TextConsole::control(char32_t c) {
    switch (c) {
        case U'\n':
            cursor_column_ = 0;
            new_line();
            break;
        case U'\r':
            cursor_column_ = 0;
            break;
        case U'\t':
            // Writes at least one space, so a tab at column 8 goes on to 16; from column 79 the
            // wrap to 0 ends the loop.
            do {
                put(U' ');
            } while (cursor_column_ % tab_stop != 0);
            break;
        case U'\b':
            cursor_column_ = std::max(0, cursor_column_ - 1);
            break;
        default:
            break;
    }
}

void TextConsole::flush_partial_as_cp437() {
    const int length = partial_length_;
    partial_length_ = 0;
    partial_needed_ = 0;
    for (int i = 0; i < length; ++i) {
        put(unicode_from_cp437(partial_[i]));
    }
}

void TextConsole::decode(std::uint8_t byte) {
    if (partial_needed_ > 0) {
        if ((byte & 0xC0) == 0x80) {
            partial_[partial_length_++] = byte;
            if (partial_length_ == partial_needed_) {
                // The mask drops the lead byte's length bits. With 3 bytes needed it is 0x7F >> 3
                // = 0x0F, so E2 82 AC gives 2, then 0x82, then 0x20AC.
                char32_t c = partial_[0] & (0x7F >> partial_needed_);
                for (int i = 1; i < partial_length_; ++i) {
                    c = (c << 6) | (partial_[i] & 0x3F);
                }
                partial_length_ = 0;
                partial_needed_ = 0;
                put(c);
            }
            return;
        }
        flush_partial_as_cp437();  // broken sequence: its bytes were CP437 after all
    }
    // A byte that broke a sequence arrives here too and is decoded afresh, perhaps as a new lead
    // byte.
    if (byte < 0x20 || byte == 0x7F) {
        control(byte);
    } else if (byte < 0x80) {
        put(byte);
    } else if (byte >= 0xC2 && byte <= 0xF4) {
        partial_[0] = byte;
        partial_length_ = 1;
        partial_needed_ = byte < 0xE0 ? 2 : byte < 0xF0 ? 3 : 4;
    } else {
        put(unicode_from_cp437(byte));
    }
}

}  // namespace host
