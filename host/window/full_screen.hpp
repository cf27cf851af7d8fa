// Full screen for the window, with a window manager or without one.
//
// SDL asks the window manager for full screen (EWMH's _NET_WM_STATE_FULLSCREEN) and takes the
// window to be the display's size at once. With no window manager (a bare X server, a kiosk)
// nobody answers: the window stays its size while SDL draws as if it were the whole screen, the
// picture offset and clipped, and it stays so after leaving full screen. There the window is
// made the display's size at its origin by itself, and given back its place and size after.
#pragma once

#include <SDL.h>

namespace host {

class FullScreen {
public:
    FullScreen() = default;
    // `x_display`: the window's X connection (Xlib's Display*), or null on another driver.
    FullScreen(SDL_Window* window, void* x_display) : window_(window), x_display_(x_display) {}

    bool on() const;
    void set(bool on);

private:
    // Whether a window manager is running that does full screen (EWMH), asked on each change:
    // one may start or end while the program runs. Always so off X.
    bool by_window_manager() const;

    SDL_Window* window_ = nullptr;
    void* x_display_ = nullptr;
    bool by_hand_ = false;  // full screen now, made without a window manager
    SDL_Rect windowed_{};   // the window's place and size before it, when made so
};

}  // namespace host
