// The parser and the --help layout, both read from the one table of options
// (option_table.cpp).
#include "platform/options.hpp"

#include <cctype>
#include <charconv>
#include <climits>
#include <cstdint>

#include "host/host_keys.hpp"
#include "host/word_wrap.hpp"
#include "platform/settings.hpp"
#include "platform/shown.hpp"

namespace platform {

namespace {

// In any case: "x.MP4" is an .mp4 file, as file managers and players take it.
bool ends_with(const std::string& s, std::string_view tail) {
    // Must come before the loop: the sizes are unsigned, so for "gif" against ".gif" the
    // subtraction 3 - 4 would wrap to a huge index.
    if (s.size() < tail.size()) {
        return false;
    }
    for (std::size_t i = 0; i < tail.size(); ++i) {
        // std::tolower is defined only for values of unsigned char and EOF, and a plain char may
        // be negative for a byte of a UTF-8 file name, hence the casts on both sides.
        const auto c = static_cast<unsigned char>(s[s.size() - tail.size() + i]);
        if (std::tolower(c) != std::tolower(static_cast<unsigned char>(tail[i]))) {
            return false;
        }
    }
    return true;
}

// The match is exact, case included, and the first one wins. The pointer returned points into the
// vector passed in, so it is valid only as long as that vector.
const Choice* find_choice(const std::vector<Choice>& choices, const std::string& word) {
    for (const Choice& c : choices) {
        if (c.word == word) {
            return &c;
        }
    }
    return nullptr;
}

// "--display auto, window, terminal or none"; of two, "--clock real or --clock virtual".
std::string choices_phrase(const OptionRow& row) {
    const std::string name(row.name);
    // With two choices the option's name is repeated, so that each half can be typed as it stands.
    if (row.choices.size() == 2) {
        return name + " " + std::string(row.choices[0].word) + " or " + name + " " +
               std::string(row.choices[1].word);
    }
    std::string out = name;
    for (std::size_t i = 0; i < row.choices.size(); ++i) {
        // A space after the name, " or " before the last word and commas between the others:
        // "--colors truecolor, 256, 16, 8 or none". Synonyms are not listed, though check_value
        // accepts them.
        out += i == 0 ? " " : i + 1 == row.choices.size() ? " or " : ", ";
        out += row.choices[i].word;
    }
    return out;
}

// The extensions a path row's placeholder requires: "FILE.gif" gives .gif, "FILE.mp4|.webm"
// gives .mp4 and .webm; none for "DIR" or "FILE".
std::vector<std::string> path_extensions(const OptionRow& row) {
    std::vector<std::string> out;
    const std::string_view p = row.placeholder;
    const auto dot = p.find('.');
    if (dot == std::string_view::npos) {
        return out;
    }
    // Each piece keeps its own dot, because only the first is searched for. In "FILE.mp4|.webm"
    // the dot is at 4 and the bar at 8, giving ".mp4"; start moves to 9, no further bar is found,
    // so the end is 14 and the piece is ".webm"; start becomes 15 and the loop ends.
    std::size_t start = dot;
    while (start < p.size()) {
        const auto bar = p.find('|', start);
        const auto end = bar == std::string_view::npos ? p.size() : bar;
        out.emplace_back(p.substr(start, end - start));
        start = end + 1;
    }
    return out;
}

// ".gif", ".mp4 or .webm", ".gif, .mp4 or .webm".
std::string either(const std::vector<std::string>& words) {
    std::string out;
    for (std::size_t i = 0; i < words.size(); ++i) {
        out += i == 0 ? "" : i + 1 == words.size() ? " or " : ", ";
        out += words[i];
    }
    return out;
}

// The one value check: empty when `value` suits the row, with *out filled; else the error line.
std::string check_value(const OptionRow& row, const std::string& value, OptionValue* out) {
    const std::string name(row.name);
    const std::string noun(row.noun);
    switch (row.kind) {
        case ValueKind::none:
            // A flag has no value to check; parse_options stores it without coming here.
            break;
        case ValueKind::choice: {
            const Choice* c = find_choice(row.choices, value);
            if (c == nullptr) {
                // Synonyms are tried after the choices proper and leave the same kind of code in
                // out, so the row's store cannot tell which spelling was used.
                c = find_choice(row.synonyms, value);
            }
            if (c != nullptr) {
                out->choice = c->code;
                return "";
            }
            return "unknown " + noun + " '" + shown(value) + "': use " + choices_phrase(row);
        }
        case ValueKind::count: {
            std::uint64_t n = 0;
            // from_chars takes digits only for an unsigned type: no sign, no leading space, no
            // locale. It stops at the first other character, so "12x" parses as 12 with end at the
            // x, and the test for whole is what refuses it.
            const auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), n);
            const bool whole = end == value.data() + value.size();
            // All four conditions matter: parsed, nothing left over, not below min, and not above
            // max unless max is 0, which stands for no limit.
            if (ec == std::errc{} && whole && n >= row.min && (row.max == 0 || n <= row.max)) {
                out->count = n;
                return "";
            }
            const std::uint64_t most = row.max == 0 ? UINT64_MAX : row.max;
            // Two ways to be too large: more than 64 bits hold, where from_chars still moves end
            // past all the digits, or a number above the row's max. "--scale 17" gives "scale '17'
            // is too large: --scale takes a whole number from 1 to 16", while "--scale 0" falls
            // through to the "bad scale" line below.
            if ((ec == std::errc::result_out_of_range && whole) ||
                (ec == std::errc{} && whole && n > most)) {
                return noun + " '" + shown(value) + "' is too large: " + name +
                       " takes a whole number from " + std::to_string(row.min) + " to " +
                       std::to_string(most);
            }
            // A row without a max must have a min of at least 1, since the phrase is made from min
            // - 1: for --frames that is "above 0".
            return "bad " + noun + " '" + shown(value) + "': " + name + " takes a whole number " +
                   (row.max == 0
                        ? "above " + std::to_string(row.min - 1)
                        : "from " + std::to_string(row.min) + " to " + std::to_string(row.max));
        }
        case ValueKind::path: {
            const std::vector<std::string> extensions = path_extensions(row);
            // A placeholder without an extension, such as "DIR", accepts every path. Only the name
            // is looked at here; the file system is not touched.
            bool fits = extensions.empty();
            for (const std::string& e : extensions) {
                fits = fits || ends_with(value, e);
            }
            if (!fits) {
                return noun + " '" + shown(value) + "' must be a " + either(extensions) +
                       " file: " + name + " " + std::string(row.placeholder);
            }
            out->path = value;
            return "";
        }
        case ValueKind::script: {
            if (is_key_file(value)) {
                out->path = value.substr(1);  // read once the command line is whole
                return "";
            }
            // The error text alone decides the outcome: parse_options takes an empty string as
            // success, so the parser's message is passed on as it is, without the row's noun.
            std::string error;
            parse_key_script(value, &out->script, &error);
            return error;
        }
        case ValueKind::place: {
            std::string why;
            if (host::parse_inspector_point(value, &out->point, &why)) {
                return "";
            }
            return "bad " + noun + " '" + shown(value) + "': " + why;
        }
        case ValueKind::watchpoint: {
            std::string error;
            // As for a key script, the message comes straight from the parser and empty means the
            // value was accepted.
            parse_watchpoint(value, &out->watchpoint, &error);
            return error;
        }
    }
    return "";
}

