// The planar display layer: the mode, timing, page and view operations,
// put_pixel and the palette upload, in the layout of the program that runs.
#include "display/display.hpp"

display_state display;
const display_layout* display_layout_in_use = &this_program.layout;

namespace {

// One 16-bit out to an index port sets one register: index in the low byte,
// value in the high byte.
void sequencer_write(std::uint32_t index, std::uint32_t value) {
    port_out16(0x3C4, value * 256 + index);
}
void crtc_write(std::uint32_t index, std::uint32_t value) {
    port_out16(0x3D4, value * 256 + index);
}

}  // namespace

void planar_mode_on() {
    sequencer_write(0x04, 0x06);  // memory mode: chain-4 off, odd/even off, extended memory
    crtc_write(0x17, 0xE3);       // mode control: byte addressing
    crtc_write(0x14, 0x00);       // underline location: doubleword addressing off
    sequencer_write(0x02, 0x0F);  // map mask: all four planes
    const display_layout& layout = *display_layout_in_use;
    if (layout.sets_offset_register) {
        // offset: byte mode steps twice this a row, so 50h gives 160 bytes
        crtc_write(0x13, static_cast<std::uint32_t>(layout.row_bytes / 2));
    }
    // All planes enabled: one fill clears four at once.
    fill_bytes(display.frame_buffer, 0, layout.clear_bytes);
}

void timing_320x240() {
    // Colour I/O, RAM on, 25.175 MHz, odd/even page bit, negative syncs for
    // 480 lines. No sequencer reset around it: the clock select is unchanged.
    port_out8(0x3C2, 0xE3);
    port_out16(0x3D4, 0x2C11);  // vertical retrace end, protect bit off (CR00-07 writable)
    port_out16(0x3D4, 0x0D06);  // vertical total, low 8 bits
    port_out16(0x3D4, 0x3E07);  // overflow: bits 8-9 of the vertical values
    port_out16(0x3D4, 0xEA10);  // vertical retrace start
    port_out16(0x3D4, 0xAC11);  // vertical retrace end, protect bit on again
    port_out16(0x3D4, 0xDF12);  // vertical display end: 1DFh, 480 lines
    port_out16(0x3D4, 0xE715);  // start vertical blanking
    port_out16(0x3D4, 0x0616);  // end vertical blanking
    display.page_height = 240;  // two scan lines a row: 240 rows
}

void clear_all_planes() {
    sequencer_write(0x02, 0x0F);
    fill_bytes(display.frame_buffer, 0, display_layout_in_use->clear_bytes);
}

void set_draw_base(std::int32_t offset) {
    display.draw_base = offset;
}

void set_view_start(std::uint32_t offset) {
    display.view_start = offset;
    port_out8(0x3D4, 0x0C);  // start address high
    port_out8(0x3D5, (offset >> 8) & 0xFF);
    port_out8(0x3D4, 0x0D);  // start address low
    port_out8(0x3D5, offset & 0xFF);
}

namespace {

std::int32_t page_offset(std::int32_t page) {
    return page * display.page_height * display_layout_in_use->row_bytes;
}

}  // namespace

void set_draw_page(std::int32_t page) {
    set_draw_base(page_offset(page));
}

void show_page(std::int32_t page) {
    set_view_start(static_cast<std::uint32_t>(page_offset(page)));
}

void set_view(std::int32_t page, std::int32_t offset) {
    set_view_start(static_cast<std::uint32_t>(page_offset(page) + offset));
}

void put_pixel(std::int32_t x, std::int32_t y, std::int32_t colour) {
    // x / 4 truncates toward zero.
    const std::int32_t address = y * display_layout_in_use->row_bytes + x / 4 + display.draw_base;
    port_out8(0x3C4, 0x02);          // sequencer index: map mask
    port_out8(0x3C5, 1 << (x & 3));  // the one plane holding column x
    display.frame_buffer[address] = static_cast<std::uint8_t>(colour);
}

void load_palette(const std::uint8_t* rgb, std::int32_t first, std::int32_t count,
                  std::int32_t wait) {
    if (display.palette_port_state == 0) {
        display.palette_port_state = -1;
        if (grant_ports(0x3C8, 0x3C9) == 0 && grant_ports(0x3DA, 0x3DA) == 0) {
            display.palette_port_state = 1;
        }
    }
    if (display.palette_port_state != 1) {
        return;
    }
    // A negative first is a huge unsigned one, and fails like any first > 255.
    if (count < 1 || static_cast<std::uint32_t>(first) > 255 || std::int64_t{first} + count > 256) {
        return;
    }
    UCHAR lock_status = 0;
    VioScrLock(1, &lock_status, 0);
    if (wait) {
        port_wait_retrace(0x3DA, 8);
    }
    port_out8(0x3C8, static_cast<std::uint32_t>(first));
    port_out_dac(0x3C9, rgb, static_cast<std::uint32_t>(3 * count));
    VioScrUnLock(0);
}
