// hello: the smallest program. It sets mode 13h, unchains it and draws a white
// square in the middle of the screen, then waits for Escape.
#include "display/display.hpp"
#include "display/program.hpp"

namespace {

int main_routine() {
    VIOMODEINFO mode{};
    mode.cb = 13;     // up to and including fmt_ID
    mode.fbType = 3;  // graphics, not monochrome
    mode.color = 8;   // 256 colours
    mode.col = 40;
    mode.row = 25;
    mode.hres = 320;
    mode.vres = 200;
    VioSetMode(&mode, 0);

    VIOPHYSBUF window{};
    window.pBuf = 0xA0000;
    window.cb = 65536;
    VioGetPhysBuf(&window, 0);
    display.frame_buffer = DosSelToFlat(window.asel[0] * 65536u);

    planar_mode_on();  // unchained: pixel x in plane x mod 4, 80 bytes a row; all cleared
    for (int y = 80; y < 120; ++y) {
        for (int x = 140; x < 180; ++x) {
            put_pixel(x, y, 15);  // white in the mode's own palette
        }
    }
    while (read_key(0, 1, 0) != 27) {  // waits for each key; Escape ends
    }
    return 0;
}

}  // namespace

const program_info this_program = {
    "hello",
    "Set mode 13h, unchain it and draw a white square: the smallest program.",
    main_routine,
    {.row_bytes = 80, .clear_bytes = 64000, .sets_offset_register = false},
};
