// What the window's events mean: keys for the program (through the PC key
// tables), the window's own keys (full screen, pause, screenshot, recording,
// key help), and the
// window closed, by its user or from outside (a window manager's close, the
// window destroyed by another client).
#pragma once

#include <SDL.h>

#include <cstdint>
#include <optional>

#include "host/host.hpp"
#include "host/key_record.hpp"

namespace host {

// What an event asks of the window itself.
struct WindowChanges {
    bool expose = false;             // draw the whole window again
    bool toggle_fullscreen = false;  // F11, Alt+Enter
    bool toggle_help = false;        // F1
    bool hide_help = false;          // Escape, which also goes on to the program
    bool toggle_inspector = false;   // F2
};

class WindowInput {
public:
    // x_window: the window's X id, to know its DestroyNotify; 0 elsewhere.
    explicit WindowInput(unsigned long x_window = 0) : x_window_(x_window) {}

    void handle(const SDL_Event& event, Events* out, WindowChanges* changes);
    // After a batch of events: a keypad key no text followed is a cursor key.
    void end_of_batch(Events* out);

private:
    bool host_key(const SDL_KeyboardEvent& key, Events* out, WindowChanges* changes);
    bool destroyed(const SDL_Event& event) const;

    unsigned long x_window_;
    // A keypad key types a digit with NumLock on and is a cursor key with it
    // off, and SDL's idea of NumLock can lag the display server's. So a keypad
    // key-down is held until the next event: if that is the text it typed,
    // the text is the key.
    std::optional<KeyRecord> held_keypad_;
    bool swallow_p_ = false;  // Alt+P was a host key: its text is not typed
    // F2 opens or closes the inspector when it is let go, after a press this
    // window saw: the new window takes the keyboard, and a key still held as
    // it does arrives there again as a fresh press.
    bool f2_pressed_ = false;
};

}  // namespace host
