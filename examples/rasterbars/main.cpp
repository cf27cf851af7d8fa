// rasterbars' banner, mode set and frame loop.
//
// The technique: the DAC turns a pixel's colour number into a colour as the
// beam draws it, so a colour changed between two scan lines changes only the
// lines below. Input status 1 (3DAh) bit 0 is set while the display is off:
// in the short horizontal blank at the end of every line, and through the
// vertical blank. Wait for the vertical retrace (bit 3) and set line 0's
// colour; then for each line wait for it to be drawn (bit 0 clear), give the
// DAC the index meanwhile (3C8h), wait for the blank at its end (bit 0 set)
// and write the next line's colour, three bytes to 3C9h, in well under the
// blank's 6 us. Counting the blanks counts the lines. Mode 13h shows each of its 200 rows
// on two scan lines, so the bars have 400 lines to work with.
#include "display/display.hpp"
#include "display/program.hpp"
#include "examples/common/mode_13h.hpp"
#include "examples/rasterbars/rasterbars.hpp"

namespace {

// The three bytes of a colour, to the DAC entry 3C8h was last given.
void set_colour_0(const std::uint8_t* rgb) {
    port_out8(0x3C9, rgb[0]);
    port_out8(0x3C9, rgb[1]);
    port_out8(0x3C9, rgb[2]);
}

void steer(int key) {
    // Scan codes of the arrows (capital H, P, K and M share them).
    if (key == 72 && motion.speed < 8) {
        ++motion.speed;
    } else if (key == 80 && motion.speed > -8) {
        --motion.speed;
    } else if (key == 77 && motion.spread < 64) {
        motion.spread += 4;
    } else if (key == 75 && motion.spread > 0) {
        motion.spread -= 4;
    } else if (key == 32) {
        motion.speed = 0;
    }
}

}  // namespace

void bar_loop() {
    static const std::uint8_t black[3] = {0, 0, 0};
    int key = 0;
    while (key != 27) {
        key = read_key(0, 0, 0);
        steer(key);
        motion.phase = (motion.phase + motion.speed) & 255;
        make_bars();

        while (!(port_in8(0x3DA) & 8)) {  // the vertical retrace: the lines count from here
        }
        port_out8(0x3C8, 0);
        set_colour_0(line_colours[0]);
        for (int line = 1; line <= scan_lines; ++line) {
            while (port_in8(0x3DA) & 1) {  // the line above is being drawn
            }
            port_out8(0x3C8, 0);              // now, so that the blank needs only the three bytes
            while (!(port_in8(0x3DA) & 1)) {  // its horizontal blank
            }
            // After the last line: black, for the border and the time until
            // the next frame's first line.
            set_colour_0(line < scan_lines ? line_colours[line] : black);
        }
    }
}

namespace {

int main_routine() {
    grant_ports(0x3C0, 0x3DA);
    console_print(
        "RASTERBARS - colour bars made by changing the DAC at every horizontal blank\n"
        "Colour 0 is given a new value on each of the 400 scan lines, timed by input\n"
        "status 1 bit 0; the pillars in front are drawn in other colours.\n"
        "Up/Down change the speed, Left/Right the spacing, Space to stop, Escape to Exit\n"
        "\n"
        "Any Key To Start\n");
    read_key(0, 1, 0);

    enter_mode_13h();

    motion = bar_motion{};
    planar_mode_on();  // 80-byte rows, the picture's 16000 bytes of every plane cleared
    draw_pillars();
    bar_loop();
    return 0;
}

}  // namespace

const program_info this_program = {
    "rasterbars",
    "Colour bars made by changing the VGA's DAC at every horizontal blank, timed by input\n"
    "status 1: Up/Down change the speed, Left/Right the spacing, Space stops, Escape ends.",
    main_routine,
    {.row_bytes = 80, .clear_bytes = 16000, .sets_offset_register = false},
};
