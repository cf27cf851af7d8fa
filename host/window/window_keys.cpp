#include "host/window/window_keys.hpp"

#include "host/code_page_437.hpp"

namespace host {
namespace {

constexpr std::uint8_t extended = key_final | key_extended;

struct ScancodeKey {
    SDL_Scancode scancode;
    KeyRecord key;
};

// The grey keys of the cursor block give character E0h; the function keys 00h.
constexpr ScancodeKey fixed_keys[] = {
    {SDL_SCANCODE_ESCAPE, keys::escape},
    {SDL_SCANCODE_RETURN, keys::enter},
    {SDL_SCANCODE_KP_ENTER, {0x0D, 0xE0, extended}},
    {SDL_SCANCODE_BACKSPACE, keys::backspace},
    {SDL_SCANCODE_UP, keys::up},
    {SDL_SCANCODE_DOWN, keys::down},
    {SDL_SCANCODE_LEFT, keys::left},
    {SDL_SCANCODE_RIGHT, keys::right},
    {SDL_SCANCODE_HOME, {0xE0, 0x47, extended}},
    {SDL_SCANCODE_END, {0xE0, 0x4F, extended}},
    {SDL_SCANCODE_PAGEUP, {0xE0, 0x49, extended}},
    {SDL_SCANCODE_PAGEDOWN, {0xE0, 0x51, extended}},
    {SDL_SCANCODE_INSERT, {0xE0, 0x52, extended}},
    {SDL_SCANCODE_DELETE, {0xE0, 0x53, extended}},
    {SDL_SCANCODE_F1, {0x00, 0x3B, extended}},
    {SDL_SCANCODE_F2, {0x00, 0x3C, extended}},
    {SDL_SCANCODE_F3, {0x00, 0x3D, extended}},
    {SDL_SCANCODE_F4, {0x00, 0x3E, extended}},
    {SDL_SCANCODE_F5, {0x00, 0x3F, extended}},
    {SDL_SCANCODE_F6, {0x00, 0x40, extended}},
    {SDL_SCANCODE_F7, {0x00, 0x41, extended}},
    {SDL_SCANCODE_F8, {0x00, 0x42, extended}},
    {SDL_SCANCODE_F9, {0x00, 0x43, extended}},
    {SDL_SCANCODE_F10, {0x00, 0x44, extended}},
    {SDL_SCANCODE_F11, {0x00, 0x85, extended}},
    {SDL_SCANCODE_F12, {0x00, 0x86, extended}},
};

// With NumLock off the keypad is a second cursor block whose keys give
// character 00h; with NumLock on it types digits through text input.
constexpr ScancodeKey keypad_keys[] = {
    {SDL_SCANCODE_KP_8, keys::kp_up},
    {SDL_SCANCODE_KP_2, keys::kp_down},
    {SDL_SCANCODE_KP_4, keys::kp_left},
    {SDL_SCANCODE_KP_6, keys::kp_right},
    {SDL_SCANCODE_KP_7, {0x00, 0x47, extended}},
    {SDL_SCANCODE_KP_1, {0x00, 0x4F, extended}},
    {SDL_SCANCODE_KP_9, {0x00, 0x49, extended}},
    {SDL_SCANCODE_KP_3, {0x00, 0x51, extended}},
    {SDL_SCANCODE_KP_0, {0x00, 0x52, extended}},
    {SDL_SCANCODE_KP_PERIOD, {0x00, 0x53, extended}},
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
    for (const auto& [scancode, record] : fixed_keys) {
        if (key.scancode == scancode) {
            return record;
        }
    }
    if (key.scancode == SDL_SCANCODE_TAB) {
        // Shift-Tab is the back-tab key: character 00h, the Tab scan code.
        return (key.mod & KMOD_SHIFT) ? KeyRecord{0x00, 0x0F, extended} : keys::tab;
    }
    if (!(key.mod & KMOD_NUM)) {
        for (const auto& [scancode, record] : keypad_keys) {
            if (key.scancode == scancode) {
                return record;
            }
        }
    }
    // Ctrl with a letter types a control character, which SDL's text input
    // drops; the letter comes from the layout, the scan code from its key.
    if ((key.mod & KMOD_CTRL) && !(key.mod & (KMOD_ALT | KMOD_MODE)) && key.sym >= SDLK_a &&
        key.sym <= SDLK_z) {
        const char letter = static_cast<char>(key.sym);
        return KeyRecord{static_cast<std::uint8_t>(letter - 'a' + 1), key_for_char(letter).scan,
                         key_final};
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
