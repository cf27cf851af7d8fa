// The runtime's keyboard read, over the keyboard subsystem.
#include "display/os2.hpp"
#include "display/runtime.hpp"

int pending_scan = -1;

int read_key(int echo, int wait, int signals) {
    if (!wait) {
        note_key_poll();
    }
    // A scan code left by an extended key is the answer, whatever wait says.
    if (pending_scan >= 0) {
        const int scan = pending_scan;
        pending_scan = -1;
        return scan;
    }

    KBDINFO info{};
    info.cb = 10;
    const bool have_mode = KbdGetStatus(&info, 0) == 0;
    const USHORT old_mask = info.fsMask;
    if (have_mode) {
        // Binary mode unless signals are wanted; the echo bits stay as they were.
        info.fsMask = static_cast<USHORT>(
            (old_mask & ~0x7F) | (signals == 0 ? KEYBOARD_BINARY_MODE : KEYBOARD_ASCII_MODE));
        KbdSetStatus(&info, 0);
    }

    int result = -1;
    KBDKEYINFO key{};
    for (;;) {
        if (KbdCharIn(&key, wait ? IO_WAIT : IO_NOWAIT, 0) != 0) {
            result = -1;
            break;
        }
        if (key.fbStatus & 0x40) {
            if ((key.chChar == 0x00 || key.chChar == 0xE0) && (key.fbStatus & 0x02)) {
                pending_scan = key.chScan;
                result = 0;
            } else {
                result = key.chChar;
                if (echo) {
                    console_print("%c", result);
                }
            }
            break;
        }
        if (!wait) {
            result = -1;  // no final character yet: no key
            break;
        }
    }

    if (have_mode) {
        info.fsMask = old_mask;
        KbdSetStatus(&info, 0);
    }
    return result;
}
