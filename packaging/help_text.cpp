// Reading a program's --help back into its parts.
#include "packaging/help_text.hpp"

#include <cctype>
#include <sstream>

namespace packaging {

namespace {

// Turns a help text into a HelpText by cutting it at blank lines and sorting each block by its
// first line. parse_help drives the work: blocks_of cuts, the first block must open with the usage
// line, and table blocks go to parse_table, which passes dashed terms to split_option_term. Block
// order matters, since a plain paragraph lands in intro until an option has been stored and in
// notes afterwards. Failure travels up as false with *error set, and whatever was stored before it
// stays in the output.
std::string trim(const std::string& s) {
    const auto first = s.find_first_not_of(' ');
    // Without this return, a string of spaces would reach substr with npos and throw.
    if (first == std::string::npos) {
        return "";
    }
    return s.substr(first, s.find_last_not_of(' ') - first + 1);
}

std::size_t indent_of(const std::string& line) {
    const auto first = line.find_first_not_of(' ');
    // A line of nothing but spaces counts as indented by its full length.
    return first == std::string::npos ? line.size() : first;
}

bool starts_with(const std::string& s, const std::string& head) {
    // rfind from position 0 can match only at the start, so the rest of the string is not
    // searched.
    return s.rfind(head, 0) == 0;
}

std::string join(const std::vector<std::string>& lines) {
    std::string out;
    for (const auto& line : lines) {
        const std::string t = trim(line);
        if (t.empty()) {
            continue;
        }
        // The space goes before every piece but the first, so the result has none at either end.
        out += out.empty() ? t : " " + t;
    }
    return out;
}

// "-h, --help" or "--display auto|window": the spellings, then the value (one word).
bool split_option_term(const std::string& term, Entry* entry, std::string* error) {
    std::istringstream words(term);
    std::string word;
    bool more_names = true;
    while (words >> word) {
        if (more_names && starts_with(word, "-")) {
            // A trailing comma promises another spelling. In "-h, --help" the word "-h," is stored
            // as "-h" and keeps the names open; "--help" closes them, so a later word is the value
            // even if it starts with a dash.
            more_names = word.back() == ',';
            entry->names.push_back(more_names ? word.substr(0, word.size() - 1) : word);
        } else if (entry->value.empty()) {
            entry->value = word;
        } else {
            *error = "'" + term +
                     "' has more than one word after the option: put two spaces between the "
                     "option's value and its text";
            return false;
        }
    }
    // "a|b|c" lists choices; "FILE.mp4|.webm" is a file with one of those extensions.
    if (entry->value.find('|') != std::string::npos && !starts_with(entry->value, "FILE")) {
        std::size_t start = 0;
        // With "auto|window", start goes 0, 5, 12 and stops past the size of 11. The <= lets a
        // value ending in '|' give a last, empty choice.
        while (start <= entry->value.size()) {
            const auto bar = entry->value.find('|', start);
            const auto end = bar == std::string::npos ? entry->value.size() : bar;
            entry->choices.push_back(entry->value.substr(start, end - start));
            start = end + 1;
        }
    }
    return true;
}

std::vector<std::vector<std::string>> blocks_of(const std::string& text) {
    // Starting with one empty block keeps blocks.back() valid from the first line on.
    std::vector<std::vector<std::string>> blocks(1);
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        // Stripping these first makes a line of spaces, or a bare carriage return, count as blank
        // and separate blocks.
        while (!line.empty() && (line.back() == ' ' || line.back() == '\r')) {
            line.pop_back();
        }
        if (line.empty()) {
            // Several blank lines in a row, or some at the top, must not create empty blocks.
            if (!blocks.back().empty()) {
                blocks.emplace_back();
            }
        } else {
            blocks.back().push_back(line);
        }
    }
    // Dropping the empty last block means each block returned has at least one line, which
    // parse_help relies on when it reads block[0]. Empty text gives no blocks at all.
    if (blocks.back().empty()) {
        blocks.pop_back();
    }
    return blocks;
}

}  // namespace

