// Tests of what a terminal is taken to show.
#include "host/terminal/terminal_caps.hpp"

#include <gtest/gtest.h>

#include <cstdlib>

namespace host {
namespace {

using C = TerminalColours;
using P = TerminalPixels;

// Checks how colour depth and a pixel protocol are chosen from three sources: the environment, the
// terminal databases and the terminal's own replies. The colour tests pass a TerminalSays, built
// by hand or read from the live environment, to choose_colours(). The pixel tests pair it with a
// TerminalAnswers whose flags are set directly, while a separate test fills that struct from raw
// reply bytes. One test changes TERM and COLORTERM for the whole process and puts them back at its
// end.
TerminalSays says(const char* colorterm, int terminfo, bool chafa_truecolor, bool chafa_256,
                  bool chafa_16) {
    TerminalSays s;
    s.colorterm = colorterm;
    s.terminfo_colours = terminfo;
    s.chafa_truecolor = chafa_truecolor;
    s.chafa_256 = chafa_256;
    s.chafa_16 = chafa_16;
    return s;
}

TEST(TerminalCaps, ColoursFromTheEnvironmentAndTheDatabases) {
    struct Case {
        const char* what;
        TerminalSays s;
        C want;
    };
    // The rows fix which source wins. COLORTERM beats terminfo's -1, and -1 beats chafa's 256,
    // while -2 leaves the decision to chafa. A terminfo count of 8 becomes 16 where chafa reports
    // 16 colours and stays 8 where it reports nothing.
    const Case cases[] = {
        {"COLORTERM=truecolor", says("truecolor", 8, false, true, true), C::truecolor},
        {"COLORTERM=24bit", says("24bit", -1, false, false, false), C::truecolor},
        {"xterm-256color", says("", 256, true, true, true), C::truecolor},
        {"tmux-256color", says("", 256, false, true, true), C::indexed_256},
        {"xterm: eight in terminfo, the bright eight work", says("", 8, false, true, true),
         C::indexed_16},
        {"an eight-colour terminal chafa knows nothing of", says("", 8, false, false, false),
         C::indexed_8},
        {"sixteen in terminfo", says("", 16, false, true, true), C::indexed_16},
        {"vt100: no colours", says("", -1, false, true, true), C::none},
        {"not in terminfo: chafa decides", says("", -2, false, true, true), C::indexed_256},
        {"24-bit in terminfo", says("", 1 << 24, false, true, true), C::truecolor},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(choose_colours(c.s), c.want) << c.what;
    }
}

// The whole chain through the real databases, for terminals every Debian has.
TEST(TerminalCaps, RealDatabases) {
    struct Case {
        const char* term;
        C want;
    };
    // These results also depend on the terminfo and chafa data on the machine, so a failure here
    // while the table above passes points at that data or at read_terminal_environment().
    const Case cases[] = {
        {"linux", C::indexed_16},
        {"xterm", C::indexed_16},
        {"xterm-256color", C::truecolor},
        {"vt100", C::none},
    };
    const char* saved_term = std::getenv("TERM");
    const char* saved_colorterm = std::getenv("COLORTERM");
    // Copied before the first change, because setenv() and unsetenv() may invalidate what getenv()
    // returned. Afterwards the old pointers serve only as null checks, which keep an unset
    // variable apart from an empty one.
    const std::string term_before = saved_term ? saved_term : "";
    const std::string colorterm_before = saved_colorterm ? saved_colorterm : "";
    // A COLORTERM of truecolor left over from the developer's shell would decide the rows by
    // itself, vt100 included.
    unsetenv("COLORTERM");
    for (const Case& c : cases) {
        setenv("TERM", c.term, 1);
        // EXPECT rather than ASSERT: a failing row must not leave the test before the variables
        // are restored.
        EXPECT_EQ(choose_colours(read_terminal_environment()), c.want) << c.term;
    }
    if (saved_term) {
        setenv("TERM", term_before.c_str(), 1);
    } else {
        unsetenv("TERM");
    }
    // No else is needed, since COLORTERM has been unset since before the loop.
    if (saved_colorterm) {
        setenv("COLORTERM", colorterm_before.c_str(), 1);
    }
}

TEST(TerminalCaps, AnswersToTheQueries) {
    struct Case {
        const char* what;
        std::string bytes;
        bool complete, sixel, kitty;
        int cell_w, cell_h;
        std::string other;
    };
    // The device attributes reply, ESC [ ? ... c, completes the answers, and a 4 among its
    // parameters means sixel. The cell size reply gives height before width: 6;20;10t is 10 wide
    // and 20 high. An unfinished reply sets no flag, even with its 4 already there, and is not
    // handed on as typed keys.
    const Case cases[] = {
        {"xterm as a VT340", "\x1b[?63;1;2;4;6;9;15;22c", true, true, false, 0, 0, ""},
        {"a VT220 without graphics", "\x1b[?62;22c", true, false, false, 0, 0, ""},
        {"kitty", "\x1b_Gi=31;OK\x1b\\\x1b[6;20;10t\x1b[?62;c", true, false, true, 10, 20, ""},
        {"kitty graphics refused", "\x1b_Gi=31;EINVAL:bad\x1b\\\x1b[?62c", true, false, false, 0, 0,
         ""},
        {"keys typed around the answers", "x\x1b[A\x1b[?62;4cq", true, true, false, 0, 0,
         "x\x1b[Aq"},
        {"answer still coming", "\x1b[?63;4", false, false, false, 0, 0, ""},
        {"no answer, only keys", "ab", false, false, false, 0, 0, "ab"},
    };
    for (const Case& c : cases) {
        TerminalAnswers a;
        EXPECT_EQ(parse_terminal_answers(c.bytes, &a), c.complete) << c.what;
        EXPECT_EQ(a.sixel, c.sixel) << c.what;
        EXPECT_EQ(a.kitty, c.kitty) << c.what;
        EXPECT_EQ(a.cell_width_px, c.cell_w) << c.what;
        EXPECT_EQ(a.cell_height_px, c.cell_h) << c.what;
        EXPECT_EQ(a.other, c.other) << c.what;
    }
}

TEST(TerminalCaps, PixelsOnlyWhereTheTerminalDrawsThemAndTheCellSizeIsKnown) {
    TerminalSays plain, foot, kitty;
    foot.chafa_sixel = true;
    kitty.chafa_kitty = true;
    TerminalAnswers none, sixel;
    sixel.sixel = true;
    // A reply or chafa's database is enough alone for sixel, and kitty wins when both protocols
    // are there. With the last argument false, the cell size is unknown and even a doubly
    // confirmed sixel gives cells.
    EXPECT_EQ(choose_pixels(plain, none, true), P::cells);
    EXPECT_EQ(choose_pixels(plain, sixel, true), P::sixel);
    EXPECT_EQ(choose_pixels(foot, none, true), P::sixel);
    EXPECT_EQ(choose_pixels(kitty, sixel, true), P::kitty);
    EXPECT_EQ(choose_pixels(foot, sixel, false), P::cells);
    // The Linux console would print the kitty query; it is not sent there.
    EXPECT_EQ(terminal_queries(false).find("\x1b_G"), std::string::npos);
    // The attributes query has to come last, as its reply is what ends the wait; 3 is the length
    // of ESC [ c.
    EXPECT_EQ(terminal_queries(true).rfind("\x1b[c"), terminal_queries(true).size() - 3);
}

// A forced protocol the terminal does not confirm falls back to what it has,
// with one line that says why and what to use; a confirmed one is kept.
TEST(TerminalCaps, AForcedProtocolTheTerminalLacksFallsBackWithOneLine) {
    struct Case {
        const char* what;
        P forced;
        bool answered, sixel, kitty, chafa_sixel;
        P expected;
        const char* note_has;  // empty: no note
    };
    // The first two rows differ only in whether the terminal answered, and the note must tell
    // silence from an answer without sixel. Where the other protocol was confirmed it is used
    // before cells.
    const Case cases[] = {
        {"sixel, no answer at all", P::sixel, false, false, false, false, P::cells,
         "did not answer the sixel query"},
        {"sixel, answered without 4", P::sixel, true, false, false, false, P::cells,
         "no sixel (attribute 4)"},
        {"sixel where only kitty answers", P::sixel, true, false, true, false, P::kitty,
         "drawn in kitty instead"},
        {"kitty where only sixel answers", P::kitty, true, true, false, false, P::sixel,
         "drawn in sixel instead"},
        {"kitty, no answer", P::kitty, false, false, false, false, P::cells,
         "did not answer the kitty graphics query"},
        {"sixel answered", P::sixel, true, true, false, false, P::sixel, ""},
        {"sixel from chafa's database", P::sixel, false, false, false, true, P::sixel, ""},
        {"cells forced", P::cells, false, false, false, false, P::cells, ""},
    };
    for (const Case& c : cases) {
        TerminalSays says;
        says.chafa_sixel = c.chafa_sixel;
        TerminalAnswers answers;
        answers.device_attributes = c.answered;
        answers.sixel = c.sixel;
        answers.kitty = c.kitty;
        std::string note;
        EXPECT_EQ(check_forced_pixels(c.forced, says, answers, &note), c.expected) << c.what;
        // An empty note_has demands that nothing was written to the note.
        if (*c.note_has) {
            EXPECT_NE(note.find(c.note_has), std::string::npos) << c.what << ": " << note;
            EXPECT_NE(note.find("use --pixels auto"), std::string::npos) << c.what;
            EXPECT_EQ(note.find('\n'), std::string::npos) << c.what;
        } else {
            EXPECT_TRUE(note.empty()) << c.what << ": " << note;
        }
    }
}

}  // namespace
}  // namespace host
