// The terminal host: the terminal is the console until the mode switch, then
// shows the picture with chafa's character art on the alternate screen. Keys
// are read raw (no echo, no line editing) from the start through libtermkey;
// Ctrl-C still raises SIGINT, which the platform handles.
//
// The program's thread never waits on the terminal for long: the picture is
// written by a worker, and what this thread writes itself (the restore, the
// text held meanwhile) goes through a non-blocking descriptor of our own with
// a bound. A terminal that stops reading gets the rest from a child process
// when it reads again, while the run ends as asked.
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <termios.h>
#include <termkey.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "host/host.hpp"
#include "host/host_keys.hpp"
#include "host/terminal/terminal_caps.hpp"
#include "host/terminal/terminal_keys.hpp"
#include "host/terminal/terminal_output.hpp"
#include "host/terminal/terminal_picture.hpp"

namespace host {
namespace {

using Clock = std::chrono::steady_clock;

constexpr int input_fd = STDIN_FILENO;
constexpr int output_fd = STDOUT_FILENO;

// A lone Escape byte is the Escape key once this long passes without the rest
// of an escape sequence.
constexpr int escape_delay_ms = 50;

// Below this the picture is too coarse to be worth showing: 15 rows of cells
// make 30 lines of half blocks.
constexpr int min_columns = 40;
constexpr int min_rows = 15;

// Alternate screen with its own cursor save (1049), cursor hidden, cleared;
// and Alt (Meta) sent as ESC before the key (xterm's modes 1036 metaSendsEscape
// and 1039 altSendsEscape, their values saved first with XTSAVE, CSI ? Pm s):
// xterm's default, eightBitInput, sends Alt+P as the byte F0h (or U+00F0 as
// UTF-8), which no reader can tell from a typed "ð"; as ESC p it is Alt+P.
// Terminals that send ESC already ignore both.
constexpr std::string_view enter_picture =
    "\x1b[?1036;1039s\x1b[?1036;1039h\x1b[?1049h\x1b[?25l\x1b[0m\x1b[2J";
// Everything a run may have changed, undone in one write: a synchronised
// update left open, attributes, cursor, alternate screen, and the application
// keypad mode libtermkey switched on (DECCKM and DECKPNM back to normal, as a
// shell expects), and the Alt key's modes as they were (XTRESTORE, CSI ? Pm r).
// Images and the string of one cut short go first.
constexpr std::string_view restore_picture =
    "\x1b[?2026l\x1b[0m\x1b[2J\x1b[?25h\x1b[?1049l\x1b[?1l\x1b>\x1b[?1036;1039r";
constexpr char restore_keypad[] = "\x1b[?1l\x1b>";
// The application keypad modes again, after a stop.
constexpr char resume_keypad[] = "\x1b[?1h\x1b=";
// A sixel or kitty string cut short by a signal would swallow what follows:
// the string terminator ends it first.
constexpr std::string_view end_string = "\x1b\\";

// How long a restore, a stop or a continue waits for a terminal that is not
// reading before it leaves the rest to a child process or drops it.
constexpr int restore_timeout_ms = 200;
// How long that child waits for the terminal to read again.
constexpr unsigned restore_child_give_up_s = 3600;

// TERM when it is not set.
constexpr char fallback_term[] = "vt100";

// How long the terminal has to answer our queries, once, at start.
constexpr int query_timeout_ms = 200;
// The cell size assumed for pixels asked for on a terminal that does not say.
constexpr int assumed_cell_w_px = 8, assumed_cell_h_px = 16;

// How long a notice (a screenshot saved) stays on the last line.
constexpr auto notice_time = std::chrono::seconds(2);

// Set by SIGWINCH, read by the host's calls.
std::atomic<bool> window_changed{false};
void on_sigwinch(int) {
    window_changed.store(true);
}

// Ctrl+L: a terminal's usual key to repaint the screen. While the picture is
// up it is ours, not the program's.
bool is_redraw_key(const TermKeyKey& key) {
    return key.type == TERMKEY_TYPE_UNICODE && key.code.codepoint == 'l' &&
           (key.modifiers & TERMKEY_KEYMOD_CTRL) != 0;
}

// The keys that work the terminal while the picture is up, as in the window:
// Alt+P pauses, F12 and Ctrl+F5 save the picture, F1 shows these keys.
enum class HostKey { none, pause, screenshot, help };

HostKey host_key(const TermKeyKey& key) {
    const bool alt = (key.modifiers & TERMKEY_KEYMOD_ALT) != 0;
    const bool ctrl = (key.modifiers & TERMKEY_KEYMOD_CTRL) != 0;
    if (key.type == TERMKEY_TYPE_UNICODE && alt && !ctrl &&
        (key.code.codepoint == 'p' || key.code.codepoint == 'P')) {
        return HostKey::pause;
    }
    if (key.type == TERMKEY_TYPE_FUNCTION) {
        if (key.code.number == 12 || (ctrl && key.code.number == 5)) {
            return HostKey::screenshot;
        }
        if (key.code.number == 1 && !ctrl && !alt) {
            return HostKey::help;
        }
    }
    return HostKey::none;
}

bool same_terminal(int a, int b) {
    struct stat sa {
    }, sb{};
    return ::isatty(a) && ::isatty(b) && ::fstat(a, &sa) == 0 && ::fstat(b, &sb) == 0 &&
           S_ISCHR(sa.st_mode) && sa.st_rdev == sb.st_rdev;
}

// Holds the signals that end or stop the process for its lifetime, so that
// a restore, a suspend or the switch to the picture is never seen half done.
class HeldSignals {
public:
    HeldSignals() {
        sigset_t signals;
        sigemptyset(&signals);
        for (int sig : {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGTSTP}) {
            sigaddset(&signals, sig);
        }
        pthread_sigmask(SIG_BLOCK, &signals, &previous_);
    }
    ~HeldSignals() { pthread_sigmask(SIG_SETMASK, &previous_, nullptr); }
    HeldSignals(const HeldSignals&) = delete;
    HeldSignals& operator=(const HeldSignals&) = delete;

private:
    sigset_t previous_;
};

class TerminalHost final : public Host {
public:
    bool open(const HostOptions& options, std::string* why);
    ~TerminalHost() override;

