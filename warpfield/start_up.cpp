// warpfield's start-up: the banner, the mode switch, the palette and the 320x240 timing.
#include "display/display.hpp"
#include "warpfield/warpfield.hpp"

namespace {

void print_banner() {
    console_print("WARPFIELD - a starfield in 320x240 unchained (planar) 256-colour VGA\n");
    console_print("This starfield consists of 1000 stars at 10 different +Z depths.\n");
    console_print("Its not very optimised (especially the trig. stuff!)\n");
    console_print("Sometime soon you should see a complete game (i hope :-)\n");
    console_print("Written by the warpfield and tilepan developers, 2026\n");
    console_print("Contact: the project's issue tracker, our bulletin board (no phone number)\n");
    console_print("\n");
    console_print("Thanks go to:-\n");
    console_print(" IBM, for the VGA and the register tables of its technical reference\n");
    console_print(" Everyone who wrote down how unchained VGA modes work, for the rest of us\n");
    console_print(" The authors of SDL, libpng, giflib, chafa and libtermkey\n");
    console_print(" The Debian project, for every tool this was built with\n");
    console_print(" You, for running it\n");
    console_print("\n");
    console_print("Cursor Keys:-\n");
    console_print("  Left - rotate anti-clockwise   Right - rotate clockwise\n");
    console_print("  Up - Speed Up 'forward' movement   Down - Slow Down and Stop Spin\n");
    console_print("Other Keys:-\n");
    console_print("  'c' - Turn Off Clearing   'b' - Blank Screen   Escape - Exit\n");
    console_print("\n");
    console_print("If you press CTRL-ESC or ALT-ESC it won't exit till escape is pressed\n");
    console_print("This is because I've locked the screen for speed purposes.\n");
    console_print("\n");
    console_print("Press Any Key To Start!");
}

}  // namespace

void start_up() {
    print_banner();
    read_key(0, 1, 0);  // any key; an arrow's scan code stays pending for the first frame

    VIOPHYSBUF physical_buffer{};
    physical_buffer.pBuf = 0xA0000;
    physical_buffer.cb = 128000;
    VIOMODEINFO mode{};
    mode.cb = 13;  // up to and including fmt_ID
    mode.fbType = 3;
    mode.color = 8;
    mode.col = 40;
    mode.row = 25;
    mode.hres = 320;
    mode.vres = 200;
    mode.fmt_ID = 0;

    VioSetMode(&mode, 0);
    VioGetPhysBuf(&physical_buffer, 0);
    load_grey_ramp();
    display.frame_buffer = DosSelToFlat(physical_buffer.asel[0] * 65536u);
    // Still chained, one byte a pixel: this blanks the whole 320x200 picture.
    fill_bytes(display.frame_buffer, 0, 64000);
    planar_mode_on();
    timing_320x240();
    set_draw_page(1);  // after the timing change: page 1 is 240 x 80 = 19200 bytes in
    show_page(1);
    make_stars();
    frame_loop();
}
