#include "host/terminal/terminal_keys.hpp"

#include <optional>

#include "host/code_page_437.hpp"

namespace host {
namespace {

constexpr std::uint8_t extended = key_final | key_extended;

struct SymKey {
    TermKeySym sym;
    KeyRecord key;
};

// A terminal does not tell the keypad's cursor block from the grey one: its
// arrows are grey arrows.
constexpr SymKey sym_keys[] = {
    {TERMKEY_SYM_ESCAPE, keys::escape},
    {TERMKEY_SYM_ENTER, keys::enter},
    {TERMKEY_SYM_TAB, keys::tab},
    {TERMKEY_SYM_BACKSPACE, keys::backspace},
    {TERMKEY_SYM_DEL, keys::backspace},  // the DEL byte that most terminals send for Backspace
    {TERMKEY_SYM_SPACE, keys::space},
    {TERMKEY_SYM_UP, keys::up},
    {TERMKEY_SYM_DOWN, keys::down},
    {TERMKEY_SYM_LEFT, keys::left},
    {TERMKEY_SYM_RIGHT, keys::right},
    {TERMKEY_SYM_HOME, {0xE0, 0x47, extended}},
    {TERMKEY_SYM_END, {0xE0, 0x4F, extended}},
    {TERMKEY_SYM_PAGEUP, {0xE0, 0x49, extended}},
    {TERMKEY_SYM_PAGEDOWN, {0xE0, 0x51, extended}},
    {TERMKEY_SYM_INSERT, {0xE0, 0x52, extended}},
    {TERMKEY_SYM_DELETE, {0xE0, 0x53, extended}},
};

// F1-F10 give scan codes 3Bh-44h, F11 and F12 85h and 86h, with character 00h.
std::optional<KeyRecord> function_key(int number) {
    if (number >= 1 && number <= 10) {
        return KeyRecord{0x00, static_cast<std::uint8_t>(0x3B + number - 1), extended};
    }
    if (number == 11 || number == 12) {
        return KeyRecord{0x00, static_cast<std::uint8_t>(0x85 + number - 11), extended};
    }
    return std::nullopt;
}

std::optional<KeyRecord> unmodified(const TermKeyKey& key) {
    switch (key.type) {
        case TERMKEY_TYPE_UNICODE: {
            const long c = key.code.codepoint;
            if (c < 0 || c > 0x10FFFF) {
                return std::nullopt;
            }
            // libtermkey reports Ctrl-A as 'a' with Ctrl held.
            if ((key.modifiers & TERMKEY_KEYMOD_CTRL) && c >= 'a' && c <= 'z') {
                return KeyRecord{static_cast<std::uint8_t>(c - 'a' + 1),
                                 key_for_char(static_cast<char>(c)).scan, key_final};
            }
            return key_for_typed(static_cast<char32_t>(c));
        }
        case TERMKEY_TYPE_FUNCTION:
            return function_key(key.code.number);
        case TERMKEY_TYPE_KEYSYM:
            if (key.code.sym == TERMKEY_SYM_TAB && (key.modifiers & TERMKEY_KEYMOD_SHIFT)) {
                return KeyRecord{0x00, 0x0F, extended};  // back tab
            }
            for (const auto& [sym, record] : sym_keys) {
                if (key.code.sym == sym) {
                    return record;
                }
            }
            return std::nullopt;
        default:
            return std::nullopt;
    }
}

}  // namespace

std::vector<KeyRecord> keys_for_termkey(const TermKeyKey& key) {
    std::vector<KeyRecord> out;
    const auto record = unmodified(key);
    if (!record) {
        return out;
    }
    if (key.modifiers & TERMKEY_KEYMOD_ALT) {
        out.push_back(keys::escape);
    }
    out.push_back(*record);
    return out;
}

}  // namespace host