bool parse_table(const std::vector<std::string>& lines, std::vector<Entry>* entries,
                 std::string* error) {
    std::vector<std::string> text_lines;
    // Only an entry this table began takes the text: the table before it may
    // have filled entries already.
    const std::size_t first_entry = entries->size();
    // An entry's text is complete only when the next entry starts or the table ends, so it is
    // gathered in text_lines and stored then.
    auto finish_entry = [&] {
        if (entries->size() > first_entry) {
            entries->back().text = join(text_lines);
        }
        text_lines.clear();
    };
    for (const auto& line : lines) {
        const std::size_t indent = indent_of(line);
        if (indent == 2) {
            // Must run before the new entry is pushed, while entries->back() is still the entry
            // the gathered text belongs to.
            finish_entry();
            Entry entry;
            const std::string body = line.substr(2);
            // The first double space ends the term: "--name VALUE   text" splits at 12. With no
            // gap, substr takes the whole body as the term and the text comes from the lines
            // below.
            const auto gap = body.find("  ");
            const std::string term = body.substr(0, gap);
            if (gap != std::string::npos) {
                text_lines.push_back(body.substr(gap));
            }
            if (starts_with(term, "-")) {
                if (!split_option_term(term, &entry, error)) {
                    return false;
                }
            } else {
                entry.names.push_back(term);
            }
            // Pushed only after its term has parsed, so a bad option term adds no entry.
            entries->push_back(std::move(entry));
        } else if (indent > 2 && entries->size() > first_entry) {
            text_lines.push_back(line);
        } else {
            *error = "'" + line +
                     "' is not a table line: start an entry with two spaces and its text with "
                     "more";
            return false;
        }
    }
    // The last entry has no following entry to close it.
    finish_entry();
    return true;
}

bool parse_help(const std::string& text, HelpText* help, std::string* error) {
    const auto blocks = blocks_of(text);
    if (blocks.empty() || !starts_with(blocks[0][0], "Usage: ")) {
        *error = "the help does not start with 'Usage: PROGRAM ...'";
        return false;
    }
    {
        // 7 is the length of "Usage: ".
        std::istringstream usage(blocks[0][0].substr(7));
        usage >> help->program;
        // Skipping the spaces makes the arguments start at their first character. A usage line
        // with only a program name leaves usage_arguments as it was.
        std::getline(usage >> std::ws, help->usage_arguments);
        help->summary = join({blocks[0].begin() + 1, blocks[0].end()});
    }
    for (std::size_t b = 1; b < blocks.size(); ++b) {
        const auto& block = blocks[b];
        const std::string& first = block[0];
        // The order of these tests decides the case: "Exit status:" alone on a line with indented
        // text below would also pass as a titled block, so it is tested earlier.
        if (starts_with(first, "  -")) {
            if (!parse_table(block, &help->options, error)) {
                return false;
            }
        } else if (starts_with(first, "Exit status:")) {
            // join has trimmed the first line, so the 12 characters of "Exit status:" are at the
            // front: "Exit status: 0 on success" gives "0 on success".
            help->exit_status = trim(join(block).substr(12));
        } else if (first.back() == ':' && indent_of(first) == 0 && block.size() > 1 &&
                   indent_of(block[1]) > 0) {
            // A titled block: the examples, or a group of options under a heading.
            const std::vector<std::string> body(block.begin() + 1, block.end());
            // Tested before the titles, so dashed entries under any heading join the one options
            // list. The heading itself is not kept.
            if (starts_with(body[0], "  -")) {
                if (!parse_table(body, &help->options, error)) {
                    return false;
                }
            } else if (first == "Environment:" || first == "Files:") {
                if (!parse_table(body, first == "Files:" ? &help->files : &help->environment,
                                 error)) {
                    return false;
                }
            } else if (first == "Examples:") {
                for (const auto& line : body) {
                    help->examples.push_back(trim(line));
                }
            } else {
                // A title not known here keeps its heading and becomes one joined note, even when
                // it comes before the options.
                help->notes.push_back(join(block));
            }
        } else if (indent_of(first) == 0) {
            (help->options.empty() ? help->intro : help->notes).push_back(join(block));
        } else {
            *error =
                "'" + first + "' starts an indented block that is neither options nor examples";
            return false;
        }
    }
    if (help->options.empty()) {
        *error = "the help lists no options";
        return false;
    }
    return true;
}

std::vector<std::string> listed_words(const std::string& text) {
    std::vector<std::string> words;
    std::istringstream items(text);
    std::string item;
    while (std::getline(items, item, ',')) {
        item = trim(item);
        // The last item of a list reads "or esc"; without its "or " it can pass as one word.
        if (starts_with(item, "or ")) {
            item = item.substr(3);
        }
        // The first character must be a letter, and the loop then allows letters, digits and
        // dashes. "esc" passes, while "+N" and "each one printable character" fail.
        bool one_word = !item.empty() && std::islower(static_cast<unsigned char>(item[0]));
        for (const char c : item) {
            one_word = one_word && (std::islower(static_cast<unsigned char>(c)) ||
                                    std::isdigit(static_cast<unsigned char>(c)) || c == '-');
        }
        if (one_word) {
            words.push_back(item);
        }
    }
    return words;
}

// Returns the first match, as a pointer into help.options that holds only while that vector is
// alive and unchanged. An empty value matches the first plain flag.
const Entry* option_with_value(const HelpText& help, const std::string& value) {
    for (const auto& option : help.options) {
        if (option.value == value) {
            return &option;
        }
    }
    return nullptr;
}

}  // namespace packaging
