// splitscroll's banner, mode set, split screen and frame loop.
//
// The technique: the CRTC compares every scan line with the line compare
// register (10 bits: CR18, bit 8 in CR07 bit 4, bit 9 in CR09 bit 6); on the
// line after the one that matches, it starts again from address 0. So the
// status bar lives at offset 0 and stays put whatever start address the
// playfield above is shown from. The start address moves the view a byte (4
// pixels) at a time; the pixels between come from pel panning (AR13, which
// counts half pixels in 256-colour mode: 0, 2, 4, 6). AR10 bit 5 resets the
// panning to 0 from the split on, so the bar does not shake. The start
// address is written while the beam displays and is latched at the retrace;
// the panning takes effect at once, so it is written in the vertical retrace
// that latched the address, and both change together.
#include "display/display.hpp"
#include "display/program.hpp"
#include "examples/common/mode_13h.hpp"
#include "examples/splitscroll/splitscroll.hpp"

scroll_state scroll;

namespace {

// The split after scan line `split_line_compare`, its 10 bits spread over
// three registers. CR07 is write-protected by CR11 bit 7 except bit 4, the
// one written here.
void set_line_compare() {
    port_out16(0x3D4, (split_line_compare & 0xFF) << 8 | 0x18);
    port_out8(0x3D4, 0x07);
    const std::uint32_t overflow = port_in8(0x3D5);
    port_out8(0x3D5, (split_line_compare & 0x100) ? overflow | 0x10 : overflow & ~0x10u);
    port_out8(0x3D4, 0x09);
    const std::uint32_t max_scan = port_in8(0x3D5);
    port_out8(0x3D5, (split_line_compare & 0x200) ? max_scan | 0x40 : max_scan & ~0x40u);
}

// AR10 bit 5: no panning below the split. Reading 3DAh puts the attribute
// controller's flip-flop at the index; index bit 5 keeps the screen on.
void pan_only_above_the_split() {
    port_in8(0x3DA);
    port_out8(0x3C0, 0x30);
    const std::uint32_t mode_control = port_in8(0x3C1);
    port_out8(0x3C0, mode_control | 0x20);
}

void steer(int key) {
    // Scan codes of the arrows (capital M, K, P and H share them).
    if (key == 77 && scroll.dx < 4) {
        ++scroll.dx;
    } else if (key == 75 && scroll.dx > -4) {
        --scroll.dx;
    } else if (key == 80 && scroll.dy < 4) {
        ++scroll.dy;
    } else if (key == 72 && scroll.dy > -4) {
        --scroll.dy;
    } else if (key == 32) {
        scroll.dx = 0;
        scroll.dy = 0;
    }
}

void move_view() {
    scroll.x += scroll.dx;
    if (scroll.x < 0 || scroll.x > playfield_width - 320) {
        scroll.x = scroll.x < 0 ? 0 : playfield_width - 320;
        scroll.dx = 0;
    }
    scroll.y += scroll.dy;
    if (scroll.y < 0 || scroll.y > playfield_height - view_rows) {
        scroll.y = scroll.y < 0 ? 0 : playfield_height - view_rows;
        scroll.dy = 0;
    }
}

}  // namespace

void scroll_loop() {
    int key = 0;
    while (key != 27) {
        key = read_key(0, 0, 0);
        steer(key);
        move_view();

        while (port_in8(0x3DA) & 1) {
        }
        set_view_start(
            static_cast<std::uint32_t>(playfield_offset + scroll.y * row_bytes + scroll.x / 4));
        while (!(port_in8(0x3DA) & 8)) {
        }
        // The last read of 3DAh left the flip-flop at the index: index 13h
        // with bit 5 set, then the panning.
        port_out8(0x3C0, 0x33);
        port_out8(0x3C0, static_cast<std::uint32_t>((scroll.x & 3) * 2));
        update_gauges();  // in the vertical blank, while no line of the bar is shown
    }
}

namespace {

int main_routine() {
    grant_ports(0x3C0, 0x3DA);
    console_print(
        "SPLITSCROLL - a playfield scrolled by start address and pel panning over a\n"
        "status bar held still by the line compare (split screen)\n"
        "The gauges in the bar show where the view is in the 640x352 playfield.\n"
        "Cursors scroll (faster each press), Space to stop, Escape to Exit\n"
        "\n"
        "Any Key To Start\n");
    read_key(0, 1, 0);

    enter_mode_13h();

    scroll = scroll_state{};
    planar_mode_on();  // 160-byte rows, all 64 KiB of every plane cleared
    set_view_start(playfield_offset);
    draw_playfield();
    draw_status_bar();
    pan_only_above_the_split();
    set_line_compare();
    scroll_loop();
    return 0;
}

}  // namespace

const program_info this_program = {
    "splitscroll",
    "Scroll a playfield smoothly by start address and pel panning above a status bar held\n"
    "still by the split screen: arrow keys scroll, Space stops, Escape ends.",
    main_routine,
    {.row_bytes = row_bytes, .clear_bytes = 65536, .sets_offset_register = true},
};
