#include "host/key_record.hpp"

#include <cctype>
#include <string_view>

namespace host {

namespace {

// Scan codes of the US keyboard, by the character on the unshifted and
// shifted key.
struct Row {
    std::string_view plain;
    std::string_view shifted;
    std::uint8_t first_scan;
};
constexpr Row rows[] = {
    {"1234567890-=", "!@#$%^&*()_+", 0x02},
    {"qwertyuiop[]", "QWERTYUIOP{}", 0x10},
    {"asdfghjkl;'`", "ASDFGHJKL:\"~", 0x1E},
    {"\\zxcvbnm,./", "|ZXCVBNM<>?", 0x2B},
};

}  // namespace

KeyRecord key_for_char(char c) {
    const auto u = static_cast<std::uint8_t>(c);
    if (c == ' ') {
        return keys::space;
    }
    for (const Row& row : rows) {
        for (std::size_t i = 0; i < row.plain.size(); ++i) {
            if (row.plain[i] == c || row.shifted[i] == c) {
                return KeyRecord{u, static_cast<std::uint8_t>(row.first_scan + i), key_final};
            }
        }
    }
    return KeyRecord{u, 0, key_final};
}

}  // namespace host
