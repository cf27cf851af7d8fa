// Where frames go and keys come from. A host is pulled by the platform: it is
// told about console text, the switch to graphics and each displayed frame,
// and asked for keys and events. It never calls into the programs.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "host/host_keys.hpp"
#include "host/key_record.hpp"
#include "host/present_log.hpp"
#include "vga/frame.hpp"

namespace host {

struct Inspection;

// Events::slow_factor: the next slower speed after the one now (after 1/16,
// full speed again); -N: N steps slower, as N presses of the key in one
// batch of events ask.
inline constexpr int slower_than_now = -1;

// `steps` speeds slower than `factor` (1, 2, 4, 8, 16, then 1 again).
inline int slower_by(int factor, int steps) {
    for (int i = 0; i < steps; ++i) {
        factor = factor >= 16 ? 1 : 2 * factor;
    }
    return factor;
}

// Two slow-motion requests one after the other, as one: a set speed then
// steps slower is a set speed; steps then more steps add up; a set speed
// replaces what came before.
inline int then_slow_factor(int first, int then) {
    if (then < 0) {
        return first > 0 ? slower_by(first, -then) : first + then;
    }
    return then != 0 ? then : first;
}

// What a host reports back when pumped.
struct Events {
    std::vector<KeyRecord> keys;  // in the order typed
    bool quit = false;            // window closed or the user asked to leave
    bool hangup = false;          // the terminal has gone: ends as SIGHUP would
    // Host keys, which never reach the program: pause or resume the whole
    // machine, save the picture now on screen, start or stop a video.
    bool toggle_pause = false;
    bool screenshot = false;
    bool toggle_recording = false;
    // Time: run exactly one frame and pause (paused or not), and the slow
    // motion: 1 (full speed), 2, 4, 8 or 16 times slower, or so many steps
    // slower than now (slower_than_now, or less); 0 leaves it.
    bool step = false;
    int slow_factor = 0;
    // Where in `keys` the last pause press fell: the keys before it were
    // typed in the state before it (running or paused), the rest in the state
    // after. A host that cannot tell leaves it past the end: all before.
    std::size_t keys_before_pause = all_keys;
    static constexpr std::size_t all_keys = static_cast<std::size_t>(-1);
    // The inspector's watchpoints, as its editor leaves them (the whole
    // list), and a frame of the look-back to show (frames before the newest;
    // -1 none asked).
    std::optional<std::vector<std::string>> watchpoints;
    int look_back = -1;

    void press_pause() {
        toggle_pause = !toggle_pause;
        keys_before_pause = keys.size();
    }
    void merge(Events more);
    bool empty() const {
        return keys.empty() && !quit && !hangup && !toggle_pause && !screenshot &&
               !toggle_recording && !step && slow_factor == 0 && !watchpoints && look_back < 0;
    }
};

class Host {
public:
    virtual ~Host() = default;

    // Text the program printed, as printed. The platform also writes it to
    // standard output at once, unless holds_output() says the host owns the
    // terminal (a terminal showing the picture): then the host keeps it and
    // held_output() hands it back once the terminal is restored.
    virtual void console_write(std::string_view text) = 0;
    virtual bool holds_output() const { return false; }

    // The mode switch. Returns false, with a one-line reason in *why, when no
    // picture can be shown (no display, terminal too small ...).
    virtual bool begin_graphics(std::string* why) = 0;

    // A frame scanned out at vertical retrace: after begin_graphics, every
    // graphics frame; before it, the text screen's frames, to a host that
    // shows_text().
    virtual void present(const vga::Frame& frame) = 0;

    // Whether the host shows the adapter's text screen before the mode
    // switch (the window, which is the whole screen) rather than leaving the
    // text to the terminal it runs in.
    virtual bool shows_text() const { return false; }

    // Whether present() needs every frame's pixels. A host that does not look
    // at the picture (headless without recorders) lets the adapter skip scan-out.
    virtual bool wants_frames() const { return true; }

    // Collect what happened since the last call, without blocking.
    virtual Events pump() = 0;

    // Block until something happens or timeout_ns passes (real clock only),
    // then return what happened. The default just sleeps.
    virtual Events wait(std::int64_t timeout_ns);