// One entry of the option table's layout: the term indented by two, its text from
// help_text_column on, beside the term when two spaces fit between them, else below it.
std::string table_entry(const std::string& term, const std::string& text) {
    const std::string indent(help_text_column, ' ');
    std::string out = "  " + term;
    // The two leading spaces, the term and at least two spaces after it must fit in
    // help_text_column, 21, so a term of up to 17 characters shares its line. "--scale N" has 9
    // characters and is padded with 21 - 2 - 9 = 10 spaces; a longer term stands alone and its
    // text starts on the next line.
    const bool beside = 2 + term.size() + 2 <= help_text_column;
    bool first = true;
    for (const auto& line : host::word_wrap(text, help_line_width - help_text_column)) {
        if (first && beside) {
            out += std::string(help_text_column - 2 - term.size(), ' ') + line + "\n";
        } else {
            // Only the first line has to end the term's own line; later lines are just indented.
            out += (first ? "\n" : "") + indent + line + "\n";
        }
        first = false;
    }
    // With no text to lay out the loop adds nothing, so the term's line is ended here.
    return first ? out + "\n" : out;
}

// How --help shows one group: usage_text prints a block for each of these and fills it with the
// option table's rows of the same group.
struct GroupLayout {
    OptionGroup group;
    std::string_view heading;  // "In a window:", or none
    std::string_view key;      // a key the group's options bring, listed after them
    std::string_view key_text;
};

