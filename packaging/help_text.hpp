// A program's --help read back into parts, so that the manual page and the shell completion are
// made from the words the program itself prints and cannot drift from them.
//
// The layout read is the one usage_text() prints: blocks separated by blank lines.
//   Usage: PROGRAM [OPTION]...      then the summary, up to the first blank line
//   a paragraph                     unindented lines
//     --name VALUE   text           an option table: entries indented by two, the text after
//     --name VALUE                  two or more spaces or on the lines below, indented deeper;
//                    text           "-h, --help" names two spellings; a VALUE of a|b|c lists
//                                   its choices
//   Examples:                       a titled block of indented lines: the examples, or, when
//     command                       they start with '-', options grouped under a heading
//   Exit status: text               the exit status paragraph
//   Environment:                    titled tables of the variables read and the files used:
//     NAME   text                   entries indented by two, as in an option table
//   Files:
//     PATH   text
#pragma once

#include <string>
#include <vector>

namespace packaging {

// One entry of a table: terms ("--display", or "Right / Left" in a keys table) and its text.
struct Entry {
    std::vector<std::string> names;    // "-h", "--help"
    std::string value;                 // "auto|window|terminal|none", "FILE.gif"; empty for a flag
    std::vector<std::string> choices;  // the value's words when it lists them with '|'
    std::string text;                  // the description, its lines joined by single spaces
};

struct HelpText {
    std::string program;             // from the usage line
    std::string usage_arguments;     // "[OPTION]..."
    std::string summary;             // the lines after the usage line, joined
    std::vector<std::string> intro;  // paragraphs before the options
    std::vector<Entry> options;
    std::vector<std::string> notes;     // paragraphs after the options
    std::vector<std::string> examples;  // the lines of the "Examples:" block, unindented
    std::string exit_status;            // the text after "Exit status:"
    std::vector<Entry> environment;     // the "Environment:" table: variables and their use
    std::vector<Entry> files;           // the "Files:" table: paths and what they hold
};

// Returns false, with *error naming the line at fault, when the text is not in the layout above.
bool parse_help(const std::string& text, HelpText* help, std::string* error);

// A table in the layout of the option table, with or without leading dashes on its terms:
// entries indented by two, text after two or more spaces or on deeper-indented lines below.
bool parse_table(const std::vector<std::string>& lines, std::vector<Entry>* entries,
                 std::string* error);

// The key-script words an option's text lists: in "each one printable character, or esc, space,
// ..., or +N to let N frames pass", the items of the comma list that are one lower-case word.
std::vector<std::string> listed_words(const std::string& text);

// The option whose value is the given placeholder ("SCRIPT"), or nullptr.
const Entry* option_with_value(const HelpText& help, const std::string& value);

}  // namespace packaging
