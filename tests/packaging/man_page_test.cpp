// Tests of the manual page made from --help.
#include "packaging/man_page.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/packaging/help_fixture.hpp"

namespace {

using packaging::ManSection;

// The hand-written sections: a line starting with '#' is a comment, "= TITLE" opens a section, and
// the lines up to the next title belong to it. KEYS holds a table whose last text wraps, then a
// paragraph, so that both must be told apart within one section.
constexpr const char* fixture_extras = R"(# a comment line
= DESCRIPTION
demo is a demo.

= KEYS
  Right, Left      turn
  Escape           exit, after a
                   last frame

Arrows act one frame late.

= SEE ALSO
other(6), man(1)
)";

// Builds the page from both fixtures. The version and date are fixed, so the tests can compare the
// title line whole.
std::string page() {
    packaging::HelpText help;
    std::vector<ManSection> extras;
    std::string error;
    EXPECT_TRUE(packaging::parse_help(fixture_help, &help, &error)) << error;
    EXPECT_TRUE(packaging::parse_man_extras(fixture_extras, &extras, &error)) << error;
    return packaging::man_page(help, extras, "1.2.3", "2024-05-06");
}

TEST(RoffEscape, WritesOptionDashesAsMinusAndGuardsRoffsOwnCharacters) {
    // A dash that begins an option turns every dash of that word into a minus, so --frames-dir
    // gets three, while kp-up keeps its plain hyphen. A leading dot needs the \& guard because
    // roff would otherwise read the line as a request and not print it.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"--display none", "\\-\\-display none"},
        {"(--display none)", "(\\-\\-display none)"},
        {"--frames-dir DIR", "\\-\\-frames\\-dir DIR"},
        {"-h", "\\-h"},
        {"anti-clockwise kp-up", "anti-clockwise kp-up"},  // hyphens inside words stay
        {"it's 'x'", "it\\(aqs \\(aqx\\(aq"},
        {"a\\b", "a\\eb"},
        {".starts with a dot", "\\&.starts with a dot"},
        {"`cmd`", "\\(gacmd\\(ga"},
    };
    for (const auto& [text, roff] : cases) {
        EXPECT_EQ(packaging::roff_escape(text), roff) << text;
    }
}

TEST(ManPage, HasTheSectionsInTheUsualOrder) {
    const std::string man = page();
    // Some parts check a join as well as an order: the summary loses its capital and its full stop
    // to follow the name, and the extras' description comes before the intro from --help.
    const std::vector<std::string> order = {
        ".TH DEMO 6 \"2024-05-06\" \"demo 1.2.3\" \"Games Manual\"",
        ".SH NAME\ndemo \\- fly somewhere: a summary that runs over two lines\n",
        ".SH SYNOPSIS",
        ".SH DESCRIPTION\n.PP\ndemo is a demo.\n.PP\nWith no options",
        ".SH OPTIONS",
        ".PP\nHeadless, the run ends after 300 frames.",
        ".SH KEYS",
        ".SH EXIT STATUS\n0 after Escape, 2 for a bad command line.",
        ".SH ENVIRONMENT\n.TP\n\\fBDISPLAY\\fR\nthe X display a window opens on\n",
        ".SH FILES\n.TP\n\\fB~/.config/demo/settings\\fR\noptions read before the command line\n",
        ".SH EXAMPLES",
        ".SH SEE ALSO\n\\fBother\\fR(6), \\fBman\\fR(1)\n",
    };
    // Each search begins where the last match ended, so a section that is present but too early
    // counts as missing.
    std::size_t at = 0;
    for (const auto& part : order) {
        const auto found = man.find(part, at);
        // The test must stop here: adding to npos wraps round to a small number, and later parts
        // would then be searched for from near the top again.
        ASSERT_NE(found, std::string::npos) << "missing or out of order: " << part << "\n" << man;
        at = found + part.size();
    }
}

TEST(ManPage, WritesOptionsKeysAndExamplesAsRoff) {
    const std::string man = page();
    // Each choice is set in italics on its own, with the bars between them left plain. The Escape
    // entry shows a wrapped table text joined to one line, and the paragraph after it opened by a
    // new .PP so that it doesn't run on in the entry.
    for (const std::string part : {
             ".TP\n\\fB\\-\\-display\\fR \\fIauto\\fR|\\fIwindow\\fR|\\fInone\\fR\nwhere to show "
             "it",
             ".TP\n\\fB\\-o\\fR, \\fB\\-\\-output\\fR \\fIFILE.png\\fR\nwrite the last frame\n",
             ".TP\n\\fB\\-\\-fullscreen\\fR\nfill the screen\n",
             ".TP\n\\fBEscape\\fR\nexit, after a last frame\n.PP\nArrows act one frame late.\n",
             // Every dash of a command is a minus sign, so it can be copied into a shell.
             "demo \\-\\-display none \\-\\-keys \\(aqspace +10\\(aq\n",
         }) {
        EXPECT_NE(man.find(part), std::string::npos) << part << "\n" << man;
    }
}

// --help's table of the demo's keys is the KEYS section's: the page says it once, in that
// section, and keeps the paragraph only where there is no such section.
TEST(ManPage, SaysTheDemosKeysOnceInTheirSection) {
    // The text is in its escaped form, as the page would hold it. With a plain apostrophe the
    // search could never match, and the first check below would pass whatever the page said.
    const std::string note = ".PP\ndemo\\(aqs keys:";
    EXPECT_EQ(page().find(note), std::string::npos) << page();
    packaging::HelpText help;
    std::string error;
    ASSERT_TRUE(packaging::parse_help(fixture_help, &help, &error)) << error;
    // With no extras there is no KEYS section, so the keys must stay in the paragraph. This also
    // proves that the searched text is spelled right.
    EXPECT_NE(packaging::man_page(help, {}, "1.2.3", "2024-05-06").find(note), std::string::npos);
}

TEST(ManExtras, RefusesTextOutsideASectionAndNamesItsLine) {
    std::vector<ManSection> extras;
    std::string error;
    EXPECT_FALSE(packaging::parse_man_extras("# fine\nstray text\n= KEYS\n", &extras, &error));
    EXPECT_NE(error.find("line 2"), std::string::npos) << error;
}

}  // namespace
