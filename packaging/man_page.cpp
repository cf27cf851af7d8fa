// Writing a program's manual page in roff from its --help and its manual text.
#include "packaging/man_page.hpp"

#include <algorithm>
#include <cctype>
#include <sstream>

namespace packaging {

namespace {

// Takes its own copy to edit. The cast to unsigned char is needed because toupper is undefined for
// a negative char, which a UTF-8 byte can be.
std::string upper(std::string s) {
    for (char& c : s) {
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
    return s;
}

// Every dash a minus sign: for command lines.
std::string roff_command(const std::string& text) {
    // Two passes: roff_escape has already written the dashes of option words as "\-", so the
    // second pass changes only a dash with no backslash before it. "run --fast a-b" is first "run
    // \-\-fast a-b", then "run \-\-fast a\-b". A backslash in the text itself can't confuse the
    // test, since it comes out as "\e".
    std::string out = roff_escape(text);
    std::string all;
    for (std::size_t i = 0; i < out.size(); ++i) {
        if (out[i] == '-' && (i == 0 || out[i - 1] != '\\')) {
            all += "\\-";
        } else {
            all += out[i];
        }
    }
    return all;
}

// The tag line of an option: spellings in bold, values in italics, with the commas and bars
// between them left in roman. Names "-h" and "--help" give "\fB\-h\fR, \fB\-\-help\fR"; the value
// "a|b" gives "\fIa\fR|\fIb\fR". A flag has an empty value and gets no trailing space.
std::string option_term(const Entry& option) {
    std::string term;
    for (const auto& name : option.names) {
        term += (term.empty() ? "\\fB" : ", \\fB") + roff_escape(name) + "\\fR";
    }
    if (!option.value.empty()) {
        std::string value;
        std::istringstream choices(option.value);
        std::string choice;
        while (std::getline(choices, choice, '|')) {
            value += (value.empty() ? "\\fI" : "|\\fI") + roff_escape(choice) + "\\fR";
        }
        term += " " + value;
    }
    return term;
}

void write_table(std::ostringstream& out, const std::vector<Entry>& table) {
    for (const auto& entry : table) {
        // .TP takes the next output line as the hanging tag and what follows as its body, so the
        // term must stay on one line.
        out << ".TP\n";
        // A leading dash on the first name tells an option from a key, variable or path. An entry
        // with no names still writes an empty bold tag, so that its text isn't taken for the tag.
        if (!entry.names.empty() && entry.names[0].rfind("-", 0) == 0) {
            out << option_term(entry) << "\n";
        } else {
            out << "\\fB" << roff_escape(entry.names.empty() ? "" : entry.names[0]) << "\\fR\n";
        }
        out << roff_escape(entry.text) << "\n";
    }
}

void write_blocks(std::ostringstream& out, const std::vector<ManBlock>& blocks) {
    for (const auto& block : blocks) {
        // A block is either a table or a paragraph, and an empty table marks the paragraph.
        if (block.table.empty()) {
            out << ".PP\n" << roff_escape(block.paragraph) << "\n";
        } else {
            write_table(out, block.table);
        }
    }
}

// "tilepan(6), man(1)": each page's name in bold, as manual pages cite each other.
std::string see_also_line(const std::string& text) {
    std::string out;
    std::istringstream items(text);
    std::string item;
    // std::ws drops the space after each comma, which would otherwise end up inside the bold name.
    while (std::getline(items >> std::ws, item, ',')) {
        const auto paren = item.find('(');
        out += out.empty() ? "" : ", ";
        out += paren == std::string::npos
                   ? roff_escape(item)
                   : "\\fB" + roff_escape(item.substr(0, paren)) + "\\fR" + item.substr(paren);
    }
    return out;
}

}  // namespace

// Makes text literal for roff. A dash becomes a minus sign only in a word where a dash comes
// before the first letter or digit: "--no-sound" and "[--no-sound]" get "\-" throughout, while
// "key-down" keeps its plain hyphen. Only a space starts a new word.
std::string roff_escape(const std::string& text) {
    std::string out;
    bool word_start = true;  // no letter or digit yet in this word
    bool option_word = false;
    for (const char c : text) {
        if (c == ' ') {
            word_start = true;
            option_word = false;
            out += c;
            continue;
        }
        if (word_start && c == '-') {
            option_word = true;
        }
        if (std::isalnum(static_cast<unsigned char>(c))) {
            word_start = false;
        }
        switch (c) {
            case '\\':
                out += "\\e";
                break;
            // Plain quotes and backquotes may be typeset as curly ones, so they are named as
            // glyphs. This also keeps a leading quote from starting a roff request.
            case '\'':
                out += "\\(aq";
                break;
            case '`':
                out += "\\(ga";
                break;
            case '-':
                out += option_word ? "\\-" : "-";
                break;
            default:
                out += c;
        }
    }
    // A line starting with a dot would be read as a request and vanish from the page; the
    // zero-width "\&" in front prevents that. Only the start of the string is checked, so callers
    // must put any line break outside the escaped text.
    if (!out.empty() && out[0] == '.') {
        out = "\\&" + out;
    }
    return out;
}

bool parse_man_extras(const std::string& text, std::vector<ManSection>* sections,
                      std::string* error) {
    std::istringstream in(text);
    std::string line;
    std::vector<std::string> block;
    int line_number = 0;
    // Turns the lines gathered so far into one block of the current section; with none gathered it
    // does nothing, so repeated blank lines are harmless. back() is valid because a line is only
    // gathered once a section exists.
    auto finish_block = [&]() -> bool {
        if (block.empty()) {
            return true;
        }
        ManBlock b;
        // The first line alone decides the kind: indented by two spaces, the whole block must
        // parse as a table.
        if (block[0].rfind("  ", 0) == 0) {
            if (!parse_table(block, &b.table, error)) {
                *error = "line " + std::to_string(line_number) + ": " + *error;
                return false;
            }
        } else {
            for (const auto& l : block) {
                b.paragraph += (b.paragraph.empty() ? "" : " ") + l;
            }
        }
        sections->back().blocks.push_back(std::move(b));
        block.clear();
        return true;
    };
    while (std::getline(in, line)) {
        ++line_number;
        // Trimmed before the tests below, so a line of spaces, or one with a CRLF ending, counts
        // as blank.
        while (!line.empty() && (line.back() == ' ' || line.back() == '\r')) {
            line.pop_back();
        }
        // A comment line is skipped without ending the block around it.
        if (line.rfind("#", 0) == 0) {
            continue;
        }
        if (line.rfind("= ", 0) == 0) {
            if (!finish_block()) {
                return false;
            }
            sections->push_back({line.substr(2), {}});
        } else if (line.empty()) {
            if (!finish_block()) {
                return false;
            }
        } else if (sections->empty()) {
            *error = "line " + std::to_string(line_number) +
                     ": text before the first section: start one with '= TITLE'";
            return false;
        } else {
            block.push_back(line);
        }
    }
    // The last block may end with the text, with no blank line after it.
    return finish_block();
}

std::string man_page(const HelpText& help, const std::vector<ManSection>& extras,
                     const std::string& version, const std::string& date) {
    std::ostringstream out;
    out << ".\\\" Made at build time from `" << help.program
        << " --help` and its folder's manual.txt: edit those, not this.\n";
    out << ".TH " << upper(help.program) << " 6 \"" << date << "\" \"" << help.program << " "
        << version << "\" \"Games Manual\"\n";

    // The NAME line customarily holds a lower-case phrase with no full stop: "Shows a map."
    // becomes "shows a map".
    std::string summary = help.summary;
    if (!summary.empty()) {
        summary[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(summary[0])));
        if (summary.back() == '.') {
            summary.pop_back();
        }
    }
    out << ".SH NAME\n" << help.program << " \\- " << roff_escape(summary) << "\n";
    out << ".SH SYNOPSIS\n\\fB" << help.program << "\\fR " << roff_escape(help.usage_arguments)
        << "\n";

