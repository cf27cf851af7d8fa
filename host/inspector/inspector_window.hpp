// The inspector's own window, beside the picture: a second SDL window on the
// window thread, drawn through an SDL_Renderer (the GPU's when there is one,
// else SDL's software renderer) with Dear ImGui and its SDL2 backend. It
// holds the newest inspection and draws it again when one comes or its user
// moves the mouse over it.
#pragma once

#include <SDL.h>

#include <chrono>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

#include "host/host.hpp"
#include "host/inspection.hpp"

struct ImGuiContext;

namespace host {

class ImGuiSdlRenderer;
class InspectorView;
class OwnXWindow;

// Only one ImGui context may be worked at a time in a process: the window
// thread's inspector and the program thread's inspector pictures take this.
std::mutex& imgui_mutex();

// The inspector shows a new frame at most this often (and at once for its
// user's hovering and buttons): live enough to read, cheap to keep open.
inline constexpr std::chrono::milliseconds inspector_frame_interval{250};

// Where the inspector opens, and where the picture goes to make room: the
// picture at the desktop's top left, the inspector the rest of the width and
// the whole height. Client areas; the borders are a window manager's frame.
struct Borders {
    int top = 0, left = 0, bottom = 0, right = 0;
};
struct InspectorPlacement {
    int picture_x = 0, picture_y = 0, picture_w = 0, picture_h = 0;
    int x = 0, y = 0, w = 0, h = 0;
};
// The inspector's panels need this width; a picture too wide to leave it is
// made smaller.
inline constexpr int inspector_min_width = 900;
InspectorPlacement place_inspector(const SDL_Rect& desktop, int picture_w, int picture_h,
                                   const Borders& borders);

class InspectorWindow {
public:
    InspectorWindow();
    ~InspectorWindow();
    // Opens the window beside the picture's. False with a one-line reason.
    // gpu: through the graphics driver, as the picture is; else with SDL's
    // own software renderer, cheaper than a software OpenGL.
    bool open(SDL_Window* picture, bool gpu, std::string* why);
    std::uint32_t id() const { return id_; }
    unsigned long x_window() const { return x_window_; }

    // Whether the event belongs to this window (its mouse and window
    // events, and keys while one of its text fields is being typed into).
    // Other keys never do: typed anywhere, they are the machine's, as in
    // the picture's window. SDL names a key's window from its own idea of
    // the focus, which trails the display server's by a moment when a
    // window opens or closes, so a key sorted by window could be lost.
    bool owns(const SDL_Event& event) const;
    // Takes one of its events. Sets *close when its user closes it.
    void handle(const SDL_Event& event, bool* close);
    // Whether its window was closed where SDL does not hear it: a window
    // manager's close, or its X connection killed (xdotool windowkill).
    bool closed_from_outside();

    // The newest inspection, to show at the next draw.
    void take(Inspection inspection);
    // The machine paused or running again since the inspection was taken.
    void set_paused(bool paused);
    // Draws when there is something new to show. Its buttons' requests go to
    // *out.
    void draw(Events* out);

private:
    void fit();

    SDL_Window* picture_ = nullptr;
    SDL_Rect desktop_{};
    bool fitted_ = false;  // placed with the window manager's frames counted
    // While not fitted, draw() asks the X server for the frames at most
    // every fit_interval, and gives up (placed as opened) at fit_deadline_.
    std::chrono::steady_clock::time_point fit_deadline_{}, last_fit_{};
    std::unique_ptr<OwnXWindow> own_x_;
    SDL_Window* window_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
    ImGuiContext* context_ = nullptr;
    bool platform_backend_ = false;
    std::unique_ptr<ImGuiSdlRenderer> imgui_renderer_;
    std::unique_ptr<InspectorView> view_;
    std::uint32_t id_ = 0;
    unsigned long x_window_ = 0;
    unsigned long picture_x_window_ = 0;  // the picture's X window, under X
    std::unique_ptr<Inspection> inspection_;
    int redraws_ = 2;               // frames to draw: ImGui settles a layout over two
    bool counters_behind_ = false;  // only the frame counters changed since the draw
    bool interacted_ = false;       // the user's events since the last draw
    bool typing_ = false;           // a text field of its own takes the keys
    std::chrono::steady_clock::time_point last_draw_{};
};

}  // namespace host
