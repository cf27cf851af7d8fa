// A section 6 manual page in roff (man macros), made from a program's --help and a short text
// of what --help does not say: what the program is, its keys, where to look next.
#pragma once

#include <string>
#include <vector>

#include "packaging/help_text.hpp"

namespace packaging {

// A block of the extra text: a paragraph, or a table of entries (keys and what they do).
struct ManBlock {
    std::string paragraph;
    std::vector<Entry> table;
};

struct ManSection {
    std::string title;  // "DESCRIPTION", "KEYS", "SEE ALSO"
    std::vector<ManBlock> blocks;
};

// The extra text: '#' lines are comments, "= TITLE" starts a section, blank lines separate its
// blocks, and a block whose first line is indented by two is a table in the --help layout.
bool parse_man_extras(const std::string& text, std::vector<ManSection>* sections,
                      std::string* error);

// The page: NAME, SYNOPSIS, DESCRIPTION (the extra text's, then the help's own paragraphs),
// OPTIONS, the extra sections, EXIT STATUS, ENVIRONMENT, FILES, EXAMPLES, and SEE ALSO last.
std::string man_page(const HelpText& help, const std::vector<ManSection>& extras,
                     const std::string& version, const std::string& date);

// Text made safe for roff: backslashes, quotes, a leading '.' or '\'', and the dashes of
// options ("--display", "-h") written as the minus signs that can be copied into a shell.
std::string roff_escape(const std::string& text);

}  // namespace packaging
