// SDL key events to PC key records.
#include "host/window/window_keys.hpp"

#include <gtest/gtest.h>

#include "key_record_printer.hpp"

namespace host {
namespace {

// Covers the two routes from SDL's keyboard events to key records. SDL reports a typed character
// both as a key press and as text, so key_for_keydown() returns nothing for plain letters, digits
// and space, and keys_for_text() supplies those. Were both to return a record, the program would
// get the character twice.
constexpr std::uint8_t extended = key_final | key_extended;

TEST(WindowKeys, KeyDown) {
    struct Case {
        const char* name;
        SDL_Scancode scancode;
        SDL_Keycode sym;
        Uint16 mod;
        std::optional<KeyRecord> expected;
    };
    // NumLock matters for the keypad digits but not for the grey arrows or keypad Enter. Alt with
    // a keypad digit gives no record even with NumLock off, where the bare key is an arrow. In the
    // AZERTY row both character and scan code follow the keycode 'a', not the key's position.
    // Ctrl+[ is 5Bh cut to 1Bh, the Escape character, but it keeps the bracket's scan code 1Ah.
    const Case cases[] = {
        {"grey up", SDL_SCANCODE_UP, SDLK_UP, KMOD_NONE, keys::up},
        {"grey right", SDL_SCANCODE_RIGHT, SDLK_RIGHT, KMOD_NUM, keys::right},
        {"keypad left, NumLock off", SDL_SCANCODE_KP_4, SDLK_KP_4, KMOD_NONE, keys::kp_left},
        {"keypad down, NumLock off", SDL_SCANCODE_KP_2, SDLK_KP_2, KMOD_NONE, keys::kp_down},
        {"keypad 8, NumLock on: text", SDL_SCANCODE_KP_8, SDLK_KP_8, KMOD_NUM, std::nullopt},
        {"escape", SDL_SCANCODE_ESCAPE, SDLK_ESCAPE, KMOD_NONE, keys::escape},
        {"enter", SDL_SCANCODE_RETURN, SDLK_RETURN, KMOD_NONE, keys::enter},
        {"keypad enter", SDL_SCANCODE_KP_ENTER, SDLK_KP_ENTER, KMOD_NUM,
         KeyRecord{0x0D, 0xE0, extended}},
        {"tab", SDL_SCANCODE_TAB, SDLK_TAB, KMOD_NONE, keys::tab},
        {"shift tab", SDL_SCANCODE_TAB, SDLK_TAB, KMOD_LSHIFT, KeyRecord{0x00, 0x0F, extended}},
        {"backspace", SDL_SCANCODE_BACKSPACE, SDLK_BACKSPACE, KMOD_NONE, keys::backspace},
        {"F1", SDL_SCANCODE_F1, SDLK_F1, KMOD_NONE, KeyRecord{0x00, 0x3B, extended}},
        {"F12", SDL_SCANCODE_F12, SDLK_F12, KMOD_NONE, KeyRecord{0x00, 0x86, extended}},
        {"letter: text", SDL_SCANCODE_A, SDLK_a, KMOD_NONE, std::nullopt},
        {"space: text", SDL_SCANCODE_SPACE, SDLK_SPACE, KMOD_NONE, std::nullopt},
        {"ctrl c", SDL_SCANCODE_C, SDLK_c, KMOD_LCTRL, KeyRecord{0x03, 0x2E, key_final}},
        // On an AZERTY layout the key in the Q place types 'a'.
        {"ctrl a, AZERTY", SDL_SCANCODE_Q, SDLK_a, KMOD_RCTRL, KeyRecord{0x01, 0x1E, key_final}},
        {"ctrl alt c", SDL_SCANCODE_C, SDLK_c, KMOD_LCTRL | KMOD_LALT, std::nullopt},
        {"ctrl [", SDL_SCANCODE_LEFTBRACKET, SDLK_LEFTBRACKET, KMOD_LCTRL,
         KeyRecord{0x1B, 0x1A, key_final}},
        {"ctrl 1: text or nothing", SDL_SCANCODE_1, SDLK_1, KMOD_LCTRL, std::nullopt},
        {"shift F1", SDL_SCANCODE_F1, SDLK_F1, KMOD_LSHIFT, KeyRecord{0x00, 0x54, extended}},
        {"alt left", SDL_SCANCODE_LEFT, SDLK_LEFT, KMOD_LALT, KeyRecord{0x00, 0x9B, extended}},
        {"ctrl keypad up, NumLock off", SDL_SCANCODE_KP_8, SDLK_KP_8, KMOD_LCTRL,
         KeyRecord{0x00, 0x8D, extended}},
        {"alt keypad 4 composes a code", SDL_SCANCODE_KP_4, SDLK_KP_4, KMOD_LALT, std::nullopt},
        {"shift alone", SDL_SCANCODE_LSHIFT, SDLK_LSHIFT, KMOD_LSHIFT, std::nullopt},
    };
    for (const Case& c : cases) {
        SDL_Keysym key{};
        key.scancode = c.scancode;
        key.sym = c.sym;
        key.mod = c.mod;
        EXPECT_EQ(key_for_keydown(key), c.expected) << c.name;
    }
}

TEST(WindowKeys, TextInput) {
    struct Case {
        const char* text;
        std::vector<KeyRecord> expected;
    };
    // One text event may hold several characters, and each becomes a record in order. Capitals
    // share the scan code of the small letter. A byte that is not valid UTF-8 turns into a
    // question mark with scan code 0 and is not dropped.
    const Case cases[] = {
        {"a", {{'a', 0x1E, key_final}}},
        {"A", {{'A', 0x1E, key_final}}},
        {" ", {keys::space}},
        {"\xC3\xA9", {{0x82, 0x00, key_final}}},  // é, typed on a French layout
        {"ab", {{'a', 0x1E, key_final}, {'b', 0x30, key_final}}},
        {"\xFF", {{'?', 0x00, key_final}}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(keys_for_text(c.text), c.expected) << c.text;
    }
}

}  // namespace
}  // namespace host
