// The PC keyboard's codes: for each key of the IBM enhanced (101-key)
// keyboard, the code it gives alone and with Shift, Ctrl or Alt held.
//
// A code is the word BIOS INT 16h function 10h (read extended keystroke)
// returns in AX: the scan code in AH (the key's make code in scan code set 1,
// or the code the BIOS gives the combination instead, such as 78h-83h for
// Alt with the top row), the character in AL. Keys that type no character
// give AL 00h; the keys the enhanced keyboard added, whose make codes come
// after an E0h prefix (the grey cursor block, keypad Enter), give AL E0h, or
// E0h in AH for keypad Enter, so a program can tell them from the keypad's
// twins. An OS/2 key record carries the same two bytes as chChar and chScan.
// The values are those of IBM's PC/AT and PS/2 technical references
// ("Keyboard Scan Codes and Character Codes", INT 16h); 0 marks a
// combination for which the BIOS stores no key at all (Ctrl+1, Alt with a
// keypad digit, which composes a character code instead).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace host {

using PcCode = std::uint16_t;

constexpr std::uint8_t pc_scan(PcCode code) {
    return static_cast<std::uint8_t>(code >> 8);
}
constexpr std::uint8_t pc_char(PcCode code) {
    return static_cast<std::uint8_t>(code & 0xFF);
}

// The shift key that decides a key's code. With several held the BIOS
// keyboard handler takes Alt first, then Ctrl, then Shift.
enum class Held : std::uint8_t { none, shift, ctrl, alt };

constexpr Held held_keys(bool shift, bool ctrl, bool alt) {
    return alt ? Held::alt : ctrl ? Held::ctrl : shift ? Held::shift : Held::none;
}

struct PcKeyCodes {
    PcCode plain, shift, ctrl, alt;

    constexpr PcCode with(Held held) const {
        switch (held) {
            case Held::shift:
                return shift;
            case Held::ctrl:
                return ctrl;
            case Held::alt:
                return alt;
            default:
                return plain;
        }
    }
};

// The keys that type no letter, digit or sign of their own, in the order of
// pc_named_keys below. The kp_ keys are the keypad with NumLock off, a second
// cursor block.
// clang-format off
enum class PcKey : std::uint8_t {
    escape, backspace, tab, enter, space,
    f1, f2, f3, f4, f5, f6, f7, f8, f9, f10, f11, f12,
    insert, home, page_up, del, end, page_down, up, left, down, right,
    kp_insert, kp_home, kp_page_up, kp_delete, kp_end, kp_page_down, kp_up, kp_left, kp_down,
    kp_right, kp_enter,
    count
};

inline constexpr std::array<PcKeyCodes, std::size_t(PcKey::count)> pc_named_keys = {{
    //  plain   shift   ctrl    alt
    {0x011B, 0x011B, 0x011B, 0x0100},  // Escape
    {0x0E08, 0x0E08, 0x0E7F, 0x0E00},  // Backspace
    {0x0F09, 0x0F00, 0x9400, 0xA500},  // Tab; Shift+Tab is back-tab
    {0x1C0D, 0x1C0D, 0x1C0A, 0x1C00},  // Enter
    {0x3920, 0x3920, 0x3920, 0x3920},  // Space
    {0x3B00, 0x5400, 0x5E00, 0x6800},  // F1
    {0x3C00, 0x5500, 0x5F00, 0x6900},  // F2
    {0x3D00, 0x5600, 0x6000, 0x6A00},  // F3
    {0x3E00, 0x5700, 0x6100, 0x6B00},  // F4
    {0x3F00, 0x5800, 0x6200, 0x6C00},  // F5
    {0x4000, 0x5900, 0x6300, 0x6D00},  // F6
    {0x4100, 0x5A00, 0x6400, 0x6E00},  // F7
    {0x4200, 0x5B00, 0x6500, 0x6F00},  // F8
    {0x4300, 0x5C00, 0x6600, 0x7000},  // F9
    {0x4400, 0x5D00, 0x6700, 0x7100},  // F10
    {0x8500, 0x8700, 0x8900, 0x8B00},  // F11
    {0x8600, 0x8800, 0x8A00, 0x8C00},  // F12
    // The grey cursor block (E0h prefix): AL E0h, but Alt gives 00h.
    {0x52E0, 0x52E0, 0x92E0, 0xA200},  // Insert
    {0x47E0, 0x47E0, 0x77E0, 0x9700},  // Home
    {0x49E0, 0x49E0, 0x84E0, 0x9900},  // Page Up
    {0x53E0, 0x53E0, 0x93E0, 0xA300},  // Delete
    {0x4FE0, 0x4FE0, 0x75E0, 0x9F00},  // End
    {0x51E0, 0x51E0, 0x76E0, 0xA100},  // Page Down
    {0x48E0, 0x48E0, 0x8DE0, 0x9800},  // Up
    {0x4BE0, 0x4BE0, 0x73E0, 0x9B00},  // Left
    {0x50E0, 0x50E0, 0x91E0, 0xA000},  // Down
    {0x4DE0, 0x4DE0, 0x74E0, 0x9D00},  // Right
    // The keypad, NumLock off: Shift gives its digit, Alt starts a code.
    {0x5200, 0x5230, 0x9200, 0},       // 0 Ins
    {0x4700, 0x4737, 0x7700, 0},       // 7 Home
    {0x4900, 0x4939, 0x8400, 0},       // 9 PgUp
    {0x5300, 0x532E, 0x9300, 0},       // . Del
    {0x4F00, 0x4F31, 0x7500, 0},       // 1 End
    {0x5100, 0x5133, 0x7600, 0},       // 3 PgDn
    {0x4800, 0x4838, 0x8D00, 0},       // 8 Up
    {0x4B00, 0x4B34, 0x7300, 0},       // 4 Left
    {0x5000, 0x5032, 0x9100, 0},       // 2 Down
    {0x4D00, 0x4D36, 0x7400, 0},       // 6 Right
    {0xE00D, 0xE00D, 0xE00A, 0xA600},  // keypad Enter (E0h prefix): E0h in AH
}};

