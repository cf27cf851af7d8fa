// An outside value (a word from the command line, a path, a settings line, an environment
// variable) as a message repeats it. Control characters (C0, DEL, C1), bytes that are not
// UTF-8, the Unicode line separators and bidirectional overrides, and backslash are shown as
// \xNN, byte by byte, so a newline or carriage return never splits the one line, an escape
// sequence never moves the cursor or changes the terminal, and the text never reads as
// something else. Printable UTF-8 is kept, so a folder named "Bilder/Über" reads as itself.
// A value longer than `most_shown_bytes` is cut in the middle: an error line quotes a bounded
// part of a 20 MB value, never all of it.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace host {

inline constexpr std::size_t most_shown_bytes = 120;

std::string shown(std::string_view value);

}  // namespace host
