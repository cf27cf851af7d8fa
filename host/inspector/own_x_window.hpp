// The inspector's window made on an X connection of its own. X ends a whole
// connection when asked to kill a window's client (XKillClient: `xdotool
// windowkill`, or a window manager's "kill"), taking every window it made
// with it; made on its own connection, the inspector's window is all that
// goes, and the picture and the run carry on. SDL draws into the window and
// takes its events through SDL's connection (SDL_CreateWindowFrom); this
// connection only owns the window and hears the window manager's close.
#pragma once

#include <string>

struct _XDisplay;

namespace host {

class OwnXWindow {
public:
    OwnXWindow() = default;
    ~OwnXWindow();
    OwnXWindow(const OwnXWindow&) = delete;
    OwnXWindow& operator=(const OwnXWindow&) = delete;

    // A top-level window of that client size at that place, titled, mapped.
    // False with a one-line reason.
    bool open(const std::string& title, int x, int y, int w, int h, std::string* why);
    unsigned long id() const { return window_; }
    // The window manager's frame around a window (this one, or another
    // client's: the picture's), from _NET_FRAME_EXTENTS: false while it has
    // none (not framed yet, or no window manager).
    bool frame_of(unsigned long window, int* top, int* left, int* bottom, int* right) const;
    // Whether a window manager runs (_NET_SUPPORTING_WM_CHECK on the root).
    bool window_manager_runs() const;
    // Moves a window's frame's top left to x, y (this window, or the
    // picture's): the window itself then lies a frame's border further in.
    void move_frame(unsigned long window, int x, int y);
    // Whether its user closed it (the window manager's WM_DELETE_WINDOW,
    // which comes to the connection that made the window) or the connection
    // was killed. Never blocks.
    bool closed();

private:
    _XDisplay* display_ = nullptr;
    unsigned long window_ = 0;
    unsigned long delete_atom_ = 0;
};

// For the process's X error handler: true when `display` is an inspector's
// own connection, now marked lost, whose end must not end the run.
bool inspector_connection_lost(_XDisplay* display);

}  // namespace host
