// The console's text screen, written the way the video BIOS's teletype
// writes it: each byte a code page 437 character at the cursor in the text
// memory at B8000h (the attribute there is kept), the screen scrolled up a
// row when the cursor leaves the last one, and the hardware cursor (CR0E,
// CR0F) moved after every write.
#pragma once

#include <cstdint>
#include <string_view>

#include "vga/adapter.hpp"

namespace platform {

class Teletype {
public:
    // "\n" is a new line at column 0 (the C runtime writes it as CR LF in
    // text mode), "\r" goes to column 0, "\b" one column back, "\t" to the
    // next multiple of 8, BEL (07h) writes nothing. Every other byte is a
    // character: 01h shows its smiling face, as on the screen of a VGA.
    void write(vga::Adapter& adapter, std::string_view text);

    int row() const { return row_; }
    int column() const { return column_; }

private:
    void put(vga::Adapter& adapter, std::uint8_t code);
    void line_feed(vga::Adapter& adapter);
    void scroll_up(vga::Adapter& adapter);
    void move_cursor(vga::Adapter& adapter);

    int row_ = 0;
    int column_ = 0;
};

}  // namespace platform
