// SDL key events as PC key records.
#include "host/window/window_keys.hpp"

#include "host/code_page_437.hpp"

namespace host {
namespace {

struct ScancodeKey {
    SDL_Scancode scancode;
    PcKey key;
};

constexpr ScancodeKey fixed_keys[] = {
    {SDL_SCANCODE_ESCAPE, PcKey::escape},
    {SDL_SCANCODE_RETURN, PcKey::enter},
    {SDL_SCANCODE_KP_ENTER, PcKey::kp_enter},
    {SDL_SCANCODE_BACKSPACE, PcKey::backspace},
    {SDL_SCANCODE_TAB, PcKey::tab},
    {SDL_SCANCODE_UP, PcKey::up},
    {SDL_SCANCODE_DOWN, PcKey::down},
    {SDL_SCANCODE_LEFT, PcKey::left},
    {SDL_SCANCODE_RIGHT, PcKey::right},
    {SDL_SCANCODE_HOME, PcKey::home},
    {SDL_SCANCODE_END, PcKey::end},
    {SDL_SCANCODE_PAGEUP, PcKey::page_up},
    {SDL_SCANCODE_PAGEDOWN, PcKey::page_down},
    {SDL_SCANCODE_INSERT, PcKey::insert},
    {SDL_SCANCODE_DELETE, PcKey::del},
    {SDL_SCANCODE_F1, PcKey::f1},
    {SDL_SCANCODE_F2, PcKey::f2},
    {SDL_SCANCODE_F3, PcKey::f3},
    {SDL_SCANCODE_F4, PcKey::f4},
    {SDL_SCANCODE_F5, PcKey::f5},
    {SDL_SCANCODE_F6, PcKey::f6},
    {SDL_SCANCODE_F7, PcKey::f7},
    {SDL_SCANCODE_F8, PcKey::f8},
    {SDL_SCANCODE_F9, PcKey::f9},
    {SDL_SCANCODE_F10, PcKey::f10},
    {SDL_SCANCODE_F11, PcKey::f11},
    {SDL_SCANCODE_F12, PcKey::f12},
};

// With NumLock off the keypad is a second cursor block; with NumLock on it
// types digits through text input.
constexpr ScancodeKey keypad_keys[] = {
    {SDL_SCANCODE_KP_8, PcKey::kp_up},      {SDL_SCANCODE_KP_2, PcKey::kp_down},
    {SDL_SCANCODE_KP_4, PcKey::kp_left},    {SDL_SCANCODE_KP_6, PcKey::kp_right},
    {SDL_SCANCODE_KP_7, PcKey::kp_home},    {SDL_SCANCODE_KP_1, PcKey::kp_end},
    {SDL_SCANCODE_KP_9, PcKey::kp_page_up}, {SDL_SCANCODE_KP_3, PcKey::kp_page_down},
    {SDL_SCANCODE_KP_0, PcKey::kp_insert},  {SDL_SCANCODE_KP_PERIOD, PcKey::kp_delete},
};

// Decodes one UTF-8 character from the front of text; U+FFFD for a bad byte.
char32_t next_char(std::string_view& text) {
    const auto lead = static_cast<std::uint8_t>(text.front());
    const int length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
    if (lead >= 0x80 && (lead < 0xC2 || lead > 0xF4 || text.size() < std::size_t(length))) {
        text.remove_prefix(1);
        return 0xFFFD;
    }
    char32_t c = length == 1 ? lead : lead & (0x7F >> length);
    for (int i = 1; i < length; ++i) {
        const auto next = static_cast<std::uint8_t>(text[i]);
        if ((next & 0xC0) != 0x80) {
            text.remove_prefix(i);
            return 0xFFFD;
        }
        c = (c << 6) | (next & 0x3F);
    }
    text.remove_prefix(length);
    return c;
}

}  // namespace

std::optional<KeyRecord> key_for_keydown(const SDL_Keysym& key) {
    const Held held = held_keys(key.mod & KMOD_SHIFT, key.mod & KMOD_CTRL, key.mod & KMOD_ALT);
    for (const auto& [scancode, pc_key] : fixed_keys) {
        if (key.scancode == scancode) {
            return key_record(pc_key, held);
        }
    }
    if (!(key.mod & KMOD_NUM)) {
        for (const auto& [scancode, pc_key] : keypad_keys) {
            if (key.scancode == scancode) {
                return key_record(pc_key, held);
            }
        }
    }
    // Ctrl with a letter or a bracket types a control character, which SDL's
    // text input drops; the key comes from the layout's symbol. Ctrl with Alt
    // (AltGr on many layouts) types text.
    if ((key.mod & KMOD_CTRL) && !(key.mod & (KMOD_ALT | KMOD_MODE)) && key.sym >= '[' &&
        key.sym <= 'z') {
        if (const PcCode code = pc_code_for_char(static_cast<char>(key.sym), Held::ctrl)) {
            return key_record(code);
        }
    }
    return std::nullopt;
}

std::vector<KeyRecord> keys_for_text(std::string_view utf8) {
    std::vector<KeyRecord> out;
    while (!utf8.empty()) {
        out.push_back(key_for_typed(next_char(utf8)));
    }
    return out;
}

}  // namespace host
