// libtermkey's keys, with their modifiers, as PC key records.
#include "host/terminal/terminal_keys.hpp"

#include <optional>

#include "host/code_page_437.hpp"

namespace host {
namespace {

struct SymKey {
    TermKeySym sym;
    PcKey key;
};

// A terminal does not tell the keypad's cursor block from the grey one: its
// arrows are grey arrows.
constexpr SymKey sym_keys[] = {
    {TERMKEY_SYM_ESCAPE, PcKey::escape},
    {TERMKEY_SYM_ENTER, PcKey::enter},
    {TERMKEY_SYM_TAB, PcKey::tab},
    {TERMKEY_SYM_BACKSPACE, PcKey::backspace},
    {TERMKEY_SYM_DEL, PcKey::backspace},  // the DEL byte that most terminals send for Backspace
    {TERMKEY_SYM_SPACE, PcKey::space},
    {TERMKEY_SYM_UP, PcKey::up},
    {TERMKEY_SYM_DOWN, PcKey::down},
    {TERMKEY_SYM_LEFT, PcKey::left},
    {TERMKEY_SYM_RIGHT, PcKey::right},
    {TERMKEY_SYM_HOME, PcKey::home},
    {TERMKEY_SYM_END, PcKey::end},
    {TERMKEY_SYM_PAGEUP, PcKey::page_up},
    {TERMKEY_SYM_PAGEDOWN, PcKey::page_down},
    {TERMKEY_SYM_INSERT, PcKey::insert},
    {TERMKEY_SYM_DELETE, PcKey::del},
};

std::optional<KeyRecord> record(const TermKeyKey& key) {
    const Held held =
        held_keys(key.modifiers & TERMKEY_KEYMOD_SHIFT, key.modifiers & TERMKEY_KEYMOD_CTRL,
                  key.modifiers & TERMKEY_KEYMOD_ALT);
    switch (key.type) {
        case TERMKEY_TYPE_UNICODE: {
            const long c = key.code.codepoint;
            if (c < 0 || c > 0x10FFFF) {
                return std::nullopt;
            }
            // libtermkey reports Ctrl-A as 'a' with Ctrl held, and ESC x as
            // 'x' with Alt held. Shift is already in the character.
            if (c < 0x80) {
                if (const PcCode code = pc_code_for_char(static_cast<char>(c),
                                                         held == Held::shift ? Held::none : held)) {
                    return key_record(code);
                }
                if (held != Held::none && held != Held::shift) {
                    return std::nullopt;  // a PC gives no key for it (Ctrl+1)
                }
            }
            // Other characters come as the terminal typed them, whatever is held.
            return key_for_typed(static_cast<char32_t>(c));
        }
        case TERMKEY_TYPE_FUNCTION:
            if (key.code.number < 1 || key.code.number > 12) {
                return std::nullopt;
            }
            return key_record(pc_function_key(key.code.number), held);
        case TERMKEY_TYPE_KEYSYM:
            for (const auto& [sym, pc_key] : sym_keys) {
                if (key.code.sym == sym) {
                    return key_record(pc_key, held);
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
    if (const auto r = record(key)) {
        out.push_back(*r);
    }
    return out;
}

}  // namespace host
