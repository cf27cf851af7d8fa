// Tests of --help read back into its parts.
#include "packaging/help_text.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/packaging/help_fixture.hpp"

namespace {

using packaging::Entry;
using packaging::HelpText;
using packaging::parse_help;

// The check here doesn't stop the caller: if the text is refused, the error is printed and the
// test goes on with whatever was read so far. An ASSERT macro can't be used in a function that
// returns a value.
HelpText parsed(const std::string& text) {
    HelpText help;
    std::string error;
    EXPECT_TRUE(parse_help(text, &help, &error)) << error;
    return help;
}

TEST(ParseHelp, ReadsEveryPartOfTheLayout) {
    const HelpText help = parsed(fixture_help);
    EXPECT_EQ(help.program, "demo");
    // The program and its arguments come from the one usage line, split at the first word after
    // "Usage:".
    EXPECT_EQ(help.usage_arguments, "[OPTION]...");
    // The fixture breaks the summary after "runs"; the two lines must come back joined by a single
    // space.
    EXPECT_EQ(help.summary, "Fly somewhere: a summary that runs over two lines.");
    EXPECT_EQ(help.intro,
              std::vector<std::string>{"With no options the demo runs as it always has."});
    // A titled block of keys is a note, read as it stands.
    EXPECT_EQ(help.notes, (std::vector<std::string>{
                              "Headless, the run ends after 300 frames.",
                              "demo's keys: Right, Left        turn Escape             exit"}));
    // Unlike paragraphs, example lines are not joined: each line is one command, with its indent
    // dropped and its quotes kept.
    EXPECT_EQ(help.examples,
              (std::vector<std::string>{"demo", "demo --display none --keys 'space +10'"}));
    // The title "Exit status:" is dropped, and the text that wraps after "bad" is joined again.
    EXPECT_EQ(help.exit_status, "0 after Escape, 2 for a bad command line.");
    // This must stop the test on a wrong count, because the lines below index the entries.
    ASSERT_EQ(help.environment.size(), 2u);
    EXPECT_EQ(help.environment[0].names, std::vector<std::string>{"DISPLAY"});
    EXPECT_EQ(help.environment[0].text, "the X display a window opens on");
    EXPECT_EQ(help.environment[1].names, std::vector<std::string>{"DEMO_RENDERER"});
    ASSERT_EQ(help.files.size(), 1u);
    // This name stands alone on its line with its text on the two lines below, while DEMO_RENDERER
    // has both on one line. The two layouts must read alike.
    EXPECT_EQ(help.files[0].names, std::vector<std::string>{"~/.config/demo/settings"});
    EXPECT_EQ(help.files[0].text, "options read before the command line");
}

TEST(ParseHelp, ReadsEachOptionsNamesValueChoicesAndText) {
    // What one option should read back as: value is the word or words shown after its names, empty
    // for a flag, and choices is filled only where that value is a list split by '|'.
    struct Expected {
        std::vector<std::string> names;
        std::string value;
        std::vector<std::string> choices;
        std::string text;
    };
    // The rows stand in the fixture's order, since they are compared with the options by position.
    // A missing or extra entry would shift the rest, so the sizes are checked first.
    const std::vector<Expected> expected = {
        {{"--display"},
         "auto|window|none",
         {"auto", "window", "none"},
         "where to show it (auto: a window when a display is reachable)"},
        {{"--colors"},
         "truecolor|256|16",
         {"truecolor", "256", "16"},
         "how many colours the terminal shows"},
        {{"-o", "--output"}, "FILE.png", {}, "write the last frame"},
        {{"--keys"},
         "SCRIPT",
         {},
         "type these keys, in order: words separated by spaces, each one printable character, or "
         "esc, space, kp-up, or +N to let N frames pass first"},
        {{"--frames-dir"}, "DIR", {}, "write every frame as DIR/000001.png, ..."},
        {{"--scale"}, "N", {}, "draw each pixel N times as wide"},
        {{"--fullscreen"}, "", {}, "fill the screen"},
        {{"-h", "--help"}, "", {}, "show this help and exit"},
    };
    const HelpText help = parsed(fixture_help);
    ASSERT_EQ(help.options.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        // The last name is the long spelling where there are two: "-o, --output" is traced as
        // --output.
        SCOPED_TRACE(expected[i].names.back());
        const Entry& option = help.options[i];
        EXPECT_EQ(option.names, expected[i].names);
        EXPECT_EQ(option.value, expected[i].value);
        EXPECT_EQ(option.choices, expected[i].choices);
        EXPECT_EQ(option.text, expected[i].text);
    }
}

// Headings only group the options on screen. Both groups must land in one flat list, in the order
// printed.
TEST(ParseHelp, ReadsOptionsGroupedUnderHeadings) {
    const HelpText help = parsed(
        "Usage: demo\n\nPicture:\n  --scale N   draw bigger\n\nOutput:\n  --stats     count "
        "frames\n");
    ASSERT_EQ(help.options.size(), 2u);
    EXPECT_EQ(help.options[0].names[0], "--scale");
    EXPECT_EQ(help.options[0].text, "draw bigger") << "the next group must not take it";
    EXPECT_EQ(help.options[1].text, "count frames");
    // Neither "Picture:" nor "Output:" may be left behind as a note, although a titled block whose
    // rows are not options, such as the fixture's "demo's keys:", does become one.
    EXPECT_TRUE(help.notes.empty());
}

TEST(ParseHelp, RefusesTextItCannotReadBackWithTheLineAtFault) {
    struct Case {
        const char* what;
        std::string text;
        std::string named;
    };
    // The last field is a piece the message must hold. In the two middle cases it is the line at
    // fault without its indent. In the second, a single space can't tell where the value N ends
    // and the text begins.
    const std::vector<Case> cases = {
        {"no usage line", "demo [OPTION]...\n\n  --help  show this\n", "Usage:"},
        {"one space before the text", "Usage: demo\n\n  --scale N draw each pixel N times\n",
         "--scale N draw each pixel N times"},
        {"an indented block that is no table", "Usage: demo\n\n    demo --help\n", "demo --help"},
        {"no options at all", "Usage: demo\nA demo.\n", "no options"},
    };
    for (const auto& c : cases) {
        // Both are made afresh for each case, so that a message left by one case can't satisfy the
        // search in the next.
        HelpText help;
        std::string error;
        EXPECT_FALSE(parse_help(c.text, &help, &error)) << c.what;
        EXPECT_NE(error.find(c.named), std::string::npos) << c.what << ": " << error;
    }
}

// The list is part of a sentence. Between its commas, "or esc" gives esc, and "space" and "kp-up"
// stand as they are, while "each one printable character" and "or +N to let N frames pass first"
// are longer than one word and give nothing.
TEST(ListedWords, TakesTheOneWordItemsOfTheListOnly) {
    const HelpText help = parsed(fixture_help);
    // The option is looked up by the value it shows, not by its name: SCRIPT leads to --keys.
    const Entry* keys = packaging::option_with_value(help, "SCRIPT");
    ASSERT_NE(keys, nullptr);
    EXPECT_EQ(packaging::listed_words(keys->text),
              (std::vector<std::string>{"esc", "space", "kp-up"}));
    // A value that no option shows gives a null pointer, so callers must test the result before
    // using it.
    EXPECT_EQ(packaging::option_with_value(help, "NOTHING"), nullptr);
}

}  // namespace
