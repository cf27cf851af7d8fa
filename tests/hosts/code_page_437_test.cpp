// Tests of code page 437 to and from Unicode.
#include "host/code_page_437.hpp"

#include <gtest/gtest.h>

#include "key_record_printer.hpp"

namespace host {
namespace {

// The round trip also proves that no two bytes share a character. The counter is an int because an
// eight-bit one would wrap from 255 to 0 and never end the loop.
TEST(CodePage437, EveryByteRoundTripsThroughUnicode) {
    for (int byte = 0; byte < 256; ++byte) {
        const char32_t c = unicode_from_cp437(static_cast<std::uint8_t>(byte));
        EXPECT_EQ(cp437_from_unicode(c), byte) << "byte " << byte;
    }
}

TEST(CodePage437, KnownCharacters) {
    struct Case {
        std::uint8_t byte;
        char32_t unicode;
    };
    for (const Case& c : {Case{0x41, U'A'}, Case{0x82, U'é'}, Case{0x9C, U'£'}, Case{0xC4, U'─'},
                          Case{0xDB, U'█'}, Case{0xE1, U'ß'}, Case{0xFF, U'\u00A0'}}) {
        EXPECT_EQ(unicode_from_cp437(c.byte), c.unicode) << int{c.byte};
    }
    // No byte stands for the euro sign, so the lookup gives an empty result; the '?' appears only
    // in the key made for it below.
    EXPECT_EQ(cp437_from_unicode(U'€'), std::nullopt);
}

TEST(CodePage437, TypedCharacters) {
    struct Case {
        char32_t typed;
        KeyRecord key;
    };
    // Shift changes the character but not the scan code, 1Eh for both a and A; é carries its code
    // page byte, 82h, with scan code 0.
    for (const Case& c : {
             Case{U'a', {'a', 0x1E, key_final}}, Case{U'A', {'A', 0x1E, key_final}},
             Case{U' ', keys::space}, Case{U'é', {0x82, 0x00, key_final}},
             Case{U'€', {'?', 0x00, key_final}},  // not in the code page: still a key press
         }) {
        EXPECT_EQ(key_for_typed(c.typed), c.key) << static_cast<std::uint32_t>(c.typed);
    }
}

}  // namespace
}  // namespace host
