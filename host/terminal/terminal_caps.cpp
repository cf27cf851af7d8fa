// Deciding what a terminal can show, from its environment, its database entry and its answers.
#include "host/terminal/terminal_caps.hpp"

#include <chafa.h>
#include <poll.h>
#include <term.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <chrono>
#include <cstdlib>
#include <vector>

namespace host {
namespace {

// Numbers of a CSI answer's parameter string ("?62;4;22" -> 62, 4, 22).
std::vector<int> parameters(std::string_view p) {
    // An empty or unreadable field leaves v at 0 and is still pushed, so later numbers keep their
    // positions: "6;;8" gives 6, 0, 8.
    std::vector<int> out;
    if (!p.empty() && (p.front() == '?' || p.front() == '>')) {
        p.remove_prefix(1);
    }
    while (!p.empty()) {
        // find returns npos when no semicolon is left, and the min turns that into the end of the
        // string.
        const std::size_t end = std::min(p.find(';'), p.size());
        int v = 0;
        std::from_chars(p.data(), p.data() + end, v);
        out.push_back(v);
        p.remove_prefix(std::min(end + 1, p.size()));
    }
    return out;
}

}  // namespace

// Collects the evidence that choose_colours and choose_pixels weigh, without writing to the
// terminal. A variable that is not set leaves its field at the default.
TerminalSays read_terminal_environment() {
    TerminalSays says;
    if (const char* t = std::getenv("TERM")) {
        says.term = t;
    }
    if (const char* c = std::getenv("COLORTERM")) {
        says.colorterm = c;
    }
    // The environment copy is needed only for the detection and is freed straight after it; info
    // is a reference of our own, released once the flags are read.
    gchar** environment = g_get_environ();
    ChafaTermInfo* info = chafa_term_db_detect(chafa_term_db_get_default(), environment);
    g_strfreev(environment);
    says.chafa_truecolor = chafa_term_info_have_seq(info, CHAFA_TERM_SEQ_SET_COLOR_FG_DIRECT);
    says.chafa_256 = chafa_term_info_have_seq(info, CHAFA_TERM_SEQ_SET_COLOR_FG_256);
    says.chafa_16 = chafa_term_info_have_seq(info, CHAFA_TERM_SEQ_SET_COLOR_FG_16);
    says.chafa_sixel = chafa_term_info_have_seq(info, CHAFA_TERM_SEQ_BEGIN_SIXELS);
    says.chafa_kitty =
        chafa_term_info_have_seq(info, CHAFA_TERM_SEQ_BEGIN_KITTY_IMMEDIATE_IMAGE_V1);
    chafa_term_info_unref(info);

    if (!says.term.empty()) {
        int status = 0;
        // setupterm replaces the global cur_term, so the previous one is kept and put back after
        // ours is deleted. Any other curses user in the process would otherwise lose its terminal.
        TERMINAL* previous = cur_term;
        // Passing &status makes setupterm return an error for an unknown terminal; with a null
        // pointer it would print a message and exit the program.
        if (setupterm(says.term.c_str(), -1, &status) == 0) {  // curses.h's OK
            // tigetnum gives -1 when the entry has no colour count, which choose_colours ends up
            // treating as no colours.
            says.terminfo_colours = tigetnum(const_cast<char*>("colors"));
            // tigetflag gives -1 when RGB is not a boolean capability, so only a positive result
            // counts.
            says.terminfo_rgb = tigetflag(const_cast<char*>("RGB")) > 0;
            del_curterm(cur_term);
            set_curterm(previous);
        }
    }
    return says;
}

// The device attributes request must stay last, because parse_terminal_answers stops at its answer
// and hands everything after it on as typed keys. The image id 31 is the one the parser looks for.
std::string terminal_queries(bool ask_kitty) {
    std::string q;
    if (ask_kitty) {
        // A 1x1 image query: a terminal with kitty graphics answers "OK".
        q += "\x1b_Gi=31,s=1,v=1,a=q,t=d,f=24;AAAA\x1b\\";
    }
    q += "\x1b[16t";  // the cell's size in pixels
    q += "\x1b[c";    // primary device attributes: answered by every terminal, last
    return q;
}

// Returns true once the device attributes have arrived, and false while more bytes may follow.
// Each call starts from the first byte and appends to a->other, so a caller that retries with a
// longer buffer needs a fresh TerminalAnswers. For example, ESC[6;16;8t followed by ESC[?62;4c
// sets a cell height of 16, a width of 8 and sixel.
bool parse_terminal_answers(std::string_view bytes, TerminalAnswers* a) {
    std::size_t i = 0;
    while (i < bytes.size()) {
        const std::string_view rest = bytes.substr(i);
        if (rest.rfind("\x1b_G", 0) == 0) {
            const std::size_t end = rest.find("\x1b\\");
            if (end == std::string_view::npos) {
                return false;  // the rest is still coming
            }
            const std::string_view body = rest.substr(3, end - 3);
            // A graphics answer with any other text, such as an error, is consumed without setting
            // kitty, so it does not end up among the keys.
            if (body.rfind("i=31;", 0) == 0 && body.substr(5) == "OK") {
                a->kitty = true;
            }
            i += end + 2;
            continue;
        }
        if (rest.rfind("\x1b[", 0) == 0) {
            std::size_t j = 2;
            while (j < rest.size() &&
                   ((rest[j] >= '0' && rest[j] <= '9') || rest[j] == ';' || rest[j] == '?')) {
                ++j;
            }
            // The sequence has no final byte yet: a read may have split it.
            if (j == rest.size()) {
                return false;
            }
            const std::string_view params = rest.substr(2, j - 2);
            const std::vector<int> p = parameters(params);
            if (rest[j] == 'c' && !params.empty() && params.front() == '?') {
                a->device_attributes = true;
                // Starts at 1 because the first number is the terminal's class, not a feature: in
                // "?62;4;22" only 4 and 22 are checked.
                for (std::size_t k = 1; k < p.size(); ++k) {
                    a->sixel = a->sixel || p[k] == 4;
                }
                a->other.append(rest.substr(j + 1));  // typed after it
                return true;
            }
            // The size report carries the height before the width.
            if (rest[j] == 't' && p.size() == 3 && p[0] == 6) {
                a->cell_height_px = p[1];
                a->cell_width_px = p[2];
                i += j + 1;
                continue;
            }
        }
        // Only one byte is taken at a time, so an arrow key's ESC[A fails the tests above and
        // still reaches other whole, in three steps.
        a->other += bytes[i];  // not an answer: a key typed meanwhile
        ++i;
    }
    return false;
}

// The tests run from the strongest evidence to the weakest, and the first that matches decides. An
// explicit 24-bit claim therefore wins even when terminfo lists only 256 colours.
TerminalColours choose_colours(const TerminalSays& s) {
    using C = TerminalColours;
    if (s.colorterm == "truecolor" || s.colorterm == "24bit" || s.terminfo_rgb ||
        s.terminfo_colours >= (1 << 24)) {
        return C::truecolor;
    }
    if (s.terminfo_colours == -2) {
        // terminfo does not know the terminal: chafa's database decides.
        return s.chafa_truecolor ? C::truecolor
               : s.chafa_256     ? C::indexed_256
               : s.chafa_16      ? C::indexed_16
                                 : C::indexed_8;
    }
    if (s.terminfo_colours >= 256) {
        // chafa knows which of these take 24-bit colour as well.
        return s.chafa_truecolor ? C::truecolor : C::indexed_256;
    }
    if (s.terminfo_colours >= 16) {
        return C::indexed_16;
    }
    if (s.terminfo_colours >= 8) {
        // Eight in terminfo, yet the bright eight of the aixterm codes work
        // wherever chafa knows the terminal (the Linux console, xterm, screen).
        return s.chafa_16 ? C::indexed_16 : C::indexed_8;
    }
    return C::none;
}

// Pixel images are laid out in multiples of the cell size, so without it only character cells
// remain. Kitty is preferred when both kinds are available.
TerminalPixels choose_pixels(const TerminalSays& s, const TerminalAnswers& a,
                             bool cell_size_known) {
    if (!cell_size_known) {
        return TerminalPixels::cells;
    }
    if (s.chafa_kitty || a.kitty) {
        return TerminalPixels::kitty;
    }
    if (s.chafa_sixel || a.sixel) {
        return TerminalPixels::sixel;
    }
    return TerminalPixels::cells;
}

// Returns the forced kind when the terminal supports it or when it needs no support, and leaves
// note untouched. Otherwise it picks the other pixel kind if that one is available, or else cells,
// and explains the switch in note.
TerminalPixels check_forced_pixels(TerminalPixels forced, const TerminalSays& says,
                                   const TerminalAnswers& answers, std::string* note) {
    const bool has_sixel = says.chafa_sixel || answers.sixel;
    const bool has_kitty = says.chafa_kitty || answers.kitty;
    if ((forced == TerminalPixels::sixel && has_sixel) ||
        (forced == TerminalPixels::kitty && has_kitty) ||
        (forced != TerminalPixels::sixel && forced != TerminalPixels::kitty)) {
        return forced;
    }
    TerminalPixels instead = TerminalPixels::cells;
    if (forced == TerminalPixels::sixel && has_kitty) {
        instead = TerminalPixels::kitty;
    } else if (forced == TerminalPixels::kitty && has_sixel) {
        instead = TerminalPixels::sixel;
    }
    // Only sixel and kitty get past the early return, so a two-way choice is enough here and
    // below.
    const char* name = forced == TerminalPixels::sixel ? "sixel" : "kitty";
    const char* instead_name = instead == TerminalPixels::kitty   ? "kitty"
                               : instead == TerminalPixels::sixel ? "sixel"
                                                                  : "cells";
    std::string why;
    if (forced == TerminalPixels::sixel) {
        // Separates a terminal that answered without listing sixel from one that never answered.
        why = answers.device_attributes
                  ? "the terminal's device attributes have no sixel (attribute 4)"
                  : "the terminal did not answer the sixel query (device attributes)";
    } else {
        why = "the terminal did not answer the kitty graphics query";
    }
    *note = "--pixels " + std::string(name) + ": " + why + ", so the picture is drawn in " +
            instead_name + " instead; use --pixels auto here, or a terminal with " +
            (forced == TerminalPixels::sixel ? "sixel (foot, WezTerm, xterm -ti vt340)"
                                             : "kitty graphics (kitty, WezTerm, Konsole)");
    return instead;
}

// Sends the queries, then reads until the device attributes arrive or the time runs out. in_fd
// must already be out of line mode, since the answers contain no newline and would otherwise be
// held back.
TerminalAnswers ask_terminal(int in_fd, int out_fd, bool ask_kitty, int timeout_ms) {
    using Clock = std::chrono::steady_clock;
    TerminalAnswers answers;
    const std::string queries = terminal_queries(ask_kitty);
    // A partial write counts as failure and returns empty answers without waiting.
    if (::write(out_fd, queries.data(), queries.size()) != static_cast<ssize_t>(queries.size())) {
        return answers;
    }
    // Fixed once, so timeout_ms limits the whole exchange and not each read.
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeout_ms);
    std::string bytes;
    for (;;) {
        // Rounded up, so a last 0.4 ms still becomes a wait of 1 rather than ending the loop
        // early.
        const auto left =
            std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()).count();
        if (left <= 0) {
            break;
        }
        pollfd fd{in_fd, POLLIN, 0};
        const int ready = ::poll(&fd, 1, static_cast<int>(left));
        // A signal interrupted the wait; the time left is worked out again before the next poll.
        if (ready < 0 && errno == EINTR) {
            continue;
        }
        if (ready <= 0 || !(fd.revents & POLLIN)) {
            break;
        }
        char buffer[256];
        const ssize_t n = ::read(in_fd, buffer, sizeof buffer);
        if (n <= 0) {
            break;
        }
        bytes.append(buffer, static_cast<std::size_t>(n));
        // All bytes so far are parsed again into a fresh result, which handles answers split
        // between reads and keeps typed keys from being added twice.
        TerminalAnswers parsed;
        if (parse_terminal_answers(bytes, &parsed)) {
            return parsed;
        }
    }
    // No answer: whatever came was typed, and is kept for the keys.
    answers.other = bytes;
    return answers;
}

}  // namespace host
