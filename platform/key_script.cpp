// Key scripts read from --keys: words to key records and pauses.
#include "platform/key_script.hpp"

#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>
#include <optional>
#include <string_view>
#include <utility>

#include "platform/input_file.hpp"
#include "platform/shown.hpp"

namespace platform {

namespace {

using host::PcKey;

// The words for keys that type no character; their codes are the PC's. The first thirteen are
// the ones --help lists by name; the function keys and the grey block follow.
constexpr std::array<std::pair<std::string_view, PcKey>, 31> named_keys = {{
    {"esc", PcKey::escape},
    {"space", PcKey::space},
    {"enter", PcKey::enter},
    {"tab", PcKey::tab},
    {"backspace", PcKey::backspace},
    {"up", PcKey::up},
    {"down", PcKey::down},
    {"left", PcKey::left},
    {"right", PcKey::right},
    {"kp-up", PcKey::kp_up},
    {"kp-down", PcKey::kp_down},
    {"kp-left", PcKey::kp_left},
    {"kp-right", PcKey::kp_right},
    {"f1", PcKey::f1},
    {"f2", PcKey::f2},
    {"f3", PcKey::f3},
    {"f4", PcKey::f4},
    {"f5", PcKey::f5},
    {"f6", PcKey::f6},
    {"f7", PcKey::f7},
    {"f8", PcKey::f8},
    {"f9", PcKey::f9},
    {"f10", PcKey::f10},
    {"f11", PcKey::f11},
    {"f12", PcKey::f12},
    {"insert", PcKey::insert},
    {"delete", PcKey::del},
    {"home", PcKey::home},
    {"end", PcKey::end},
    {"page-up", PcKey::page_up},
    {"page-down", PcKey::page_down},
}};

// Other spellings of the same keys, as other programs write them.
constexpr std::array<std::pair<std::string_view, PcKey>, 4> other_spellings = {{
    {"escape", PcKey::escape},
    {"return", PcKey::enter},
    {"pgup", PcKey::page_up},
    {"pgdn", PcKey::page_down},
}};

constexpr std::array<std::pair<std::string_view, host::Held>, 3> held_prefixes = {{
    {"ctrl-", host::Held::ctrl},
    {"alt-", host::Held::alt},
    {"shift-", host::Held::shift},
}};

std::string lower(std::string s) {
    for (char& c : s) {
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return s;
}

std::optional<PcKey> named_key(const std::string& lower_word) {
    for (const auto& [name, key] : named_keys) {
        if (lower_word == name) {
            return key;
        }
    }
    for (const auto& [name, key] : other_spellings) {
        if (lower_word == name) {
            return key;
        }
    }
    return std::nullopt;
}

// Every word a script takes, for "did you mean".
std::vector<std::string> known_words() {
    std::vector<std::string> words;
    for (const auto& [name, key] : named_keys) {
        words.emplace_back(name);
    }
    for (const auto& [name, key] : other_spellings) {
        words.emplace_back(name);
    }
    return words;
}

// A pause "+N", or one key (with a held key before it). `where` says where the word is in an
// error: " in the key script", " in keys.txt line 3".
bool parse_word(const std::string& word, const std::string& where, KeyScript* script,
                std::string* error) {
    if (word.size() == 1 && word[0] > 0x20 && word[0] < 0x7F) {
        script->steps.emplace_back(host::key_for_char(word[0]));
        return true;
    }
    if (word.size() > 1 && word[0] == '+') {
        std::uint64_t n = 0;
        const char* first = word.data() + 1;
        const char* last = word.data() + word.size();
        const auto [end, ec] = std::from_chars(first, last, n);
        if (ec != std::errc{} || end != last) {
            *error = "bad pause '" + shown(word) + "'" + where +
                     ": write +N with N a whole number of frames";
            return false;
        }
        script->steps.emplace_back(Pause{n});
        return true;
    }
    host::Held held = host::Held::none;
    std::string key_word = word;
    std::string prefix;
    for (const auto& [p, h] : held_prefixes) {
        if (word.size() > p.size() && lower(word.substr(0, p.size())) == p) {
            held = h;
            prefix = p;
            key_word = word.substr(p.size());
            break;
        }
    }
    host::PcCode code = 0;
    bool known = false;
    if (key_word.size() == 1 && key_word[0] > 0x20 && key_word[0] < 0x7F && !prefix.empty()) {
        // A letter with Ctrl or Alt is the same key in either case, as on the keyboard.
        const char c = static_cast<char>(std::tolower(static_cast<unsigned char>(key_word[0])));
        code = host::pc_code_for_char(c, held);
        known = host::pc_code_for_char(c) != 0;
    } else if (const auto key = named_key(lower(key_word))) {
        code = host::pc_code(*key, held);
        known = true;
    }
    if (known && code == 0) {
        *error = "'" + shown(word) + "'" + where +
                 " is no key on a PC (its BIOS gives no code for it): leave it out";
        return false;
    }
    if (!known) {
        std::string near = nearest_word(key_word, known_words());
        *error = "unknown key '" + shown(word) + "'" + where;
        if (!near.empty()) {
            *error += ": did you mean '" + prefix + near + "'?";
        } else {
            *error += ": use one printable character, " + key_names() +
                      ", ctrl-X, alt-X or shift-X for a key X, or +N";
        }
        return false;
    }
    script->steps.emplace_back(host::key_record(code));
    return true;
}

bool is_space(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f' || c == '\n';
}

// The words of one line, or of the whole script. In a file a word that starts with '#' starts a
// comment, which runs to the end of its line.
bool parse_words(std::string_view text, const std::string& where, bool comments, KeyScript* script,
                 std::string* error) {
    std::size_t i = 0;
    while (i < text.size()) {
        while (i < text.size() && is_space(text[i])) {
            ++i;
        }
        std::size_t end = i;
        while (end < text.size() && !is_space(text[end])) {
            ++end;
        }
        if (end == i) {
            break;
        }
        if (comments && text[i] == '#') {
            return true;
        }
        if (end - i > most_word_bytes) {
            // No key or pause is near that long: refused without a search for the word meant.
            *error = "a word of " + std::to_string(end - i) + " bytes" + where + " ('" +
                     shown(text.substr(i, end - i)) + "'): no key is that long (separate the " +
                     "words with spaces)";
            return false;
        }
        if (!parse_word(std::string(text.substr(i, end - i)), where, script, error)) {
            return false;
        }
        i = end;
    }
    return true;
}

}  // namespace

bool parse_key_file_text(const std::string& text, const std::string& path, KeyScript* script,
                         std::string* error) {
    script->steps.clear();
    const std::string name = shown(path);
    std::size_t start = 0;
    for (int number = 1; start < text.size(); ++number) {
        const std::size_t newline = std::min(text.find('\n', start), text.size());
        const std::string where = " in " + name + " line " + std::to_string(number);
        if (!parse_words(std::string_view(text).substr(start, newline - start), where, true, script,
                         error)) {
            return false;
        }
        start = newline + 1;
    }
    return true;
}

bool read_key_file(const std::string& path, const std::function<void()>& waiting, KeyScript* script,
                   std::string* error) {
    std::string text;
    switch (
        read_input({path, "key script", "name a readable file after @: --keys @keys.txt", waiting},
                   &text, error)) {
        case InputRead::missing:
            *error = "cannot read the key script " + shown(path) +
                     ": it does not exist (name a readable file after @: --keys @keys.txt)";
            return false;
        case InputRead::failed:
            return false;
        case InputRead::read:
            break;
    }
    return parse_key_file_text(text, path, script, error);
}

std::string key_names() {
    // Appended piece by piece: GCC 12 warns (-Wstringop-overflow, at the LTO link) of a
    // memcpy "between 9223372036854775809 and 18446744073709551615" bytes in the
    // `const char* + std::string` this was, whose insert it inlines. No such copy can happen:
    // the strings are a few bytes of the table, and that path is reached only past
    // basic_string's max_size check, which throws first. It is GCC's false positive (the
    // same warning on the same operator+ in other projects with GCC 12 alone); appending
    // says the same without that insert, so no warning needs silencing.
    std::string out;
    for (std::size_t i = 0; i < 13; ++i) {
        if (!out.empty()) {
            out += ", ";
        }
        out += named_keys[i].first;
    }
    return out + ", f1 to f12, insert, delete, home, end, page-up, page-down";
}

std::string nearest_word(const std::string& word, const std::vector<std::string>& known) {
    if (word.size() > most_word_bytes) {
        return "";  // no slip of the keyboard makes a word that long
    }
    const std::string w = lower(word);
    std::string best;
    std::size_t best_distance = w.size() <= 4 ? 2 : 3;  // one more than allowed
    for (const std::string& candidate : known) {
        // Levenshtein distance, with a swap of two neighbours counted as one edit. It is at
        // least the difference in length: a word that much longer or shorter is not looked at.
        const std::string& c = candidate;
        if (std::max(w.size(), c.size()) - std::min(w.size(), c.size()) >= best_distance) {
            continue;
        }
        std::vector<std::vector<std::size_t>> d(w.size() + 1,
                                                std::vector<std::size_t>(c.size() + 1));
        for (std::size_t i = 0; i <= w.size(); ++i) {
            d[i][0] = i;
        }
        for (std::size_t j = 0; j <= c.size(); ++j) {
            d[0][j] = j;
        }
        for (std::size_t i = 1; i <= w.size(); ++i) {
            for (std::size_t j = 1; j <= c.size(); ++j) {
                d[i][j] = std::min({d[i - 1][j] + 1, d[i][j - 1] + 1,
                                    d[i - 1][j - 1] + (w[i - 1] == c[j - 1] ? 0 : 1)});
                if (i > 1 && j > 1 && w[i - 1] == c[j - 2] && w[i - 2] == c[j - 1]) {
                    d[i][j] = std::min(d[i][j], d[i - 2][j - 2] + 1);
                }
            }
        }
        if (d[w.size()][c.size()] < best_distance) {
            best_distance = d[w.size()][c.size()];
            best = candidate;
        }
    }
    return best;
}

bool is_key_file(const std::string& text) {
    return text.size() > 1 && text[0] == '@';
}

bool parse_key_script(const std::string& text, KeyScript* script, std::string* error) {
    script->steps.clear();
    if (is_key_file(text)) {
        return read_key_file(text.substr(1), {}, script, error);
    }
    return parse_words(text, " in the key script", false, script, error);
}

}  // namespace platform
