// The window's events sorted into keys for the program, the window's own keys
// and the window closing.
#include "host/window/window_input.hpp"

#include <SDL_syswm.h>
#include <X11/Xlib.h>

#include <string_view>
#include <utility>

#include "host/window/time_keys.hpp"
#include "host/window/window_keys.hpp"

namespace host {

void WindowInput::handle(const SDL_Event& event, Events* out, WindowChanges* changes) {
    if (held_keypad_ && event.type != SDL_TEXTINPUT) {
        out->keys.push_back(*std::exchange(held_keypad_, std::nullopt));
    }
    held_keypad_.reset();  // or the text that follows stands for it
    const bool swallow_p = std::exchange(swallow_p_, false);
    switch (event.type) {
        case SDL_QUIT:
            out->quit = true;
            break;
        case SDL_WINDOWEVENT:
            if (event.window.event == SDL_WINDOWEVENT_CLOSE) {
                out->quit = true;
            } else {
                changes->expose = true;  // resized, exposed, restored ...
            }
            break;
        case SDL_SYSWMEVENT:
            if (destroyed(event)) {
                out->quit = true;  // as closed: the run ends and keeps its outputs
            }
            break;
        case SDL_KEYDOWN: {
            if (host_key(event.key, out, changes)) {
                break;
            }
            const SDL_Keysym& key = event.key.keysym;
            if (key.scancode == SDL_SCANCODE_ESCAPE) {
                changes->hide_help = true;
            }
            if (auto record = key_for_keydown(key)) {
                if (key.scancode >= SDL_SCANCODE_KP_1 && key.scancode <= SDL_SCANCODE_KP_PERIOD) {
                    held_keypad_ = record;
                } else {
                    out->keys.push_back(*record);
                }
            }
            break;
        }
        case SDL_KEYUP:
            if (event.key.keysym.scancode == SDL_SCANCODE_F2 && std::exchange(f2_pressed_, false)) {
                changes->toggle_inspector = !changes->toggle_inspector;
            }
            break;
        case SDL_TEXTINPUT: {
            const std::string_view text = event.text.text;
            if (swallow_p && (text == "p" || text == "P")) {
                break;
            }
            const auto typed = keys_for_text(text);
            out->keys.insert(out->keys.end(), typed.begin(), typed.end());
            break;
        }
        default:
            break;
    }
}

void WindowInput::end_of_batch(Events* out) {
    if (held_keypad_) {
        out->keys.push_back(*std::exchange(held_keypad_, std::nullopt));
    }
}

// SDL passes X's DestroyNotify on only as a raw window-system event: our
// window destroyed by another client (xdotool windowclose, a window manager
// that destroys rather than asks) with the connection still up.
bool WindowInput::destroyed(const SDL_Event& event) const {
    const SDL_SysWMmsg* msg = event.syswm.msg;
    return x_window_ != 0 && msg && msg->subsystem == SDL_SYSWM_X11 &&
           msg->msg.x11.event.type == DestroyNotify &&
           msg->msg.x11.event.xdestroywindow.window == x_window_;
}

// The keys that work the window, not the machine: they never reach the program.
bool WindowInput::host_key(const SDL_KeyboardEvent& key, Events* out, WindowChanges* changes) {
    const SDL_Scancode code = key.keysym.scancode;
    const bool alt = key.keysym.mod & KMOD_ALT;
    const bool ctrl = key.keysym.mod & KMOD_CTRL;
    const bool fullscreen = code == SDL_SCANCODE_F11 || (alt && code == SDL_SCANCODE_RETURN);
    const bool shift = key.keysym.mod & KMOD_SHIFT;
    // Ctrl+Alt+F5 reaches a window only where the display server does not
    // take it to switch to a text console (its default keymap does): Shift+F12
    // always does.
    const bool record =
        (ctrl && alt && code == SDL_SCANCODE_F5) || (shift && code == SDL_SCANCODE_F12);
    const bool screenshot =
        !record && (code == SDL_SCANCODE_F12 || (ctrl && code == SDL_SCANCODE_F5));
    const bool help = code == SDL_SCANCODE_F1;
    const bool inspector = code == SDL_SCANCODE_F2;
    if (time_key(key, out)) {  // pause, step, slow motion
        swallow_p_ = code == SDL_SCANCODE_P;
        return true;
    }
    if (!fullscreen && !screenshot && !record && !help && !inspector) {
        return false;
    }
    if (key.repeat) {
        return true;  // held down: once is enough
    }
    if (fullscreen) {
        changes->toggle_fullscreen = !changes->toggle_fullscreen;  // twice is none
    } else if (record) {
        out->toggle_recording = !out->toggle_recording;
    } else if (help) {
        changes->toggle_help = !changes->toggle_help;
    } else if (inspector) {
        f2_pressed_ = true;  // acted on when let go
    } else {
        out->screenshot = true;
    }
    return true;
}

}  // namespace host
