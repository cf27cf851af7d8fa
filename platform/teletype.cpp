// The BIOS teletype: characters, line feeds, scrolling and the cursor on the text screen.
#include "platform/teletype.hpp"

#include "vga/mode_03h.hpp"

namespace platform {

namespace {

// Writes text through the adapter's bus into two-byte cells, the character first and its attribute
// second. write handles control bytes and passes the rest to put, which advances the cursor and
// wraps at the right edge; line_feed moves down or, on the last row, scrolls. The position
// persists between calls, so text may arrive in pieces, and the hardware cursor is set once per
// call.
constexpr int columns = vga::mode_03h::columns;
constexpr int rows = vga::mode_03h::rows;
constexpr int tab_stop = 8;

std::uint32_t cell_address(int row, int column) {
    return vga::mode_03h::text_window + static_cast<std::uint32_t>((row * columns + column) * 2);
}

}  // namespace

void Teletype::write(vga::Adapter& adapter, std::string_view text) {
    for (const char ch : text) {
        const auto code = static_cast<std::uint8_t>(ch);
        switch (code) {
            case '\n':
                column_ = 0;
                line_feed(adapter);
                break;
            case '\r':
                column_ = 0;
                break;
            case '\b':
                if (column_ > 0) {
                    --column_;
                }
                break;
            case '\t':
                // At least one space is written: column 8 goes to 16. From column 79 the put wraps
                // to column 0, which ends the loop.
                do {
                    put(adapter, ' ');
                } while (column_ % tab_stop != 0);
                break;
            case '\a':
                break;
            default:
                put(adapter, code);
                break;
        }
    }
    move_cursor(adapter);
}

void Teletype::put(vga::Adapter& adapter, std::uint8_t code) {
    adapter.bus_write(cell_address(row_, column_), code);
    // The wrap comes at once, so column_ stays below columns, and a "\n" right after a full row
    // leaves an empty row.
    if (++column_ == columns) {
        column_ = 0;
        line_feed(adapter);
    }
}

void Teletype::line_feed(vga::Adapter& adapter) {
    if (row_ + 1 < rows) {
        ++row_;
    } else {
        scroll_up(adapter);
    }
}

// Rows 1-24 move up one; the new last row is blanks in the attribute of the
// cell the cursor is on, as the BIOS scrolls for its teletype.
void Teletype::scroll_up(vga::Adapter& adapter) {
    // Read before the copy below, which may change what the screen holds.
    const std::uint8_t fill = adapter.bus_read(cell_address(row_, column_) + 1);
    const std::uint32_t from = cell_address(1, 0);
    const std::uint32_t to = cell_address(0, 0);
    const std::uint32_t bytes = (rows - 1) * columns * 2;
    for (std::uint32_t i = 0; i < bytes; ++i) {
        adapter.bus_write(to + i, adapter.bus_read(from + i));
    }
    for (int column = 0; column < columns; ++column) {
        adapter.bus_write(cell_address(rows - 1, column), vga::mode_03h::blank_character);
        adapter.bus_write(cell_address(rows - 1, column) + 1, fill);
    }
}

void Teletype::move_cursor(vga::Adapter& adapter) {
    // The position counts cells, not bytes: row 24, column 79 is 1999 (7CFh), so CR0E gets 07h and
    // CR0F gets CFh.
    const int at = row_ * columns + column_;
    adapter.out16(vga::port::crtc_index,
                  static_cast<std::uint16_t>((at >> 8) << 8 | vga::crtc::cursor_location_high));
    adapter.out16(vga::port::crtc_index,
                  static_cast<std::uint16_t>((at & 0xFF) << 8 | vga::crtc::cursor_location_low));
}

}  // namespace platform
