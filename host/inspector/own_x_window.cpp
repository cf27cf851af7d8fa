// The inspector's own X connection and window.
#include "host/inspector/own_x_window.hpp"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <unistd.h>

#include <atomic>

namespace host {

namespace {

// The inspector's connection (one at a time) and whether X has ended it.
std::atomic<Display*> own_display{nullptr};
std::atomic<bool> own_display_lost{false};

// Called by Xlib once the process's I/O error handler has returned for this
// connection: returning here, instead of the default exit(), leaves the
// connection marked broken and the process running (libX11 1.7 and later).
void on_own_display_gone(Display*, void*) {}

}  // namespace

bool inspector_connection_lost(Display* display) {
    if (display == nullptr || display != own_display.load()) {
        return false;
    }
    own_display_lost.store(true);
    return true;
}

OwnXWindow::~OwnXWindow() {
    if (!display_) {
        return;
    }
    if (!own_display_lost.load() && window_ != 0) {
        XDestroyWindow(display_, window_);
    }
    // A killed connection is marked broken: closing it frees its memory
    // without talking to the server.
    XCloseDisplay(display_);
    own_display.store(nullptr);
}

bool OwnXWindow::open(const std::string& title, int x, int y, int w, int h, std::string* why) {
    display_ = XOpenDisplay(nullptr);
    if (!display_) {
        *why = "cannot open a connection to the display for the inspector's window";
        return false;
    }
    own_display_lost.store(false);
    own_display.store(display_);
    XSetIOErrorExitHandler(display_, on_own_display_gone, nullptr);
    const int screen = DefaultScreen(display_);
    window_ = XCreateSimpleWindow(display_, RootWindow(display_, screen), x, y,
                                  static_cast<unsigned>(w), static_cast<unsigned>(h), 0,
                                  BlackPixel(display_, screen), BlackPixel(display_, screen));
    // Where the window manager should put it: where asked, not where it likes.
    XSizeHints hints{};
    hints.flags = PPosition | USPosition | PSize;
    hints.x = x;
    hints.y = y;
    hints.width = w;
    hints.height = h;
    XSetWMNormalHints(display_, window_, &hints);
    XStoreName(display_, window_, title.c_str());
    const Atom utf8 = XInternAtom(display_, "UTF8_STRING", False);
    XChangeProperty(display_, window_, XInternAtom(display_, "_NET_WM_NAME", False), utf8, 8,
                    PropModeReplace, reinterpret_cast<const unsigned char*>(title.c_str()),
                    static_cast<int>(title.size()));
    // The process's, as the picture's window says: tools find both by it.
    const long pid = static_cast<long>(getpid());
    XChangeProperty(display_, window_, XInternAtom(display_, "_NET_WM_PID", False), XA_CARDINAL, 32,
                    PropModeReplace, reinterpret_cast<const unsigned char*>(&pid), 1);
    XClassHint class_hint{const_cast<char*>("vga-inspector"), const_cast<char*>("VGA inspector")};
    XSetClassHint(display_, window_, &class_hint);
    Atom protocols = XInternAtom(display_, "WM_DELETE_WINDOW", False);
    delete_atom_ = protocols;
    XSetWMProtocols(display_, window_, &protocols, 1);
    XMapWindow(display_, window_);
    XFlush(display_);
    return true;
}

namespace {

// Up to `count` 32-bit values of a window's property of type `type`: how
// many came, 0 where it has none.
unsigned long property_longs(Display* display, unsigned long window, const char* name, Atom type,
                             long* out, unsigned long count) {
    Atom got_type = None;
    int format = 0;
    unsigned long got = 0, after = 0;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(display, window, XInternAtom(display, name, False), 0,
                           static_cast<long>(count), False, type, &got_type, &format, &got, &after,
                           &data) != Success) {
        return 0;
    }
    if (got_type != type || format != 32) {
        got = 0;
    }
    // Format 32 comes as longs.
    for (unsigned long i = 0; i < got && i < count; ++i) {
        out[i] = reinterpret_cast<const long*>(data)[i];
    }
    if (data) {
        XFree(data);
    }
    return got;
}

}  // namespace

bool OwnXWindow::frame_of(unsigned long window, int* top, int* left, int* bottom,
                          int* right) const {
    if (!display_ || own_display_lost.load()) {
        return false;
    }
    long v[4] = {};  // left, right, top, bottom
    if (property_longs(display_, window, "_NET_FRAME_EXTENTS", XA_CARDINAL, v, 4) != 4) {
        return false;
    }
    *left = static_cast<int>(v[0]);
    *right = static_cast<int>(v[1]);
    *top = static_cast<int>(v[2]);
    *bottom = static_cast<int>(v[3]);
    return true;
}

bool OwnXWindow::window_manager_runs() const {
    if (!display_ || own_display_lost.load()) {
        return false;
    }
    long check = 0;
    return property_longs(display_, DefaultRootWindow(display_), "_NET_SUPPORTING_WM_CHECK",
                          XA_WINDOW, &check, 1) == 1 &&
           check != 0;
}

void OwnXWindow::move_frame(unsigned long window, int x, int y) {
    if (!display_ || own_display_lost.load()) {
        return;
    }
    // A window manager takes a framed window's requested place as its
    // frame's (the window's gravity is north-west).
    XMoveWindow(display_, window, x, y);
    XFlush(display_);
}

bool OwnXWindow::closed() {
    if (!display_ || own_display_lost.load()) {
        return display_ != nullptr;
    }
    // XPending reads what the server sent, and finds a killed connection.
    while (XPending(display_) > 0) {
        XEvent event;
        XNextEvent(display_, &event);
        if (event.type == ClientMessage &&
            static_cast<unsigned long>(event.xclient.data.l[0]) == delete_atom_) {
            return true;
        }
    }
    return own_display_lost.load();
}

}  // namespace host
