// What warpfield's start-up does to the display, without its banner and star
// field: the mode switch, the window, planar 320x240, page 1 drawn and shown.
// Tests and benchmarks then run the loop over stars they place themselves.
#pragma once

#include "display/display.hpp"

inline void enter_two_page_mode() {
    VIOMODEINFO mode{};
    mode.cb = 13;
    mode.fbType = 3;
    mode.color = 8;
    mode.col = 40;
    mode.row = 25;
    mode.hres = 320;
    mode.vres = 200;
    VioSetMode(&mode, 0);
    VIOPHYSBUF buffer{};
    buffer.pBuf = 0xA0000;
    buffer.cb = 128000;
    VioGetPhysBuf(&buffer, 0);
    display.frame_buffer = DosSelToFlat(buffer.asel[0] * 65536u);
    planar_mode_on();
    timing_320x240();
    set_draw_page(1);
    show_page(1);
}
