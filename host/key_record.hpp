// A key as the keyboard subsystem hands it to a program: character, scan code
// and status flags, the fields of an OS/2 key record.
#pragma once

#include <cstdint>

namespace host {

inline constexpr std::uint8_t key_final = 0x40;     // fbStatus: final character
inline constexpr std::uint8_t key_extended = 0x02;  // fbStatus: extended code

struct KeyRecord {
    std::uint8_t ch = 0;              // chChar: 0x00 or 0xE0 for extended keys
    std::uint8_t scan = 0;            // chScan
    std::uint8_t status = key_final;  // fbStatus
    bool operator==(const KeyRecord&) const = default;
};

// Named keys of key scripts and hosts. Grey (cursor block) arrows give
// character 0xE0, keypad arrows with NumLock off give 0x00; both are extended.
namespace keys {
inline constexpr KeyRecord escape{27, 0x01, key_final};
inline constexpr KeyRecord enter{13, 0x1C, key_final};
inline constexpr KeyRecord tab{9, 0x0F, key_final};
inline constexpr KeyRecord backspace{8, 0x0E, key_final};
inline constexpr KeyRecord space{32, 0x39, key_final};
inline constexpr KeyRecord up{0xE0, 0x48, key_final | key_extended};
inline constexpr KeyRecord down{0xE0, 0x50, key_final | key_extended};
inline constexpr KeyRecord left{0xE0, 0x4B, key_final | key_extended};
inline constexpr KeyRecord right{0xE0, 0x4D, key_final | key_extended};
inline constexpr KeyRecord kp_up{0x00, 0x48, key_final | key_extended};
inline constexpr KeyRecord kp_down{0x00, 0x50, key_final | key_extended};
inline constexpr KeyRecord kp_left{0x00, 0x4B, key_final | key_extended};
inline constexpr KeyRecord kp_right{0x00, 0x4D, key_final | key_extended};
}  // namespace keys

// The key for a printable character (0x20..0x7E), with the scan code of its
// key on a US layout; other characters get scan code 0.
KeyRecord key_for_char(char c);

}  // namespace host
