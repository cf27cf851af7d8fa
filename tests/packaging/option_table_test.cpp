// The options' table against what is made from it: --help read back as the manual page and the
// completion read it gives every option whole, and the parser takes every value --help shows.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "packaging/help_text.hpp"
#include "packaging/man_page.hpp"
#include "platform/options.hpp"

namespace {

using platform::OptionRow;
using platform::ValueKind;

// The text --help should show for a row: its own text, with the default added in brackets only
// when the row has one.
std::string full_text(const OptionRow& row) {
    return row.default_text.empty()
               ? row.text
               : row.text + " (default: " + std::string(row.default_text) + ")";
}

// The names in the order --help lists them: the short one if there is one, the long one, then the
// form that turns the flag off.
std::vector<std::string> names_of(const OptionRow& row) {
    std::vector<std::string> names;
    if (!row.short_name.empty()) {
        names.emplace_back(row.short_name);
    }
    names.emplace_back(row.name);
    // Only a row with an unset action has a --no- form. Dropping the first two characters removes
    // the dashes: --fullscreen gives --no-fullscreen.
    if (row.unset != nullptr) {
        names.push_back("--no-" + std::string(row.name.substr(2)));  // the flag turned off
    }
    return names;
}

// A value each row takes: its choices' words, the smallest count, a file with its extension.
std::vector<std::string> good_values(const OptionRow& row) {
    switch (row.kind) {
        case ValueKind::choice: {
            std::vector<std::string> words;
            for (const auto& c : row.choices) {
                words.emplace_back(c.word);
            }
            return words;
        }
        // The lower bound is the value most likely to be refused by a wrong comparison, and it is
        // good for any row whatever its upper bound.
        case ValueKind::count:
            return {std::to_string(row.min)};
        case ValueKind::path: {
            // The extension is taken from the placeholder: FILE.png would give out.png, and DIR,
            // which has no dot, gives plain out. The test for npos is needed because substr throws
            // when it starts past the end.
            const auto dot = row.placeholder.find('.');
            return {"out" +
                    std::string(dot == std::string_view::npos ? "" : row.placeholder.substr(dot))};
        }
        case ValueKind::script:
            return {"x +2 esc"};
        case ValueKind::place:
            // One value for each form of place, so that the parser is tried on all three.
            return {"pixel:10,20", "register:CR0D", "line:400"};
        case ValueKind::watchpoint:
            return {"CR0C=4B"};
        case ValueKind::none:
            break;
    }
    // A flag gets an empty list: it takes no value to try.
    return {};
}

// Takes the real table through the whole chain: usage_text() prints it, parse_help() reads it back
// and man_page() sets it as roff. Each row is then compared with what came out, so a row whose
// text breaks the layout fails here.
TEST(OptionTable, HelpReadBackGivesEveryOptionWholeInTheLayoutsWidth) {
    const std::string help_text = platform::usage_text("demo", "A demo.");
    std::istringstream lines(help_text);
    for (std::string line; std::getline(lines, line);) {
        // The width is checked on the raw text, before parsing joins the wrapped lines and hides
        // their length.
        EXPECT_LE(line.size(), platform::help_line_width) << line;
    }
    packaging::HelpText help;
    std::string error;
    ASSERT_TRUE(packaging::parse_help(help_text, &help, &error)) << error;
    const auto& table = platform::option_table();
    // Options alone: keys are listed in paragraphs of their own, never as options.
    ASSERT_EQ(help.options.size(), table.size());
    const std::string man = packaging::man_page(help, {}, "1.0", "2024-01-01");
    // Walks the entries in step with the rows. The equal sizes asserted above keep the index in
    // range, and the order of --help must be the table's.
    std::size_t entry = 0;
    for (const OptionRow& row : table) {
        SCOPED_TRACE(std::string(row.name));
        const packaging::Entry& read = help.options[entry++];
        EXPECT_EQ(read.names, names_of(row));
        EXPECT_EQ(read.value, platform::value_words(row));
        // For a choice row the good values are the table's own words in table order, so they serve
        // as the expected choices too.
        if (row.kind == ValueKind::choice) {
            EXPECT_EQ(read.choices, good_values(row));
        }
        // Wrapping never cuts a text nor loses a word: what --help says is the row's text.
        EXPECT_EQ(read.text, full_text(row));
        // The newlines on both sides make the match a whole line: the text must stand in the page
        // unbroken, with nothing added before or after it.
        EXPECT_NE(man.find("\n" + packaging::roff_escape(full_text(row)) + "\n"),
                  std::string::npos);
    }
}

TEST(OptionTable, ParserTakesEveryValueHelpShowsAndRefusesTheRest) {
    for (const OptionRow& row : platform::option_table()) {
        const std::string name(row.name);
        SCOPED_TRACE(name);
        // A flag is good alone and refused with a value. The checks below all concern values, so
        // the loop moves on.
        if (row.kind == ValueKind::none) {
            EXPECT_EQ(platform::parse_options({name}).error, "");
            EXPECT_EQ(platform::parse_options({name + "=1"}).error,
                      "option " + name + " takes no value");
            continue;
        }
        // Both spellings must work for every value: "--scale 1" as two words and "--scale=1" as
        // one.
        for (const auto& value : good_values(row)) {
            EXPECT_EQ(platform::parse_options({name, value}).error, "") << value;
            EXPECT_EQ(platform::parse_options({name + "=" + value}).error, "") << value;
        }
        // The name is the last word here, so there is nothing after it to take as its value.
        EXPECT_EQ(platform::parse_options({name}).error,
                  "option " + name + " needs a value: see --help");
        if (row.kind == ValueKind::choice || row.kind == ValueKind::count) {
            // The newline in the bad word must be shown as \x0a, which keeps the message on one
            // line. The message must also name the option and, for a choice, list every word it
            // does take. Rows without choices skip that inner loop.
            const std::string error = platform::parse_options({name, "bad\nword"}).error;
            EXPECT_NE(error.find("'bad\\x0aword'"), std::string::npos) << error;
            EXPECT_NE(error.find(name), std::string::npos) << error;
            for (const auto& c : row.choices) {
                EXPECT_NE(error.find(c.word), std::string::npos) << error;
            }
        }
    }
}

TEST(OptionTable, CountsKeepToTheirBounds) {
    struct Case {
        std::vector<std::string> args;
        std::string error;
    };
    // Too large and simply bad have different messages: 17 is a number above the limit of 16,
    // while 0 and +5 are not accepted as counts at all. 18446744073709551615 is the largest 64-bit
    // unsigned value, and one more must be refused, not wrapped round to 0. For a.gif.png only the
    // last extension counts.
    const std::vector<Case> cases = {
        {{"--scale", "16"}, ""},
        {{"--scale", "17"}, "scale '17' is too large: --scale takes a whole number from 1 to 16"},
        {{"--scale", "0"}, "bad scale '0': --scale takes a whole number from 1 to 16"},
        {{"--frames", "18446744073709551615"}, ""},
        {{"--frames", "18446744073709551616"},
         "frame count '18446744073709551616' is too large: --frames takes a whole number from 1 "
         "to 18446744073709551615"},
        {{"--frames", "+5"}, "bad frame count '+5': --frames takes a whole number above 0"},
        {{"--clock", "auto"}, "unknown clock 'auto': use --clock real or --clock virtual"},
        {{"--record", "a.gif.png"},
         "recording 'a.gif.png' must be a .gif, .mp4, .webm or .mkv file: --record "
         "FILE.gif or --record FILE.mp4|.webm|.mkv"},
        {{"--record", "a.webm"}, ""},
    };
    // Each case has two words, and the second, the value, names the case on failure.
    for (const auto& c : cases) {
        EXPECT_EQ(platform::parse_options(c.args).error, c.error) << c.args[1];
    }
    // An empty error doesn't show that the value was stored, so one count in each spelling is read
    // back.
    EXPECT_EQ(platform::parse_options({"--scale", "16"}).options.scale, 16);
    EXPECT_EQ(platform::parse_options({"--frames=7"}).options.frames, 7u);
}

}  // namespace
