// What a terminal can show: how many colours, and whether it draws real
// pixels (sixel or the kitty graphics protocol). Decided, as terminal picture
// tools do, from COLORTERM, TERM and the terminal databases (chafa's, which
// knows terminals by their environment, and terminfo), and from the
// terminal's own answers to the standard queries.
#pragma once

#include <string>
#include <string_view>

#include "host/host.hpp"

namespace host {

// What the environment and the databases say.
struct TerminalSays {
    std::string term;       // TERM
    std::string colorterm;  // COLORTERM
    // chafa's database, from the whole environment.
    bool chafa_truecolor = false, chafa_256 = false, chafa_16 = false;
    bool chafa_sixel = false, chafa_kitty = false;
    // terminfo's entry for TERM: its colours, -1 for none, -2 when TERM has
    // no entry; and whether it declares 24-bit colour (the RGB flag).
    int terminfo_colours = -2;
    bool terminfo_rgb = false;
};

TerminalSays read_terminal_environment();

// The terminal's answers to our queries: primary device attributes (whose
// attribute 4 is sixel graphics), a kitty graphics query, the cell size in
// pixels.
struct TerminalAnswers {
    bool device_attributes = false;  // the terminal answered at all
    bool sixel = false;
    bool kitty = false;
    int cell_width_px = 0, cell_height_px = 0;
    std::string other;  // bytes that were no answer: keys typed meanwhile
};

// Sorts the bytes read after the queries into answers; true once the device
// attributes answer, which every terminal sends last, is complete.
bool parse_terminal_answers(std::string_view bytes, TerminalAnswers* answers);

// The queries, as one write. The kitty query goes only to terminals that
// ignore what they do not know (not the Linux console, which would print it).
std::string terminal_queries(bool ask_kitty);

TerminalColours choose_colours(const TerminalSays& says);
// Cells unless the terminal speaks a pixel protocol and its cell size is known.
TerminalPixels choose_pixels(const TerminalSays& says, const TerminalAnswers& answers,
                             bool cell_size_known);

// A protocol forced with --pixels, checked against the terminal: kept when its
// answers or chafa's database say it has it; otherwise the other protocol if
// it has that, else cells, with *note set to one line saying so and what to
// use instead. A forced `cells` or `automatic` is returned as it is.
TerminalPixels check_forced_pixels(TerminalPixels forced, const TerminalSays& says,
                                   const TerminalAnswers& answers, std::string* note);

}  // namespace host

namespace host {

// Sends the queries on out_fd and reads the answers from in_fd (already raw)
// until the device attributes answer or timeout_ms pass.
TerminalAnswers ask_terminal(int in_fd, int out_fd, bool ask_kitty, int timeout_ms);

}  // namespace host
