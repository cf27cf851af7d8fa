// tilepan's start-up: port permission, the banner, the mode switch and the palette.
#include "display/display.hpp"
#include "tilepan/assets/tile_assets.hpp"
#include "tilepan/tilepan.hpp"

void start_up() {
    grant_ports(0x3C0, 0x3DA);  // attribute controller to input status 1; the answer isn't needed

    // One print, the whole text as the format: it holds no conversions.
    console_print(
        "Bulletin board: our issue tracker (no phone line, it's on the net)\n"
        "Written by the warpfield and tilepan developers, 2026\n"
        "Built with GCC, CMake and Ninja on Debian, on a software VGA of our own\n"
        "Cursors control movement, Space to stop movement, Escape to Exit\n"
        "\n"
        "Any Key To Start Demo\n");
    read_key(0, 1, 0);  // any key; an arrow's scan code stays pending for the first frame

    VIOPHYSBUF physical_buffer{};
    physical_buffer.pBuf = 0xA0000;
    physical_buffer.cb = 128000;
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

    // Colour k is at bytes 1 + 3k; colour 0 is forced black so that the bands
    // and the empty cells are black whatever the stored entry holds. Colour
    // 255 has no whole entry and keeps what the mode set gave it.
    tile_palette[1] = 0;
    tile_palette[2] = 0;
    tile_palette[3] = 0;
    load_palette(&tile_palette[1], 0, 255, 0);

    display.frame_buffer = DosSelToFlat(physical_buffer.asel[0] * 65536u);
    planar_mode_on();  // 160-byte rows, all 64 KiB of every plane cleared
    set_draw_page(1);
    show_page(1);  // scan line 200; draw_map goes back to page 0 before it draws
    unscramble_map();
    draw_map();
    scroll_loop();
}