// The order here is the order of the blocks in --help. A new OptionGroup needs an entry, or its
// options would parse but never be listed, as usage_text reaches rows only through this list. A
// group without a heading is set off by a blank line alone.
constexpr GroupLayout groups[] = {
    {OptionGroup::run, "", "", ""},
    {OptionGroup::window, "In a window:", "", ""},
    {OptionGroup::terminal, "In a terminal:", "", ""},
    {OptionGroup::about, "", "", ""},
};

// An output's value: outputs may share an option ("--record" for a GIF and for a video), and
// then the extension chooses the row, *row moving to it. Empty when one fits; else the error
// line, naming every extension the option takes.
std::string check_output_value(const OptionRow** row, const std::string& value, OptionValue* out) {
    // Taken before the loop, as *row may be moved to another row of the same name.
    const std::string_view name = (*row)->name;
    std::vector<std::string> extensions;
    std::string forms;
    std::string first_error;
    for (const OptionRow& other : option_table()) {
        if (other.name != name || !other.output) {
            continue;
        }
        // out is filled only when the path fits, so a refused row leaves nothing behind for the
        // next one to trip over.
        std::string error = check_value(other, value, out);
        if (error.empty()) {
            *row = &other;
            // The first row that fits wins, so the order of the output kinds decides if two rows
            // of one option accept the same extension. *row now names the kind whose Output id
            // parse_options stores under.
            return "";
        }
        if (first_error.empty()) {
            first_error = std::move(error);
        }
        const auto more = path_extensions(other);
        extensions.insert(extensions.end(), more.begin(), more.end());
        forms += (forms.empty() ? "" : " or ") + std::string(name) + " " +
                 std::string(other.placeholder);
    }
    // *row has not moved if no row fitted, so having more extensions than its own means that the
    // option is shared. With the placeholders FILE.gif and FILE.mp4|.webm that is 3 against 1, and
    // the error names all three; for an option with a single row its own error line already says
    // everything.
    if (extensions.size() > path_extensions(**row).size()) {
        return std::string((*row)->noun) + " '" + shown(value) + "' must be a " +
               either(extensions) + " file: " + forms;
    }
    return first_error;
}

// What a run writes of an output kind, for the line refusing two paths for one.
std::string one_output(Output output) {
    // Each phrase completes "a run writes ..." in parse_options. There is no default case, so a
    // compiler that checks switches over enums can point out a new Output without a phrase; the
    // line after the switch answers for it meanwhile.
    switch (output) {
        case Output::record:
            return "one GIF recording";
        case Output::video:
            return "one video recording (with a GIF beside it if you like)";
        case Output::frames_dir:
            return "one frames folder";
        case Output::inspect_frames:
            return "one folder of inspector frames";
        case Output::screenshot:
            return "one screenshot";
        case Output::trace_io:
            return "one I/O trace";
    }
    return "one of each output";
}

}  // namespace

// A linear search that returns the first match. Where output kinds share an option this is only
// the first of their rows, and check_output_value settles which one applies.
const OptionRow* find_option(const std::string& name) {
    for (const OptionRow& row : option_table()) {
        // The test for an empty short name is needed: without it an empty argument would match the
        // first row that has no short name.
        if (name == row.name || (!row.short_name.empty() && name == row.short_name)) {
            return &row;
        }
    }
    return nullptr;
}

// Strips "--no-" and looks up the rest: "--no-stats" becomes "--stats", whose row has an unset.
// "--no-display" finds a row without one and gives nullptr, so parse_options goes on to report it
// as an unknown option.
const OptionRow* find_negated_flag(const std::string& name) {
    if (name.rfind("--no-", 0) != 0) {
        return nullptr;
    }
    const OptionRow* row = find_option("--" + name.substr(5));
    return row != nullptr && row->unset != nullptr ? row : nullptr;
}

// Also used for the term in --help, so synonyms are left out and only the choices proper appear.
std::string value_words(const OptionRow& row) {
    if (row.kind != ValueKind::choice) {
        return std::string(row.placeholder);
    }
    std::string out;
    for (const Choice& c : row.choices) {
        out += (out.empty() ? "" : "|") + std::string(c.word);
    }
    return out;
}

// On a word it does not know, *renderer is left as it was, so a caller can set its default
// beforehand.
bool parse_renderer(const std::string& word, host::Renderer* renderer) {
    const Choice* c = find_choice(renderer_words(), word);
    if (c != nullptr) {
        *renderer = host::Renderer(c->code);
    }
    return c != nullptr;
}

