#include "host/terminal/terminal_keys.hpp"

#include <gtest/gtest.h>

#include "key_record_printer.hpp"

namespace host {
namespace {

constexpr std::uint8_t extended = key_final | key_extended;

TermKeyKey unicode(long codepoint, int modifiers = 0) {
    TermKeyKey key{};
    key.type = TERMKEY_TYPE_UNICODE;
    key.code.codepoint = codepoint;
    key.modifiers = modifiers;
    return key;
}

TermKeyKey keysym(TermKeySym sym, int modifiers = 0) {
    TermKeyKey key{};
    key.type = TERMKEY_TYPE_KEYSYM;
    key.code.sym = sym;
    key.modifiers = modifiers;
    return key;
}

TermKeyKey function(int number) {
    TermKeyKey key{};
    key.type = TERMKEY_TYPE_FUNCTION;
    key.code.number = number;
    return key;
}

TEST(TerminalKeys, Translation) {
    struct Case {
        const char* name;
        TermKeyKey key;
        std::vector<KeyRecord> expected;
    };
    TermKeyKey mouse{};
    mouse.type = TERMKEY_TYPE_MOUSE;
    const Case cases[] = {
        {"x", unicode('x'), {{'x', 0x2D, key_final}}},
        {"X", unicode('X'), {{'X', 0x2D, key_final}}},
        {"e acute", unicode(0xE9), {{0x82, 0x00, key_final}}},
        {"ctrl a", unicode('a', TERMKEY_KEYMOD_CTRL), {{0x01, 0x1E, key_final}}},
        {"alt x: Escape then x",
         unicode('x', TERMKEY_KEYMOD_ALT),
         {keys::escape, {'x', 0x2D, key_final}}},
        {"up", keysym(TERMKEY_SYM_UP), {keys::up}},
        {"left", keysym(TERMKEY_SYM_LEFT), {keys::left}},
        {"escape", keysym(TERMKEY_SYM_ESCAPE), {keys::escape}},
        {"enter", keysym(TERMKEY_SYM_ENTER), {keys::enter}},
        {"tab", keysym(TERMKEY_SYM_TAB), {keys::tab}},
        {"shift tab", keysym(TERMKEY_SYM_TAB, TERMKEY_KEYMOD_SHIFT), {{0x00, 0x0F, extended}}},
        {"backspace", keysym(TERMKEY_SYM_BACKSPACE), {keys::backspace}},
        {"DEL byte", keysym(TERMKEY_SYM_DEL), {keys::backspace}},
        {"space", keysym(TERMKEY_SYM_SPACE), {keys::space}},
        {"delete", keysym(TERMKEY_SYM_DELETE), {{0xE0, 0x53, extended}}},
        {"F1", function(1), {{0x00, 0x3B, extended}}},
        {"F10", function(10), {{0x00, 0x44, extended}}},
        {"F12", function(12), {{0x00, 0x86, extended}}},
        {"F13", function(13), {}},
        {"mouse", mouse, {}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(keys_for_termkey(c.key), c.expected) << c.name;
    }
}

}  // namespace
}  // namespace host
