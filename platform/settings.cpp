// Reading the settings file into command-line words, each line checked as the command line
// checks the same option.
#include "platform/settings.hpp"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>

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
    // Without a '=' eq is npos, so the name is the whole line. Only the first '=' splits: "a =
    // b=c" has the value "b=c".
    const auto eq = line.find('=');
    const std::string name = trim(line.substr(0, eq));
    const bool has_value = eq != std::string::npos;
    const std::string value = has_value ? trim(line.substr(eq + 1)) : "";
    const OptionRow* row = find_option("--" + name);
    // An option that ends a run is in the table, yet it is refused here with the same message as a
    // name that is not.
    if (row == nullptr || !is_setting(*row)) {
        const std::string near = nearest_word(name, setting_names());
        return "unknown setting '" + shown(name) + "'" +
               (near.empty() ? ": use an option's name without its dashes (scale = 2)"
                             : ": did you mean '" + near + "'?");
    }
    if (row->kind == ValueKind::none) {
        if (!has_value || value == "yes" || value == "true" || value == "on") {
            words->push_back("--" + name);
        } else if (value == "no" || value == "false" || value == "off") {
            // A flag without an unset form accepts "no" and adds no words.
            if (row->unset != nullptr) {
                words->push_back("--no-" + name);  // off again, after a section that set it
            }
        } else {
            return name + " is on or off: write '" + name + "', '" + name + " = yes' or '" + name +
                   " = no'";
        }
        return "";
    }
    // "scale" alone stops here; "scale =" has a value, an empty one, and goes on to parse_options.
    if (!has_value) {
        return name + " needs a value: write '" + name + " = " + value_words(*row) + "'";
    }
    words->push_back("--" + name);
    words->push_back(value);
    // The command line's own check of this one option.
    const ParseResult checked = parse_options(*words);
    return checked.error;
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
                   std::vector<std::string>* args, std::string* error) {
    std::ifstream in(path);
    if (!in) {
        // errno still belongs to the failed open, so no other library call may come before this
        // test. ENOTDIR means that a parent in the path is not a directory.
        if (errno == ENOENT || errno == ENOTDIR) {
            return true;  // no settings
        }
        *error = "cannot read the settings file " + shown(path) + " (" + std::strerror(errno) +
                 "): make it readable, or remove it";
        return false;
    }
    std::string line;
    bool ours = true;  // lines before any section are for every program
    for (int number = 1; std::getline(in, line); ++number) {
        const std::string t = trim(line);
        const std::string where = path + " line " + std::to_string(number) + ": ";
        // '#' counts only as the first character: "scale = 2 # big" has the value "2 # big".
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
            // An unfamiliar section name is no error: it only switches ours off until the next
            // section line.
            ours = section == "all" || section == program;
            continue;
        }
        std::vector<std::string> words;
        if (const std::string why = line_words(t, &words); !why.empty()) {
            *error = where + why;
            return false;
        }
        // Words are added as each line passes, so after a false return args may hold those of
        // earlier lines.
        if (ours) {
            args->insert(args->end(), words.begin(), words.end());
        }
    }
    return true;
}

}  // namespace platform
