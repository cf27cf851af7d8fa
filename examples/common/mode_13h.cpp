// Mode 13h through the video services, shared by the examples.
#include "examples/common/mode_13h.hpp"

#include "display/display.hpp"

void enter_mode_13h() {
    VIOPHYSBUF physical_buffer{};
    physical_buffer.pBuf = 0xA0000;
    physical_buffer.cb = 65536;
    VIOMODEINFO mode{};
    mode.cb = 12;  // up to and including vres
    mode.fbType = 3;
    mode.color = 8;
    mode.col = 40;
    mode.row = 25;
    mode.hres = 320;
    mode.vres = 200;
    VioSetMode(&mode, 0);
    VioGetPhysBuf(&physical_buffer, 0);
    display.frame_buffer = DosSelToFlat(physical_buffer.asel[0] * 65536u);
}