    void console_write(std::string_view text) override;
    bool holds_output() const override { return graphics_ && !shut_down_.load(); }
    bool begin_graphics(std::string* why) override;
    void present(const vga::Frame& frame) override;
    Events pump() override;
    Events wait(std::int64_t timeout_ns) override;
    void shutdown() override;
    void restore_from_signal() override { restore(); }
    void suspend_from_signal() override;
    void resume_from_signal() override;
    std::string held_output() override { return std::exchange(held_, {}); }
    const PresentLog& present_log() const override { return log_; }
    void set_paused(bool paused) override;
    void notice(std::string_view text) override;

private:
    void restore(std::string_view then = {});
    void choose_style(const HostOptions& options);
    std::size_t write_bounded(std::string_view bytes);
    void read_keys(Events& out, bool input_ready);
    void notice_resize();
    void show_message();

    TermKey* termkey_ = nullptr;
    std::string title_;
    // Our own non-blocking descriptor of the terminal: every write of ours
    // (and the worker's) goes through it. Standard output when it cannot be
    // opened again, which then blocks as it always did.
    int out_fd_ = output_fd;
    struct termios saved_termios_ {};
    struct termios raw_termios_ {};
    struct sigaction saved_sigwinch_ {};
    PictureStyle style_;
    std::string typed_early_;       // keys that came with the terminal's answers
    std::string restore_sequence_;  // written whole by restore()
    std::unique_ptr<TerminalPicture> picture_;
    PresentLog log_;  // the picture's, taken at shutdown

    // Read by restore(), which may run in a signal handler: lock-free atomics,
    // set after the plain data they guard. Each step of the restore is claimed
    // by exchanging its flag, so it is done once whoever gets there first.
    std::atomic<bool> shut_down_{false};
    std::atomic<bool> sigwinch_installed_{false};
    std::atomic<bool> screen_owned_{false};
    std::atomic<bool> termios_changed_{false};
    std::atomic<bool> keypad_changed_{false};
    // Set while the process is stopped, and by the continue for the program's
    // thread to ask for a full redraw.
    std::atomic<bool> suspended_{false};
    std::atomic<bool> resumed_{false};

    bool graphics_ = false;
    std::string held_;

