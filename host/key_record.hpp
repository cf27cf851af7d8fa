// A key as the keyboard subsystem hands it to a program: character, scan code
// and status flags, the fields of an OS/2 key record.
#pragma once

#include <cstdint>
#include <optional>

#include "host/pc_keys.hpp"

namespace host {

inline constexpr std::uint8_t key_final = 0x40;     // fbStatus: final character
inline constexpr std::uint8_t key_extended = 0x02;  // fbStatus: extended code

struct KeyRecord {
    std::uint8_t ch = 0;              // chChar: 0x00 or 0xE0 for extended keys
    std::uint8_t scan = 0;            // chScan
    std::uint8_t status = key_final;  // fbStatus
    bool operator==(const KeyRecord&) const = default;
};

// The record of a PC key code. It is extended when the key types no
// character of its own (AL 00h or E0h), or is keypad Enter (E0h in AH).
constexpr KeyRecord key_record(PcCode code) {
    const std::uint8_t ch = pc_char(code);
    const std::uint8_t scan = pc_scan(code);
    const bool extended = ch == 0x00 || ch == 0xE0 || scan == 0xE0;
    return KeyRecord{ch, scan,
                     static_cast<std::uint8_t>(key_final | (extended ? key_extended : 0))};
}

// The record of a key with held, or nothing when that combination gives no
// key on a PC.
constexpr std::optional<KeyRecord> key_record(PcKey key, Held held) {
    const PcCode code = pc_code(key, held);
    return code ? std::optional<KeyRecord>(key_record(code)) : std::nullopt;
}

// Named keys of key scripts and hosts. Grey (cursor block) arrows give
// character 0xE0, keypad arrows with NumLock off give 0x00; both are extended.
namespace keys {
inline constexpr KeyRecord escape = key_record(pc_code(PcKey::escape));
inline constexpr KeyRecord enter = key_record(pc_code(PcKey::enter));
inline constexpr KeyRecord tab = key_record(pc_code(PcKey::tab));
inline constexpr KeyRecord backspace = key_record(pc_code(PcKey::backspace));
inline constexpr KeyRecord space = key_record(pc_code(PcKey::space));
inline constexpr KeyRecord up = key_record(pc_code(PcKey::up));
inline constexpr KeyRecord down = key_record(pc_code(PcKey::down));
inline constexpr KeyRecord left = key_record(pc_code(PcKey::left));
inline constexpr KeyRecord right = key_record(pc_code(PcKey::right));
inline constexpr KeyRecord kp_up = key_record(pc_code(PcKey::kp_up));
inline constexpr KeyRecord kp_down = key_record(pc_code(PcKey::kp_down));
inline constexpr KeyRecord kp_left = key_record(pc_code(PcKey::kp_left));
inline constexpr KeyRecord kp_right = key_record(pc_code(PcKey::kp_right));
}  // namespace keys

// The key for a printable character (0x20..0x7E), with the scan code of its
// key on a US layout; other characters get scan code 0.
KeyRecord key_for_char(char c);

}  // namespace host
