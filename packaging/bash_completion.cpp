// Writing a bash completion script from a program's --help.
#include "packaging/bash_completion.hpp"

#include <cctype>
#include <sstream>
#include <vector>

namespace packaging {

namespace {

// Turns the options parsed from --help into the text of a bash script. bash_completion() first
// gathers the long names and a case arm for each option that takes a value, with
// value_completion() supplying the arm's commands. It then writes the key-word function, if an
// option takes SCRIPT, and the main function around the arms. Both function names are built from
// the same identifier, so a definition and its calls must change together.
std::string joined(const std::vector<std::string>& words, const std::string& between) {
    std::string out;
    for (const auto& w : words) {
        out += (out.empty() ? "" : between) + w;
    }
    return out;
}

// A shell function name from a program name: letters, digits and '_' only.
std::string identifier(const std::string& program) {
    std::string out;
    for (const char c : program) {
        out += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
    }
    return out;
}

// The commands that complete an option's value; none when the value is free text (a number).
std::vector<std::string> value_completion(const Entry& option, const std::string& fn) {
    const std::string& value = option.value;
    const std::string to_reply = "mapfile -t COMPREPLY < <(";
    if (!option.choices.empty()) {
        return {to_reply + "compgen -W \"" + joined(option.choices, " ") + "\" -- \"$cur\")"};
    }
    // The helper named here takes no arguments: it reads cur from the calling function, whose
    // locals bash lets it see.
    if (value == "SCRIPT") {
        return {"_" + fn + "_key_words"};
    }
    if (value == "DIR") {
        return {"compopt -o filenames 2>/dev/null", to_reply + "compgen -d -- \"$cur\")"};
    }
    if (value.rfind("FILE", 0) == 0) {
        // FILE.gif: names ending .gif; FILE.mp4|.webm: any of those (an extglob pattern, which
        // bash-completion turns on).
        const auto dot = value.find('.');
        std::string filter;
        // FILE.gif gives -X '!*.gif' and FILE.mp4|.webm gives -X '!*@(.mp4|.webm)'; the ! drops
        // the names that do not match. Plain FILE has no dot and so no filter.
        if (dot != std::string::npos) {
            const std::string endings = value.substr(dot);
            filter = endings.find('|') == std::string::npos ? " -X '!*" + endings + "'"
                                                            : " -X '!*@(" + endings + ")'";
        }
        // The second compgen brings back directories, which the filter would drop, so a path can
        // be completed through them.
        return {"compopt -o filenames 2>/dev/null",
                to_reply + "compgen -f" + filter + " -- \"$cur\"; compgen -d -- \"$cur\")"};
    }
    // The arm then holds just its return, so option names are not offered where a value is due.
    return {};
}

}  // namespace

std::string bash_completion(const HelpText& help) {
    const std::string fn = identifier(help.program);
    std::vector<std::string> long_names;
    std::ostringstream arms;
    for (const auto& option : help.options) {
        for (const auto& name : option.names) {
            if (name.rfind("--", 0) == 0) {
                long_names.push_back(name);
            }
        }
        // Without an arm, the script falls through to offering the long names after this option.
        if (option.value.empty()) {
            continue;
        }
        arms << "        " << joined(option.names, "|") << ")\n";
        for (const auto& command : value_completion(option, fn)) {
            arms << "            " << command << "\n";
        }
        arms << "            return\n"
             << "            ;;\n";
    }

    std::ostringstream out;
    out << "# bash completion for " << help.program << ", made at build time from `" << help.program
        << " --help`.\n"
        << "# shellcheck shell=bash\n\n";
    // For "up do after an opening quote, head becomes "up " and typed becomes "do"; -P puts head
    // back before each match, since a completion replaces the whole word.
    if (const Entry* script = option_with_value(help, "SCRIPT")) {
        out << "# The last word of a key script typed so far (after an opening quote, if any).\n"
            << "_" << fn << "_key_words() {\n"
            << "    local typed=${cur#[\\\"\\']} head=\"\"\n"
            << "    if [[ $typed == *\" \"* ]]; then\n"
            << "        head=\"${typed% *} \"\n"
            << "        typed=${typed##* }\n"
            << "    fi\n"
            << "    mapfile -t COMPREPLY < <(compgen -P \"$head\" -W \""
            << joined(listed_words(script->text), " ") << "\" -- \"$typed\")\n"
            << "}\n\n";
    }
    // For --opt=va the words are --opt, = and va: prev is "=", so the option is taken from two
    // words back. Right after the "=", prev is already the option and cur is emptied to match
    // every value.
    out << "_" << fn << "() {\n"
        << "    local cur=${COMP_WORDS[COMP_CWORD]} prev=\"\"\n"
        << "    ((COMP_CWORD > 0)) && prev=${COMP_WORDS[COMP_CWORD - 1]}\n"
        << "    # bash splits --option=value at '=' (COMP_WORDBREAKS).\n"
        << "    if [[ $cur == \"=\" ]]; then\n"
        << "        cur=\"\"\n"
        << "    elif [[ $prev == \"=\" ]] && ((COMP_CWORD > 1)); then\n"
        << "        prev=${COMP_WORDS[COMP_CWORD - 2]}\n"
        << "    fi\n"
        << "    COMPREPLY=()\n"
        << "    case $prev in\n"
        << arms.str() << "    esac\n"
        << "    mapfile -t COMPREPLY < <(compgen -W \"" << joined(long_names, " ")
        << "\" -- \"$cur\")\n"
        << "}\n"
        << "complete -F _" << fn << " " << help.program << "\n";
    return out.str();
}

}  // namespace packaging
