// Code page 437: the character set of the VGA's character generator and of a
// US console. Characters typed in a window or a terminal arrive as Unicode and
// are handed to programs as code page 437 bytes; bytes a program prints that
// are not UTF-8 are shown as the VGA would show them.
#pragma once

#include <cstdint>
#include <optional>

#include "host/key_record.hpp"

namespace host {

// The character a code page 437 byte stands for. Bytes below 0x80 are ASCII
// and come back as themselves (control codes included).
char32_t unicode_from_cp437(std::uint8_t byte);

// The byte for a character, if code page 437 has it.
std::optional<std::uint8_t> cp437_from_unicode(char32_t c);

// The key record for a typed character: printable ASCII as key_for_char gives
// it, other code page 437 characters with scan code 0, and '?' (scan code 0)
// for characters the code page lacks, so that a key press is never lost.
KeyRecord key_for_typed(char32_t c);

}  // namespace host
