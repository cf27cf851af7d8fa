// The examples' way into graphics: mode 13h through the video services, with
// `display.frame_buffer` pointed at the adapter's 64 KiB at A0000h.
#pragma once

// Sets mode 13h (320x200, 256 colours, chained) and maps its memory. Each
// example then unchains it for its own layout (`planar_mode_on`).
void enter_mode_13h();
