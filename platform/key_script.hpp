// Key scripts: words separated by spaces (or lines, in a file). A word is a key (one printable
// character, or esc, space, enter, tab, backspace, up, down, left, right, kp-up ..., f1 to f12,
// home, end, ...), a key with one held key before it (ctrl-x, alt-f4, shift-tab), or a pause +N:
// N vertical retraces pass before the next words are typed. Key names are read in any case; a
// one-character word is that character, so "M" and "m" differ. "@FILE" as the whole script
// reads the script from FILE, where '#' starts a comment that runs to the end of its line.
#pragma once

#include <cstdint>
#include <functional>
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

// On a bad word, returns false and sets *error to a line naming it (and the nearest word a
// script takes, when one is near). "@FILE" reads the script from FILE (read_key_file).
bool parse_key_script(const std::string& text, KeyScript* script, std::string* error);
// "@FILE": a script read from a file rather than written out.
bool is_key_file(const std::string& text);
// The script in FILE, read once and bounded (input_file.hpp): a pipe, a FIFO or /dev/stdin
// as well as a file. `waiting` is called when a FIFO or pipe has given nothing for a second.
bool read_key_file(const std::string& path, const std::function<void()>& waiting, KeyScript* script,
                   std::string* error);
// A file's text as a script: '#' starts a comment, errors name `path` and the line.
bool parse_key_file_text(const std::string& text, const std::string& path, KeyScript* script,
                         std::string* error);

// The word of `known` nearest to `word` (case aside) when it is near enough to be a slip of
// the keyboard: at most one edit for words of up to four letters, two for longer ones.
// Empty when none is, and for a word longer than most_word_bytes (input_file.hpp).
std::string nearest_word(const std::string& word, const std::vector<std::string>& known);

}  // namespace platform
