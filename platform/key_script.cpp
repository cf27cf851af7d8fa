// Key scripts read from --keys: words to key records and pauses.
#include "platform/key_script.hpp"

#include <array>
#include <charconv>
#include <sstream>
#include <string_view>
#include <utility>

#include "platform/shown.hpp"

namespace platform {

namespace {

// The words for keys that type no character; their codes are the PC's.
constexpr std::array<std::pair<std::string_view, host::PcKey>, 13> named_keys = {{
    {"esc", host::PcKey::escape},
    {"space", host::PcKey::space},
    {"enter", host::PcKey::enter},
    {"tab", host::PcKey::tab},
    {"backspace", host::PcKey::backspace},
    {"up", host::PcKey::up},
    {"down", host::PcKey::down},
    {"left", host::PcKey::left},
    {"right", host::PcKey::right},
    {"kp-up", host::PcKey::kp_up},
    {"kp-down", host::PcKey::kp_down},
    {"kp-left", host::PcKey::kp_left},
    {"kp-right", host::PcKey::kp_right},
}};

}  // namespace

std::string key_names() {
    std::string out;
    for (const auto& [name, key] : named_keys) {
        out += (out.empty() ? "" : ", ") + std::string(name);
    }
    return out;
}

bool parse_key_script(const std::string& text, KeyScript* script, std::string* error) {
    script->steps.clear();
    std::istringstream in(text);
    std::string word;
    while (in >> word) {
        if (word.size() == 1 && word[0] > 0x20 && word[0] < 0x7F) {
            script->steps.emplace_back(host::key_for_char(word[0]));
            continue;
        }
        if (word.size() > 1 && word[0] == '+') {
            std::uint64_t n = 0;
            const char* first = word.data() + 1;
            const char* last = word.data() + word.size();
            const auto [end, ec] = std::from_chars(first, last, n);
            if (ec != std::errc{} || end != last) {
                *error = "bad pause '" + shown(word) +
                         "' in key script: write +N with N a whole number of frames";
                return false;
            }
            script->steps.emplace_back(Pause{n});
            continue;
        }
        bool found = false;
        for (const auto& [name, key] : named_keys) {
            if (word == name) {
                script->steps.emplace_back(host::key_record(host::pc_code(key)));
                found = true;
                break;
            }
        }
        if (!found) {
            *error = "unknown key '" + shown(word) +
                     "' in key script: use one printable character, " + key_names() + " or +N";
            return false;
        }
    }
    return true;
}

}  // namespace platform