    // The last line: a notice for a moment, else the key help while F1 has
    // it up, else "paused" while the machine is.
    bool paused_ = false;
    bool help_shown_ = false;
    std::string notice_;
    Clock::time_point notice_until_{};
    std::string message_;  // what the last line shows now

    // A partial key sequence (a lone Escape so far) waiting for the escape delay.
    bool escape_waiting_ = false;
    Clock::time_point escape_since_{};
};

bool TerminalHost::open(const HostOptions& options, std::string* why) {
    auto fail = [&](std::string reason) {
        if (why) {
            *why = std::move(reason);
        }
        return false;
    };
    if (!same_terminal(input_fd, output_fd)) {
        return fail(
            "--display terminal: standard input and output are not the same terminal (one is "
            "redirected or not a terminal); run it in a terminal without redirecting them, or "
            "use --display window or --display none");
    }
    title_ = options.title;
    if (const int fd = open_terminal_output(); fd >= 0) {
        out_fd_ = fd;
    }
    // Without TERM the key reader has no description to read and gives up
    // the whole process; an unknown name is fine (it falls back to the
    // common escape sequences). A missing one is taken as the plainest
    // terminal, which every emulator understands.
    if (const char* term = std::getenv("TERM"); term == nullptr || *term == '\0') {
        ::setenv("TERM", fallback_term, 1);
        std::fprintf(stderr,
                     "%s: TERM is not set: taken as %s; set it to your terminal's name, e.g. "
                     "TERM=xterm-256color\n",
                     options.title.c_str(), fallback_term);
    }
    if (::tcgetattr(input_fd, &saved_termios_) != 0) {
        return fail(std::string("cannot read the terminal's settings: ") + std::strerror(errno));
    }
    // Raw keys: no echo, no line editing, no flow control, CR kept as CR.
    // ISIG stays so that Ctrl-C raises SIGINT and Ctrl+Z SIGTSTP for the
    // platform to handle; the quit character is switched off, since a core
    // dump would leave the terminal raw.
    struct termios& raw = raw_termios_;
    raw = saved_termios_;
    raw.c_iflag &= ~(IXON | ICRNL | INLCR | IGNCR);
    raw.c_lflag &= ~(ICANON | ECHO | IEXTEN);
    raw.c_lflag |= ISIG;
    raw.c_cc[VMIN] = 1;
    raw.c_cc[VTIME] = 0;
    raw.c_cc[VQUIT] = _POSIX_VDISABLE;
    termios_changed_.store(true);
    if (::tcsetattr(input_fd, TCSANOW, &raw) != 0) {
        const std::string reason =
            std::string("cannot set the terminal's mode: ") + std::strerror(errno);
        shutdown();
        return fail(reason);
    }
    choose_style(options);
    termkey_ = termkey_new(input_fd, TERMKEY_FLAG_NOTERMIOS | TERMKEY_FLAG_CONVERTKP);
    if (!termkey_) {
        shutdown();
        return fail("cannot read keys from the terminal (libtermkey)");
    }
    keypad_changed_.store(true);  // libtermkey has sent the keypad-transmit sequence
    termkey_set_waittime(termkey_, escape_delay_ms);
    if (!typed_early_.empty()) {
        termkey_push_bytes(termkey_, typed_early_.data(), typed_early_.size());
    }
    return true;
}

// Colours from the environment and the databases unless the user chose;
// pixels from those and the terminal's answers, asked once, before anything
// else is written, so that no key the user types is taken for an answer.
void TerminalHost::choose_style(const HostOptions& options) {
    const TerminalSays says = read_terminal_environment();
    style_.colours =
        options.colours != TerminalColours::automatic ? options.colours : choose_colours(says);
    style_.pixels = TerminalPixels::cells;
    if (options.pixels == TerminalPixels::cells) {
        return;
    }
    // The Linux console has no pixels to offer and would print a query it
    // does not know; a dumb terminal answers nothing.
    const bool can_ask = says.term != "linux" && says.term != "dumb";
    TerminalAnswers answers;
    if (can_ask) {
        answers = ask_terminal(input_fd, out_fd_, true, query_timeout_ms);
        typed_early_ = answers.other;
    }
    struct winsize ws {};
    const bool winsize_pixels = ::ioctl(output_fd, TIOCGWINSZ, &ws) == 0 && ws.ws_col > 0 &&
                                ws.ws_row > 0 && ws.ws_xpixel >= ws.ws_col &&
                                ws.ws_ypixel >= ws.ws_row;
    if (!winsize_pixels && answers.cell_width_px > 0 && answers.cell_height_px > 0) {
        style_.cell_width_px = answers.cell_width_px;
        style_.cell_height_px = answers.cell_height_px;
    }
    const bool size_known = winsize_pixels || style_.cell_width_px > 0;
    if (options.pixels == TerminalPixels::automatic) {
        style_.pixels = choose_pixels(says, answers, size_known);
    } else {
        std::string note;
        style_.pixels = check_forced_pixels(options.pixels, says, answers, &note);
        if (!note.empty()) {
            std::fprintf(stderr, "%s: %s\n", options.title.c_str(), note.c_str());
        }
        if (style_.pixels != TerminalPixels::cells && !size_known) {
            style_.cell_width_px = assumed_cell_w_px;
            style_.cell_height_px = assumed_cell_h_px;
        }
    }
}

TerminalHost::~TerminalHost() {
    shutdown();
    picture_.reset();  // its worker writes to out_fd_ until it ends
    if (out_fd_ != output_fd) {
        ::close(out_fd_);
    }
    if (termkey_) {
        // Writes libtermkey's own keypad reset and leaves termios alone
        // (NOTERMIOS); shutdown() has already restored the settings.
        termkey_destroy(termkey_);
    }
}

// A stop signal arriving halfway would find the steps claimed and skip them,
// then end the process with the terminal half restored: hold those signals
// until the restore is done.
// The text the program printed while the picture was up follows the restore
// here, through the same bounded writes; the platform gets none back.
void TerminalHost::shutdown() {
    const HeldSignals held;
    const bool first = !shut_down_.load();
    restore(first ? std::string_view(held_) : std::string_view());
    if (first) {
        held_.clear();
    }
    if (picture_) {
        log_ = picture_->log();
    }
}

std::size_t TerminalHost::write_bounded(std::string_view bytes) {
    return write_within(out_fd_, bytes.data(), bytes.size(), restore_timeout_ms);
}

// Only async-signal-safe calls (write, poll, tcflush, tcsetattr, sigaction,
// nanosleep, fork) on data prepared in advance: the platform calls this from
// its signal handlers. `then` is written after the restore sequence.
void TerminalHost::restore(std::string_view then) {
    shut_down_.store(true);
    const bool keypad = keypad_changed_.exchange(false);
    std::string_view sequence;
    if (screen_owned_.exchange(false)) {
        picture_->silence();  // no more pictures after the restore sequence
        // Nothing of the picture reached the terminal: its screen is as it
        // was, and clearing it would lose the banner.
        sequence = picture_->started() ? std::string_view(restore_sequence_)
                                       : std::string_view(restore_keypad);
    } else if (keypad) {
        sequence = restore_keypad;
    }
    const std::size_t sequence_written = write_bounded(sequence);
    // The settings go back before the text held meanwhile is written: its newlines need the
    // output processing (OPOST, ONLCR) that was off while the picture was up.
    if (termios_changed_.exchange(false)) {
        ::tcflush(input_fd, TCIFLUSH);  // keys typed at the picture are not for the shell
        ::tcsetattr(input_fd, TCSANOW, &saved_termios_);
    }
    std::size_t then_written = 0;
    if (sequence_written == sequence.size()) {
        then_written = write_bounded(then);
    }
    if (sigwinch_installed_.exchange(false)) {
        ::sigaction(SIGWINCH, &saved_sigwinch_, nullptr);
    }
    // A terminal not reading now may read again once we are gone: what it
    // has not taken is left to a child to write then.
    // A terminal that took it all may still have no room for the process's last
    // lines: bytes written without output processing are taken past the room that
    // a write with it waits for. The child relays those lines too.
    sequence.remove_prefix(sequence_written);
    then.remove_prefix(then_written);
    if (!sequence.empty() || !then.empty() || !terminal_has_room(out_fd_)) {
        write_when_read(out_fd_, sequence.data(), sequence.size(), then.data(), then.size(),
                        restore_child_give_up_s);
    }
}

// The process is about to stop: the shell gets the terminal as it was
// (main screen, cursor shown, keypad modes off, cooked), and the picture's
// worker writes nothing until the continue.
void TerminalHost::suspend_from_signal() {
    if (shut_down_.load() || suspended_.exchange(true)) {
        return;
    }
    if (screen_owned_.load()) {
        picture_->hold();
        if (picture_->started()) {
            write_bounded(restore_sequence_);
        }
    } else if (keypad_changed_.load()) {
        write_bounded(restore_keypad);
    }
    // TCSANOW, not TCSADRAIN: a terminal that is not reading would never drain.
    if (termios_changed_.load()) {
        ::tcsetattr(input_fd, TCSANOW, &saved_termios_);
    }
}

// Continued: raw keys, keypad modes, the alternate screen with the cursor
// hidden, and the program's thread told to draw the whole picture.
void TerminalHost::resume_from_signal() {
    if (!suspended_.exchange(false) || shut_down_.load()) {
        return;
    }
    if (termios_changed_.load()) {
        ::tcsetattr(input_fd, TCSANOW, &raw_termios_);
    }
    if (keypad_changed_.load()) {
        write_bounded(resume_keypad);
    }
    if (screen_owned_.load()) {
        if (picture_->started()) {
            write_bounded(enter_picture);
        }
        picture_->release();
        resumed_.store(true);
    }
}

void TerminalHost::console_write(std::string_view text) {
    // Before the mode switch the platform writes to the terminal itself.
    if (holds_output()) {
        held_.append(text);
    }
}

bool TerminalHost::begin_graphics(std::string* why) {
    if (shut_down_.load()) {
        if (why) {
            *why = "the terminal has been given back";
        }
        return false;
    }
    struct winsize ws {};
    if (::ioctl(output_fd, TIOCGWINSZ, &ws) != 0 || ws.ws_col == 0 || ws.ws_row == 0) {
        if (why) {
            *why = "cannot tell the terminal's size";
        }
        return false;
    }
    if (ws.ws_col < min_columns || ws.ws_row < min_rows) {
        if (why) {
            *why = "the terminal is " + std::to_string(ws.ws_col) + "x" +
                   std::to_string(ws.ws_row) + " characters; the picture needs at least " +
                   std::to_string(min_columns) + "x" + std::to_string(min_rows);
        }
        return false;
    }

    const HeldSignals held;
    struct sigaction action {};
    action.sa_handler = on_sigwinch;
    sigemptyset(&action.sa_mask);
    action.sa_flags = 0;  // no SA_RESTART: a resize wakes wait()'s poll
    window_changed.store(false);
    sigwinch_installed_.store(::sigaction(SIGWINCH, &action, &saved_sigwinch_) == 0);

    std::fflush(stdout);  // whatever the platform printed goes to the main screen
    // The picture's bytes go to the terminal as they are: with output processing (OPOST) on,
    // the kernel's terminal layer looks at every byte of every picture for a newline to turn
    // into CR LF, most of the cost of writing a large picture. Nothing written while the
    // picture is up has a bare newline (cursor moves and escape codes place everything);
    // restore() and suspend_from_signal() give the terminal its own settings back, OPOST
    // included, before any text with newlines is written.
    raw_termios_.c_oflag &= ~static_cast<tcflag_t>(OPOST);
    if (termios_changed_.load()) {
        ::tcsetattr(input_fd, TCSANOW, &raw_termios_);
    }
    // The worker takes the terminal to the picture's screen with its first
    // picture: this thread writes nothing here.
    picture_ = std::make_unique<TerminalPicture>(out_fd_, style_, std::string(enter_picture));
    if (style_.pixels != TerminalPixels::cells) {
        restore_sequence_ = end_string;
        restore_sequence_ += picture_->erase_sequence();
    }
    restore_sequence_ += restore_picture;
    screen_owned_.store(true);
    graphics_ = true;
    return true;
}

void TerminalHost::present(const vga::Frame& frame) {
    if (!graphics_ || shut_down_.load() || frame.width <= 0 || frame.height <= 0) {
        return;
    }
    notice_resize();
    picture_->show(frame);
}

void TerminalHost::notice_resize() {
    const bool resumed = resumed_.exchange(false);
    if (graphics_ && (window_changed.exchange(false) || resumed)) {
        picture_->redraw();
    }
}

void TerminalHost::read_keys(Events& out, bool input_ready) {
    if (input_ready) {
        if (termkey_advisereadable(termkey_) == TERMKEY_RES_EOF) {
            out.hangup = true;  // the terminal has gone
        }
    }
    TermKeyKey key;
    for (;;) {
        const TermKeyResult result = termkey_getkey(termkey_, &key);
        if (result == TERMKEY_RES_KEY) {
            escape_waiting_ = false;
            if (graphics_ && is_redraw_key(key)) {
                picture_->redraw();  // the user's way to say the screen is spoiled
                continue;
            }
            if (graphics_) {
                const HostKey host = host_key(key);
                if (host == HostKey::pause) {
                    out.press_pause();
                    continue;
                }
                if (host == HostKey::screenshot) {
                    out.screenshot = true;
                    continue;
                }
                if (host == HostKey::help) {
                    help_shown_ = !help_shown_;
                    show_message();
                    continue;
                }
            }
            const auto records = keys_for_termkey(key);
            out.keys.insert(out.keys.end(), records.begin(), records.end());
            continue;
        }
        if (result == TERMKEY_RES_AGAIN) {
            // A partial sequence (a lone Escape so far): give it the delay.
            const auto now = Clock::now();
            if (!escape_waiting_) {
                escape_waiting_ = true;
                escape_since_ = now;
            } else if (now - escape_since_ >= std::chrono::milliseconds(escape_delay_ms)) {
                escape_waiting_ = false;
                if (termkey_getkey_force(termkey_, &key) == TERMKEY_RES_KEY) {
                    const auto records = keys_for_termkey(key);
                    out.keys.insert(out.keys.end(), records.begin(), records.end());
                }
                continue;
            }
        } else if (result == TERMKEY_RES_EOF) {
            out.hangup = true;
        }
        return;
    }
}

Events TerminalHost::pump() {
    Events out;
    if (shut_down_.load()) {
        return out;
    }
    pollfd fd{input_fd, POLLIN, 0};
    const bool ready = ::poll(&fd, 1, 0) > 0 && (fd.revents & (POLLIN | POLLHUP));
    read_keys(out, ready);
    notice_resize();
    if (!notice_.empty() && Clock::now() >= notice_until_) {
        notice_.clear();
        show_message();
    }
    return out;
}

void TerminalHost::set_paused(bool paused) {
    paused_ = paused;
    show_message();
}

void TerminalHost::notice(std::string_view text) {
    notice_ = text;
    notice_until_ = Clock::now() + notice_time;
    show_message();
}

void TerminalHost::show_message() {
    std::string text;
    if (!notice_.empty()) {
        text = notice_;
    } else if (help_shown_) {
        text = terminal_key_line();  // the keys that work the terminal, not the program
    } else if (paused_) {
        text = paused_text(title_, false);
    }
    if (text != message_ && graphics_ && picture_) {
        message_ = text;
        picture_->set_message(std::move(text));
    }
}

Events TerminalHost::wait(std::int64_t timeout_ns) {
    const auto deadline =
        Clock::now() + std::chrono::nanoseconds(std::max<std::int64_t>(timeout_ns, 0));
    for (;;) {
        Events out = pump();
        const auto now = Clock::now();
        if (shut_down_.load() || !out.empty() || now >= deadline) {
            return out;
        }
        auto until = deadline;
        if (escape_waiting_) {
            until = std::min(until, escape_since_ + std::chrono::milliseconds(escape_delay_ms));
        }
        const auto ms = std::chrono::ceil<std::chrono::milliseconds>(until - now).count();
        pollfd fd{input_fd, POLLIN, 0};
        ::poll(&fd, 1, static_cast<int>(std::clamp<std::int64_t>(ms, 1, 1000)));
        // Whatever woke us (a key, the escape delay, a resize or the
        // deadline), the next pump() sorts it out.
    }
}

}  // namespace

std::unique_ptr<Host> make_terminal_host(const HostOptions& options, std::string* why) {
    auto terminal = std::make_unique<TerminalHost>();
    if (!terminal->open(options, why)) {
        return nullptr;
    }
    return terminal;
}

bool terminal_reachable() {
    return same_terminal(input_fd, output_fd);
}

}  // namespace host
