// libtermkey keys to PC key records, modifiers included.
#include "host/terminal/terminal_keys.hpp"

#include <gtest/gtest.h>

#include "key_record_printer.hpp"

namespace host {
namespace {

// Builds libtermkey keys by hand and compares the records keys_for_termkey() makes of them. Each
// of the three builders sets the type tag together with the member of the code union that the tag
// selects, so the two cannot disagree. One table then pairs keys with expected record lists, in
// which an empty list means that the program gets nothing.
constexpr std::uint8_t extended = key_final | key_extended;

TermKeyKey unicode(long codepoint, int modifiers = 0) {
    // Zeroing leaves the key's utf8 text empty, so the expected character has to come from the
    // codepoint.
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

TermKeyKey function(int number, int modifiers = 0) {
    TermKeyKey key{};
    key.type = TERMKEY_TYPE_FUNCTION;
    key.code.number = number;
    key.modifiers = modifiers;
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
    // A record holds character, scan code and flags. Ctrl keeps the low five bits of the
    // character, so backslash, 5Ch, becomes 1Ch with its scan code 2Bh unchanged. F1 to F10 run
    // from 3Bh to 44h, but F12 is 86h and not 46h, so the code cannot be computed as one run.
    // Characters beyond ASCII carry their code page 437 byte and scan code 0, as é does with 82h.
    const Case cases[] = {
        {"x", unicode('x'), {{'x', 0x2D, key_final}}},
        {"X", unicode('X'), {{'X', 0x2D, key_final}}},
        {"e acute", unicode(0xE9), {{0x82, 0x00, key_final}}},
        {"ctrl a", unicode('a', TERMKEY_KEYMOD_CTRL), {{0x01, 0x1E, key_final}}},
        {"ctrl backslash", unicode('\\', TERMKEY_KEYMOD_CTRL), {{0x1C, 0x2B, key_final}}},
        {"ctrl 1: no key on a PC", unicode('1', TERMKEY_KEYMOD_CTRL), {}},
        // Alt+key is the PC's Alt code (character 00h, the key's scan code),
        // never an Escape, which would end the demos.
        {"alt x", unicode('x', TERMKEY_KEYMOD_ALT), {{0x00, 0x2D, extended}}},
        {"alt p", unicode('p', TERMKEY_KEYMOD_ALT), {{0x00, 0x19, extended}}},
        {"alt shift P", unicode('P', TERMKEY_KEYMOD_ALT), {{0x00, 0x19, extended}}},
        {"alt 1: top row codes", unicode('1', TERMKEY_KEYMOD_ALT), {{0x00, 0x78, extended}}},
        {"alt ctrl x: Alt wins",
         unicode('x', TERMKEY_KEYMOD_ALT | TERMKEY_KEYMOD_CTRL),
         {{0x00, 0x2D, extended}}},
        {"alt e acute: the character",
         unicode(0xE9, TERMKEY_KEYMOD_ALT),
         {{0x82, 0x00, key_final}}},
        {"alt enter", keysym(TERMKEY_SYM_ENTER, TERMKEY_KEYMOD_ALT), {{0x00, 0x1C, extended}}},
        {"alt escape", keysym(TERMKEY_SYM_ESCAPE, TERMKEY_KEYMOD_ALT), {{0x00, 0x01, extended}}},
        {"alt space", keysym(TERMKEY_SYM_SPACE, TERMKEY_KEYMOD_ALT), {keys::space}},
        {"alt up", keysym(TERMKEY_SYM_UP, TERMKEY_KEYMOD_ALT), {{0x00, 0x98, extended}}},
        {"ctrl right", keysym(TERMKEY_SYM_RIGHT, TERMKEY_KEYMOD_CTRL), {{0xE0, 0x74, extended}}},
        {"alt F1", function(1, TERMKEY_KEYMOD_ALT), {{0x00, 0x68, extended}}},
        {"shift F12", function(12, TERMKEY_KEYMOD_SHIFT), {{0x00, 0x88, extended}}},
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
        // The whole list is compared, so a surplus record, such as an Escape ahead of an Alt key,
        // fails as well as a wrong one.
        EXPECT_EQ(keys_for_termkey(c.key), c.expected) << c.name;
    }
}

}  // namespace
}  // namespace host
