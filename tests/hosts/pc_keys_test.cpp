// The table of PC key codes: its shape, and the records made from it.
#include "host/pc_keys.hpp"

#include <gtest/gtest.h>

#include <map>
#include <string>

#include "host/key_record.hpp"
#include "key_record_printer.hpp"

namespace host {
namespace {

constexpr std::uint8_t extended = key_final | key_extended;

// Every combination the table lists, with a name for failures.
std::vector<std::pair<std::string, PcCode>> all_codes() {
    std::vector<std::pair<std::string, PcCode>> out;
    const auto add = [&](const std::string& key, const PcKeyCodes& codes) {
        const std::pair<const char*, Held> helds[] = {
            {"", Held::none}, {"Shift+", Held::shift}, {"Ctrl+", Held::ctrl}, {"Alt+", Held::alt}};
        for (const auto& [prefix, held] : helds) {
            if (codes.with(held) != 0) {
                out.emplace_back(prefix + key, codes.with(held));
            }
        }
    };
    for (std::size_t i = 0; i < pc_named_keys.size(); ++i) {
        add("named key " + std::to_string(i), pc_named_keys[i]);
    }
    for (const PcKeyCodes& codes : pc_typing_keys) {
        add(std::string(1, static_cast<char>(pc_char(codes.plain))), codes);
    }
    return out;
}

// On a PC each code stands for one key: two keys sharing a code would be a
// slip in the table. (Keys that ignore Shift, or Space with anything, repeat
// their own code.)
TEST(PcKeys, EachCodeBelongsToOneKey) {
    std::map<PcCode, std::string> owner;
    for (const auto& [name, code] : all_codes()) {
        const std::string key =
            name.substr(name.find('+') == std::string::npos ? 0 : name.find('+') + 1);
        const auto [it, fresh] = owner.emplace(code, key);
        EXPECT_TRUE(fresh || it->second == key)
            << name << " and " << it->second << " share code " << std::hex << code;
    }
}

// A typing key's code keeps its scan code with Shift and Ctrl, and Alt drops
// the character; the scan codes run along the rows of the keyboard.
TEST(PcKeys, TypingKeysFollowTheKeyboardRows) {
    for (const PcKeyCodes& key : pc_typing_keys) {
        const char c = static_cast<char>(pc_char(key.plain));
        EXPECT_EQ(int(pc_scan(key.shift)), int(pc_scan(key.plain))) << c;
        if (key.ctrl) {
            EXPECT_EQ(int(pc_scan(key.ctrl)), int(pc_scan(key.plain))) << c;
            EXPECT_LT(int(pc_char(key.ctrl)), 0x20) << c;
        }
        EXPECT_EQ(int(pc_char(key.alt)), 0) << c;
        EXPECT_EQ(pc_code_for_char(c), key.plain) << c;
        EXPECT_EQ(pc_code_for_char(static_cast<char>(pc_char(key.shift))), key.shift) << c;
    }
    // Every printable character has a key that types it.
    for (char c = 0x20; c < 0x7F; ++c) {
        EXPECT_NE(pc_code_for_char(c), 0) << c;
    }
    EXPECT_EQ(pc_code_for_char('\t'), 0);
}

TEST(PcKeys, Records) {
    struct Case {
        const char* name;
        PcKey key;
        Held held;
        std::optional<KeyRecord> expected;
    };
    const Case cases[] = {
        {"F1", PcKey::f1, Held::none, KeyRecord{0x00, 0x3B, extended}},
        {"Shift+F10", PcKey::f10, Held::shift, KeyRecord{0x00, 0x5D, extended}},
        {"Alt+F12", PcKey::f12, Held::alt, KeyRecord{0x00, 0x8C, extended}},
        {"back-tab", PcKey::tab, Held::shift, KeyRecord{0x00, 0x0F, extended}},
        {"grey Ctrl+Left", PcKey::left, Held::ctrl, KeyRecord{0xE0, 0x73, extended}},
        {"grey Alt+Up: character 00h", PcKey::up, Held::alt, KeyRecord{0x00, 0x98, extended}},
        {"keypad Ctrl+Home", PcKey::kp_home, Held::ctrl, KeyRecord{0x00, 0x77, extended}},
        {"keypad Shift+8 types 8", PcKey::kp_up, Held::shift, KeyRecord{'8', 0x48, key_final}},
        {"keypad Alt+4 composes a code", PcKey::kp_left, Held::alt, std::nullopt},
        {"keypad Enter", PcKey::kp_enter, Held::none, KeyRecord{0x0D, 0xE0, extended}},
        {"Alt+Space is a space", PcKey::space, Held::alt, keys::space},
        {"Ctrl+Backspace", PcKey::backspace, Held::ctrl, KeyRecord{0x7F, 0x0E, key_final}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(key_record(c.key, c.held), c.expected) << c.name;
    }
    EXPECT_EQ(pc_function_key(11), PcKey::f11);
    EXPECT_EQ(key_record(pc_code_for_char('1', Held::alt)), (KeyRecord{0x00, 0x78, extended}));
    EXPECT_EQ(key_record(pc_code_for_char('x', Held::alt)), (KeyRecord{0x00, 0x2D, extended}));
    EXPECT_EQ(pc_code_for_char('1', Held::ctrl), 0);
}

}  // namespace
}  // namespace host
