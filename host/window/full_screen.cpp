// Full screen through the window manager, or by the window's own size where there is none.
#include "host/window/full_screen.hpp"

#include <X11/Xatom.h>
#include <X11/Xlib.h>

namespace host {

namespace {

// The first WINDOW of a property, or 0. A property naming a window that is gone (a window
// manager that has ended) fails with BadWindow, which the window host's error handler takes.
Window window_property(Display* display, Window window, Atom property) {
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    Window found = 0;
    if (XGetWindowProperty(display, window, property, 0, 1, False, XA_WINDOW, &type, &format,
                           &count, &after, &data) == Success &&
        type == XA_WINDOW && format == 32 && count == 1) {
        found = *reinterpret_cast<Window*>(data);
    }
    if (data) {
        XFree(data);
    }
    return found;
}

// EWMH: a running window manager keeps a child window named by _NET_SUPPORTING_WM_CHECK on the
// root window and on itself, and lists what it does in the root's _NET_SUPPORTED.
bool ewmh_full_screen(Display* display) {
    const Atom check = XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", True);
    const Atom supported = XInternAtom(display, "_NET_SUPPORTED", True);
    const Atom full = XInternAtom(display, "_NET_WM_STATE_FULLSCREEN", True);
    if (check == None || supported == None || full == None) {
        return false;
    }
    const Window root = DefaultRootWindow(display);
    const Window wm = window_property(display, root, check);
    if (wm == 0 || window_property(display, wm, check) != wm) {
        return false;
    }
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    bool listed = false;
    if (XGetWindowProperty(display, root, supported, 0, 4096, False, XA_ATOM, &type, &format,
                           &count, &after, &data) == Success &&
        type == XA_ATOM && format == 32) {
        const Atom* atoms = reinterpret_cast<const Atom*>(data);
        for (unsigned long i = 0; i < count && !listed; ++i) {
            listed = atoms[i] == full;
        }
    }
    if (data) {
        XFree(data);
    }
    return listed;
}

}  // namespace

bool FullScreen::by_window_manager() const {
    return x_display_ == nullptr || ewmh_full_screen(static_cast<Display*>(x_display_));
}

bool FullScreen::on() const {
    return by_hand_ || (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
}

void FullScreen::set(bool on) {
    if (on == this->on()) {
        return;
    }
    if (by_hand_) {
        SDL_SetWindowSize(window_, windowed_.w, windowed_.h);
        SDL_SetWindowPosition(window_, windowed_.x, windowed_.y);
        by_hand_ = false;
        return;
    }
    if (!on || by_window_manager()) {
        SDL_SetWindowFullscreen(window_, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
        return;
    }
    // No window manager: nothing stands between the window and the screen, so the window's
    // own place and size are the screen's.
    SDL_Rect screen{};
    if (SDL_GetDisplayBounds(SDL_GetWindowDisplayIndex(window_), &screen) != 0) {
        return;
    }
    SDL_GetWindowPosition(window_, &windowed_.x, &windowed_.y);
    SDL_GetWindowSize(window_, &windowed_.w, &windowed_.h);
    SDL_SetWindowPosition(window_, screen.x, screen.y);
    SDL_SetWindowSize(window_, screen.w, screen.h);
    SDL_RaiseWindow(window_);
    by_hand_ = true;
}

}  // namespace host
