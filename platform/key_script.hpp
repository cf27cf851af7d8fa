// Key scripts: words separated by spaces. A word is a key (one printable
// character, or esc, space, enter, tab, backspace, up, down, left, right,
// kp-up, kp-down, kp-left, kp-right) or a pause +N: N vertical retraces pass
// before the next words are typed.
#pragma once

#include <cstdint>
#include <string>
#include <variant>
#include <vector>

#include "host/key_record.hpp"

namespace platform {

struct Pause {
    std::uint64_t retraces = 0;
    bool operator==(const Pause&) const = default;
};
using ScriptStep = std::variant<host::KeyRecord, Pause>;

struct KeyScript {
    std::vector<ScriptStep> steps;
};

// The named keys a script may type, as a list: "esc, space, ..., kp-right".
std::string key_names();

// On a bad word, returns false and sets *error to a line naming it.
bool parse_key_script(const std::string& text, KeyScript* script, std::string* error);

}  // namespace platform
