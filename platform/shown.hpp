// A word from the command line as an error line repeats it: control characters, backslash and
// bytes outside ASCII as \xNN, so a newline or carriage return in a value never splits the one
// line, and an escape sequence in it never moves the cursor or changes the terminal.
#pragma once

#include <cstdio>
#include <string>

namespace platform {

inline std::string shown(const std::string& word) {
    std::string out;
    for (const char c : word) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte >= 0x7F || c == '\\') {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\x%02x", byte);
            out += escaped;
        } else {
            out += c;
        }
    }
    return out;
}

}  // namespace platform