    // Points into extras, and is kept until the end because SEE ALSO closes the page wherever it
    // stands in the extra text.
    const ManSection* see_also = nullptr;
    out << ".SH DESCRIPTION\n";
    for (const auto& section : extras) {
        if (section.title == "DESCRIPTION") {
            write_blocks(out, section.blocks);
        } else if (section.title == "SEE ALSO") {
            see_also = &section;
        }
    }
    for (const auto& paragraph : help.intro) {
        out << ".PP\n" << roff_escape(paragraph) << "\n";
    }

    out << ".SH OPTIONS\n";
    write_table(out, help.options);
    // --help's paragraph of the demo's keys ("tilepan's keys: ...") is the extra text's KEYS
    // table, which the page shows as a section of its own: it is not said twice.
    const bool keys_section = std::any_of(extras.begin(), extras.end(),
                                          [](const ManSection& s) { return s.title == "KEYS"; });
    const std::string keys_note = help.program + "'s keys:";
    for (const auto& paragraph : help.notes) {
        // Without a KEYS section the paragraph stays, as it is then the page's only account of the
        // keys.
        if (keys_section && paragraph.rfind(keys_note, 0) == 0) {
            continue;
        }
        out << ".PP\n" << roff_escape(paragraph) << "\n";
    }

    // The remaining sections keep the order of the extra text and come between the options and the
    // exit status.
    for (const auto& section : extras) {
        if (section.title != "DESCRIPTION" && section.title != "SEE ALSO") {
            out << ".SH " << section.title << "\n";
            write_blocks(out, section.blocks);
        }
    }
    if (!help.exit_status.empty()) {
        out << ".SH EXIT STATUS\n" << roff_escape(help.exit_status) << "\n";
    }
    if (!help.environment.empty()) {
        out << ".SH ENVIRONMENT\n";
        write_table(out, help.environment);
    }
    if (!help.files.empty()) {
        out << ".SH FILES\n";
        write_table(out, help.files);
    }
    if (!help.examples.empty()) {
        // .nf keeps each example on its own line instead of filling them into a paragraph; .RE and
        // .fi below undo the indent and the no-fill mode for whatever follows.
        out << ".SH EXAMPLES\n.nf\n.RS 4\n";
        for (const auto& example : help.examples) {
            // Every dash must be a minus sign here, so that a command copied from the page still
            // works in a shell.
            out << roff_command(example) << "\n";
        }
        out << ".RE\n.fi\n";
    }
    if (see_also != nullptr) {
        out << ".SH SEE ALSO\n";
        for (const auto& block : see_also->blocks) {
            out << see_also_line(block.paragraph) << "\n";
        }
    }
    return out.str();
}

}  // namespace packaging