    // Sleep precisely for a short time (a couple of milliseconds at most),
    // the last stretch of a wait for an instant. The default sleeps the
    // thread; a host whose program shares its thread with a page's event loop
    // (the browser) yields to that loop instead of holding it.
    virtual void sleep_precisely(std::int64_t ns);
    // False when sleep_precisely() is no more precise than wait() (a
    // browser's timers): the clock then waits for an instant in one wait().
    virtual bool sleeps_precisely() const { return true; }

    // Put the terminal or window back as it was. Safe to call twice and from
    // the exit path after a signal.
    virtual void shutdown() = 0;

    // Called from a signal handler before the process ends: put the terminal
    // back using only async-signal-safe calls. Hosts without a terminal to
    // restore do nothing.
    virtual void restore_from_signal() {}

    // Called from the SIGTSTP handler just before the process stops, and
    // after it continues: lend the terminal to the shell as it was, then take
    // it back and draw the whole picture again. Async-signal-safe, like
    // restore_from_signal().
    virtual void suspend_from_signal() {}
    virtual void resume_from_signal() {}

    // Text held while the picture owned the terminal and not yet written;
    // the platform writes it to standard output after shutdown(). Empty for
    // other hosts, and for the terminal, whose shutdown() writes it after the
    // restore itself, with the same bound as the restore.
    virtual std::string held_output() { return {}; }

    // The machine is paused (true) or running again (false): a host with a
    // title or status line says so.
    virtual void set_paused(bool) {}
    // A short message for the user (a screenshot saved, a recording
    // started): a host that owns the screen shows it over the picture for a
    // moment. Never part of a frame, so never in a screenshot or a recording.
    virtual void notice(std::string_view) {}

    // The inspector: whether it is open now; whether it would show a new
    // inspection now (an inspector that draws a few times a second needn't
    // be handed a copy of the machine at every display end); and the machine
    // as it stands (a copy the host may keep), handed at a display end when
    // it is due and whenever the machine pauses.
    virtual bool inspecting() const { return false; }
    virtual bool inspection_due() const { return true; }
    virtual void inspect(const Inspection&) {}

    // Which frames reached the screen, and when. Read after shutdown().
    virtual const PresentLog& present_log() const = 0;
};

// How the window draws: on the GPU through textures, or with our own scaler
// into the window's shared-memory framebuffer. Automatic picks the GPU only
// when its OpenGL is not a software rasteriser.
enum class Renderer { automatic, gpu, software };

// What the terminal is told to show. Automatic: what the terminal says it has
// (its environment, its database entry and its answers to queries).
enum class TerminalColours { automatic, truecolor, indexed_256, indexed_16, indexed_8, none };
enum class TerminalPixels { automatic, cells, sixel, kitty };

struct HostOptions {
    std::string title;  // window title: the program's name
    bool real_time = true;
    bool fullscreen = false;  // start full screen
    int scale = 0;            // window of scale x 320x240; 0: the largest that fits
    Renderer renderer = Renderer::automatic;
    // The program's own keys, for the window's key help (F1).
    std::vector<KeyLine> program_keys;
    bool inspect = false;  // open the inspector's window with the picture's
    // Called on the program's thread (inside present, pump, wait or
    // shutdown) when the display has gone away for good, just before the host
    // says so in one line and ends the process with status 1: finish the
    // outputs and name what they kept. The window's own thread only reports
    // the loss.
    void (*display_lost)() = nullptr;
    TerminalColours colours = TerminalColours::automatic;  // the terminal's colours
    TerminalPixels pixels = TerminalPixels::automatic;     // the terminal's picture kind
};

std::unique_ptr<Host> make_headless_host();
// Window (SDL2) and terminal (chafa + libtermkey). Return nullptr with *why
// set when the host cannot be opened here.
std::unique_ptr<Host> make_window_host(const HostOptions& options, std::string* why);
std::unique_ptr<Host> make_terminal_host(const HostOptions& options, std::string* why);
// The window where a display server answers, for a host chosen by what is
// there: nullptr with *no_display set when DISPLAY and WAYLAND_DISPLAY name
// none or the named one does not answer (*why says why it failed otherwise).
// The window's own connection is the only test of the display: a connection
// opened and closed before it would leave an X server with no other client
// (no window manager) resetting just as the window connects, and refusing it.
std::unique_ptr<Host> make_window_host_if_reachable(const HostOptions& options, std::string* why,
                                                    bool* no_display);
bool terminal_reachable();  // stdin and stdout are the same terminal

}  // namespace host