// The typing keys of the US layout, row by row from the top. Alt gives AL
// 00h with the key's scan code, except on the top row (78h-83h).
inline constexpr PcKeyCodes pc_typing_keys[] = {
    //  plain   shift   ctrl    alt
    {0x2960, 0x297E, 0,      0x2900},  // ` ~
    {0x0231, 0x0221, 0,      0x7800},  // 1 !
    {0x0332, 0x0340, 0x0300, 0x7900},  // 2 @
    {0x0433, 0x0423, 0,      0x7A00},  // 3 #
    {0x0534, 0x0524, 0,      0x7B00},  // 4 $
    {0x0635, 0x0625, 0,      0x7C00},  // 5 %
    {0x0736, 0x075E, 0x071E, 0x7D00},  // 6 ^
    {0x0837, 0x0826, 0,      0x7E00},  // 7 &
    {0x0938, 0x092A, 0,      0x7F00},  // 8 *
    {0x0A39, 0x0A28, 0,      0x8000},  // 9 (
    {0x0B30, 0x0B29, 0,      0x8100},  // 0 )
    {0x0C2D, 0x0C5F, 0x0C1F, 0x8200},  // - _
    {0x0D3D, 0x0D2B, 0,      0x8300},  // = +
    {0x1071, 0x1051, 0x1011, 0x1000},  // q
    {0x1177, 0x1157, 0x1117, 0x1100},  // w
    {0x1265, 0x1245, 0x1205, 0x1200},  // e
    {0x1372, 0x1352, 0x1312, 0x1300},  // r
    {0x1474, 0x1454, 0x1414, 0x1400},  // t
    {0x1579, 0x1559, 0x1519, 0x1500},  // y
    {0x1675, 0x1655, 0x1615, 0x1600},  // u
    {0x1769, 0x1749, 0x1709, 0x1700},  // i
    {0x186F, 0x184F, 0x180F, 0x1800},  // o
    {0x1970, 0x1950, 0x1910, 0x1900},  // p
    {0x1A5B, 0x1A7B, 0x1A1B, 0x1A00},  // [ {
    {0x1B5D, 0x1B7D, 0x1B1D, 0x1B00},  // ] }
    {0x1E61, 0x1E41, 0x1E01, 0x1E00},  // a
    {0x1F73, 0x1F53, 0x1F13, 0x1F00},  // s
    {0x2064, 0x2044, 0x2004, 0x2000},  // d
    {0x2166, 0x2146, 0x2106, 0x2100},  // f
    {0x2267, 0x2247, 0x2207, 0x2200},  // g
    {0x2368, 0x2348, 0x2308, 0x2300},  // h
    {0x246A, 0x244A, 0x240A, 0x2400},  // j
    {0x256B, 0x254B, 0x250B, 0x2500},  // k
    {0x266C, 0x264C, 0x260C, 0x2600},  // l
    {0x273B, 0x273A, 0,      0x2700},  // ; :
    {0x2827, 0x2822, 0,      0x2800},  // ' "
    {0x2B5C, 0x2B7C, 0x2B1C, 0x2B00},  // \ |
    {0x2C7A, 0x2C5A, 0x2C1A, 0x2C00},  // z
    {0x2D78, 0x2D58, 0x2D18, 0x2D00},  // x
    {0x2E63, 0x2E43, 0x2E03, 0x2E00},  // c
    {0x2F76, 0x2F56, 0x2F16, 0x2F00},  // v
    {0x3062, 0x3042, 0x3002, 0x3000},  // b
    {0x316E, 0x314E, 0x310E, 0x3100},  // n
    {0x326D, 0x324D, 0x320D, 0x3200},  // m
    {0x332C, 0x333C, 0,      0x3300},  // , <
    {0x342E, 0x343E, 0,      0x3400},  // . >
    {0x352F, 0x353F, 0,      0x3500},  // / ?
};
// clang-format on

constexpr PcCode pc_code(PcKey key, Held held = Held::none) {
    return pc_named_keys[static_cast<std::size_t>(key)].with(held);
}

// F1 to F12 by number.
constexpr PcKey pc_function_key(int number) {
    return static_cast<PcKey>(static_cast<int>(PcKey::f1) + number - 1);
}

// The code of the key that types character c (unshifted or shifted) with
// held, or 0 when no key types c. A character typed with Shift is its shifted
// code when nothing else is held.
constexpr PcCode pc_code_for_char(char c, Held held = Held::none) {
    if (c == ' ') {
        return pc_code(PcKey::space, held);
    }
    const auto u = static_cast<std::uint8_t>(c);
    for (const PcKeyCodes& key : pc_typing_keys) {
        if (pc_char(key.plain) == u) {
            return key.with(held);
        }
        if (pc_char(key.shift) == u) {
            return key.with(held == Held::none ? Held::shift : held);
        }
    }
    return 0;
}

}  // namespace host