// Goes through the words once from left to right, storing each option as soon as its value is
// checked, so later words override earlier ones. It stops at the first error, and options then
// holds only what came before it. Every element must be an option or an option's value: the
// program's own name must not be in args, and there are no free-standing arguments.
ParseResult parse_options(const std::vector<std::string>& args) {
    ParseResult r;
    for (std::size_t i = 0; i < args.size(); ++i) {
        std::string name = args[i];
        std::string value;
        bool has_value = false;
        // Splits at the first '=' only, so a value may contain more of them: "--watch=CR0C=4B"
        // gives the name "--watch" and the value "CR0C=4B". Short names are not split, so "-h=1"
        // is looked up whole and is unknown.
        if (const auto eq = name.find('='); name.rfind("--", 0) == 0 && eq != std::string::npos) {
            value = name.substr(eq + 1);
            name = name.substr(0, eq);
            has_value = true;
        }
        // Tried before the plain lookup, since the --no- words are not rows of the table.
        if (const OptionRow* flag = find_negated_flag(name)) {
            // Later words win: "--no-fullscreen" turns off the settings file's fullscreen.
            if (has_value) {
                r.error = "option " + name + " takes no value";
                return r;
            }
            flag->unset(r.options);
            continue;
        }
        const OptionRow* row = find_option(name);
        if (row == nullptr) {
            std::vector<std::string> names;
            for (const OptionRow& known : option_table()) {
                names.emplace_back(known.name);
            }
            // A suggestion is sought only for words starting with "--"; for anything else, such as
            // a stray file name, the error points to --help.
            const std::string near = name.rfind("--", 0) == 0 ? nearest_word(name, names) : "";
            r.error = "unknown option '" + shown(args[i]) +
                      "': " + (near.empty() ? "see --help" : "did you mean " + near + "?");
            return r;
        }
        if (row->kind == ValueKind::none) {
            if (has_value) {
                r.error = "option " + name + " takes no value";
                return r;
            }
            // A flag's store ignores its value, so an empty one is passed.
            row->store(r.options, {});
            continue;
        }
        // The value: after '=' or the next word. Only a key script may be empty (no keys).
        if (!has_value && i + 1 < args.size()) {
            // The next word is taken whatever it looks like, and the index moves past it so that
            // it is not read as an option. "--display --stats" thus fails as an unknown display
            // '--stats'.
            value = args[++i];
            has_value = true;
        }
        // "--scale=" is refused like a missing value, while "--keys=" goes on as an empty script.
        if (!has_value || (value.empty() && row->kind != ValueKind::script)) {
            r.error = "option " + name + " needs a value: see --help";
            return r;
        }
        // Fresh for each option, so fields that check_value leaves alone are at their defaults.
        // The --keys store relies on this: an empty path there means that no file was named.
        OptionValue checked;
        // For an output, row may point to another row afterwards, so row->output below must be
        // read after this call.
        r.error = row->output ? check_output_value(&row, value, &checked)
                              : check_value(*row, value, &checked);
        if (!r.error.empty()) {
            return r;
        }
        if (row->output) {
            std::string& path = r.options.outputs[*row->output];
            // An empty path means that the output was not given yet. Repeating the same path is
            // harmless and passes; two different ones are noted, the first such clash only. This
            // is kept apart from error, so parsing goes on and the caller decides what to do with
            // it. The message needs the old path, so it must be built before the assignment below.
            if (!path.empty() && path != checked.path && r.repeated_output.empty()) {
                r.repeated_output = std::string(row->name) + " " + shown(path) + " and " +
                                    std::string(row->name) + " " + shown(checked.path) +
                                    ": a run writes " + one_output(*row->output) +
                                    ", and the second would drop the first (keep one of them)";
            }
            path = checked.path;
        } else {
            row->store(r.options, checked);
        }
    }
    return r;
}

