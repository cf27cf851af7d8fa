// tilepan's scroll loop: keys, the pan, and the start address at each retrace.
#include "display/display.hpp"
#include "tilepan/tilepan.hpp"

void scroll_loop() {
    int pan_x = 0;  // plane bytes, 4 pixels each: 0 to 80
    int pan_y = 0;  // plane bytes, 160 a scan line: 0 to 32000 in steps of 640
    int vel_x = 1;  // plane bytes a frame: the view drifts right from the first frame
    int vel_y = 0;  // 640 plane bytes (4 scan lines) a frame
    int key = 0;

    while (key != 27) {
        key = read_key(0, 0, 0);

        // Scan codes of the arrows, which capital M, K, H and P share.
        if (key == 77) {
            vel_x = vel_x + 1;
            if (vel_x > 3) {
                vel_x = 3;
            }
        } else if (key == 75) {
            vel_x = vel_x - 1;
            if (vel_x < -3) {
                vel_x = -3;
            }
        } else if (key == 72) {
            vel_y = vel_y - 1;
        } else if (key == 80) {
            vel_y = vel_y + 1;
        } else if (key == 32) {
            vel_x = 0;
            vel_y = 0;
        }

        // Off a side edge the view leaves at speed 1 whatever speed it came in at.
        pan_x += vel_x;
        if (pan_x < 0) {
            pan_x = 0;
            vel_x = 1;
        }
        if (pan_x > 80) {
            pan_x = 80;
            vel_x = -1;
        }
        // At the top and bottom it stops.
        pan_y += 640 * vel_y;
        if (pan_y < 0) {
            pan_y = 0;
            vel_y = 0;
        }
        if (pan_y > 32000) {
            pan_y = 32000;
            vel_y = 0;
        }

        // Write the start address outside a vertical retrace (bit 3 of input
        // status 1), then wait for the next one to begin: the CRTC latches it
        // there, so each step is shown for exactly one frame.
        while (port_in8(0x3DA) & 8) {
        }
        set_view(0, pan_x + pan_y);
        while (!(port_in8(0x3DA) & 8)) {
        }
    }
}
