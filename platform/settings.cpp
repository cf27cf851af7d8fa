// Reading the settings file into command-line words, each line checked as the command line
// checks the same option.
#include "platform/settings.hpp"

#include <algorithm>
#include <cstdlib>
#include <iterator>

#include "platform/input_file.hpp"
#include "platform/key_script.hpp"
#include "platform/options.hpp"
#include "platform/shown.hpp"

namespace platform {

namespace {

// Turns the settings file into the words a user would type on the command line. read_settings
// walks the file, tracks which section it is in and hands each remaining line to line_words, which
// looks the name up in the option table and lets parse_options judge a value. Lines in another
// program's section are checked as well, but their words are discarded. Between these helpers an
// empty string means success and any other text is the reason for failure; the first failure ends
// the reading.
std::string trim(const std::string& s) {
    const auto first = s.find_first_not_of(" \t\r");
    if (first == std::string::npos) {
        return "";
    }
    return s.substr(first, s.find_last_not_of(" \t\r") - first + 1);
}

// The options a settings file may set: all but --help and --version, which end a run at once.
bool is_setting(const OptionRow& row) {
    return row.group != OptionGroup::about;
}

std::vector<std::string> setting_names() {
    std::vector<std::string> names;
    for (const OptionRow& row : option_table()) {
        if (is_setting(row)) {
            names.emplace_back(row.name.substr(2));
        }
    }
    return names;
}

// One "name = value" line as command-line words, or the reason it is not one.
std::string line_words(const std::string& line, std::vector<std::string>* words) {
    const auto eq = line.find('=');
    const std::string name = trim(line.substr(0, eq));
    const bool has_value = eq != std::string::npos;
    const std::string value = has_value ? trim(line.substr(eq + 1)) : "";
    if (name.size() > most_word_bytes) {
        return "a setting name of " + std::to_string(name.size()) + " bytes ('" + shown(name) +
               "'): no setting is that long (write one 'name = value' a line)";
    }
    const OptionRow* row = find_option("--" + name);
    if (row != nullptr && !is_setting(*row)) {
        return "'" + shown(name) + "' is no setting: --" + name +
               " answers on the command line and ends the run at once";
    }
    if (row == nullptr) {
        const std::string near = nearest_word(name, setting_names());
        return "unknown setting '" + shown(name) + "'" +
               (near.empty() ? ": use an option's name without its dashes (scale = 2)"
                             : ": did you mean '" + near + "'?");
    }
    if (row->kind == ValueKind::none) {
        if (!has_value || value == "yes" || value == "true" || value == "on") {
            words->push_back("--" + name);
        } else if (value == "no" || value == "false" || value == "off") {
            if (row->unset != nullptr) {
                words->push_back("--no-" + name);  // off again, after a section that set it
            }
        } else {
            return name + " is on or off: write '" + name + "', '" + name + " = yes' or '" + name +
                   " = no'";
        }
        return "";
    }
    if (!has_value) {
        return name + " needs a value: write '" + name + " = " + value_words(*row) + "'";
    }
    words->push_back("--" + name);
    words->push_back(value);
    // The command line's own check of this one option.
    const ParseResult checked = parse_options(*words);
    return checked.error;
}

// Why a section's name is wrong, or empty. Any name may be another program's (one built from
// a folder of its own shares the file), but one a slip away from a program's name, or from
// "all", is taken for a slip: its lines would be skipped without a word.
std::string section_fault(const std::string& section, const std::string& program) {
    const std::string named = "[" + shown(section) + "]";
    std::string plain = section;  // a backslash is shown escaped, yet harmless
    std::replace(plain.begin(), plain.end(), '\\', '/');
    if (plain.size() <= host::most_shown_bytes && shown(plain) != plain) {
        return named +
               " is no program's name (it holds control characters or bytes that are "
               "not UTF-8): write [" +
               program + "] or [all]";
    }
    std::vector<std::string> known(std::begin(program_names), std::end(program_names));
    known.emplace_back("all");
    if (std::find(known.begin(), known.end(), program) == known.end()) {
        known.push_back(program);
    }
    if (std::find(known.begin(), known.end(), section) != known.end()) {
        return "";
    }
    if (const std::string near = nearest_word(section, known); !near.empty()) {
        return "unknown section " + named + ": did you mean [" + near + "]?";
    }
    return "";
}

}  // namespace

std::string settings_path() {
    const char* config = std::getenv("XDG_CONFIG_HOME");
    if (config != nullptr && config[0] == '/') {
        return std::string(config) + "/warpfield-tilepan/settings";
    }
    const char* home = std::getenv("HOME");
    if (home != nullptr && home[0] != '\0') {
        return std::string(home) + "/.config/warpfield-tilepan/settings";
    }
    return "";
}

bool read_settings(const std::string& path, const std::string& program,
                   std::vector<std::string>* args, std::string* error,
                   const std::function<void()>& waiting) {
    std::string text;
    switch (read_input({path, "settings file", "make it a readable file, or remove it", waiting},
                       &text, error)) {
        case InputRead::missing:
            return true;  // no settings
        case InputRead::failed:
            return false;
        case InputRead::read:
            break;
    }
    return settings_words(text, path, program, args, error);
}

bool settings_words(const std::string& text, const std::string& path, const std::string& program,
                    std::vector<std::string>* args, std::string* error) {
    bool ours = true;  // lines before any section are for every program
    std::size_t start = 0;
    for (int number = 1; start < text.size(); ++number) {
        const std::size_t newline = std::min(text.find('\n', start), text.size());
        const std::string t = trim(text.substr(start, newline - start));
        start = newline + 1;
        const std::string where = shown(path) + " line " + std::to_string(number) + ": ";
        if (t.empty() || t[0] == '#') {
            continue;
        }
        if (t[0] == '[') {
            if (t.back() != ']' || t.size() < 3) {
                *error = where + "'" + shown(t) + "' is no section: write [" + program +
                         "] for this program's lines, [all] for every program's";
                return false;
            }
            const std::string section = trim(t.substr(1, t.size() - 2));
            if (const std::string why = section_fault(section, program); !why.empty()) {
                *error = where + why;
                return false;
            }
            ours = section == "all" || section == program;
            continue;
        }
        std::vector<std::string> words;
        if (const std::string why = line_words(t, &words); !why.empty()) {
            *error = where + why;
            return false;
        }
        if (ours) {
            args->insert(args->end(), words.begin(), words.end());
        }
    }
    return true;
}

}  // namespace platform