// Builds the whole text as one string. The options' part and the demo's keys are made first, then
// joined with the fixed paragraphs, so a new row in the table shows up without a change here.
std::string usage_text(const std::string& program, const std::string& summary,
                       const std::vector<host::KeyLine>& demo_keys) {
    std::string options;
    for (const GroupLayout& g : groups) {
        options += "\n";
        if (!g.heading.empty()) {
            options += std::string(g.heading) + "\n";
        }
        for (const OptionRow& row : option_table()) {
            // The whole table is scanned once for each group, which keeps the table's order within
            // a block even where rows of different groups are interleaved.
            if (row.group != g.group) {
                continue;
            }
            std::string term = row.short_name.empty() ? "" : std::string(row.short_name) + ", ";
            term += row.name;
            // The row's name loses its two dashes to form the second word: "--stats, --no-stats".
            if (row.unset != nullptr) {
                term += ", --no-" + std::string(row.name.substr(2));
            }
            if (row.kind != ValueKind::none) {
                term += " " + value_words(row);
            }
            // A copy, as the shared table must stay unchanged when the default is added.
            std::string text = row.text;
            if (!row.default_text.empty()) {
                text += " (default: " + std::string(row.default_text) + ")";
            }
            options += table_entry(term, text);
        }
        if (!g.key.empty()) {
            options += table_entry(std::string(g.key), std::string(g.key_text));
        }
    }
    // The demo's own keys, as the window's F1 shows them.
    std::string keys;
    if (!demo_keys.empty()) {
        keys = program + "'s keys:\n";
        for (const host::KeyLine& key : demo_keys) {
            keys += table_entry(key.keys, key.does);
        }
        keys += "\n";
    }
    // The headless frame count is printed from headless_default_frames, so it follows that
    // constant. The fixed paragraphs are wrapped by hand and do not go through word_wrap, so an
    // edit to them has to keep their lines within the width.
    return "Usage: " + program + " [OPTION]...\n" + summary +
           "\n"
           "\n"
           "With no options the demo runs as it always has, the banner, a key to start,\n"
           "then the picture until Escape: in a window when a display is reachable, else\n"
           "in this terminal. The options below choose where the picture goes and let a\n"
           "run be scripted and recorded.\n" +
           options +
           "\n"
           "Headless (--display none), a wait for a key that the script does not answer\n"
           "gets Enter, and the run ends: after --frames N, else once the key script is\n"
           "done, else after " +
           std::to_string(headless_default_frames) +
           " frames.\n"
           "\n" +
           keys + host::window_keys_paragraph() + "\n" + host::terminal_keys_paragraph() + "\n" +
           "Examples:\n"
           "  " +
           program +
           "\n"
           "  " +
           program +
           " --display none --keys 'space +100 right +100' --record run.gif\n"
           "\n"
           "Exit status: 0 after Escape or a closed window, 1 when the display or an\n"
           "output file fails, 2 for a bad command line, 128+N on signal N.\n"
           "\n"
           "Environment:\n" +
           table_entry("DISPLAY", "the X display: when it is set, --display auto opens a window") +
           table_entry("TERM",
                       "in a terminal: its kind, which says the colours and graphics it has "
                       "(with the terminal database)") +
           table_entry("COLORTERM",
                       "in a terminal: truecolor or 24bit says it shows 24-bit colour") +
           table_entry("XDG_CONFIG_HOME", "the folder the settings file is in (below)") +
           table_entry(
               "VGA_DEMOS_RENDERER",
               "the window's renderer when --renderer is not given: auto, gpu or software") +
           "\n"
           "Files:\n" +
           table_entry(settings_path_shown,
                       "settings read before the command line, which overrides them: one "
                       "'option = value' a line, with the options' names less their dashes "
                       "(scale = 2, renderer = software; a flag alone, as fullscreen); "
                       "'[tilepan]' starts lines for that program alone and '[all]' lines for "
                       "every program; '#' starts a comment line. Without XDG_CONFIG_HOME: "
                       "~/.config/warpfield-tilepan/settings") +
           table_entry(std::string(licence_file),
                       "the licences: MIT for the programs, CC BY-SA 4.0 for the VGA "
                       "font's glyphs (installed with the Debian package)");
}

// VGA_DEMOS_VERSION has to be defined as text that can be added to a string. The path of the
// licence texts comes from licence_file, the same constant as in the Files part of --help, so the
// two agree.
std::string version_text(const std::string& program) {
    return program + " " + VGA_DEMOS_VERSION +
           "\n"
           "Copyright (c) 2026 The warpfield and tilepan developers, under the MIT licence.\n"
           "The VGA font's glyphs: the IBM VGA 8x16 character set of The Ultimate Oldschool\n"
           "PC Font Pack, copyright 2015-2016 VileR (https://int10h.org/oldschool-pc-fonts/),\n"
           "as Debian's fonts-pc ships it, under the Creative Commons Attribution-ShareAlike\n"
           "4.0 International licence (https://creativecommons.org/licenses/by-sa/4.0/).\n"
           "The licence texts: " +
           std::string(licence_file) + "\n";
}

}  // namespace platform
