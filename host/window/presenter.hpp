// How the window thread puts a picture on the window. Two ways: textures on
// the GPU (texture_presenter.cpp), or our own scaler into the window's
// shared-memory framebuffer (surface_presenter.cpp) where OpenGL is software
// or missing. Either shows the picture at 4:3, as large as fits, centred on
// black, and draws only what changed since the last call. The overlay (the
// messages and the key help) is drawn over the picture there, in the window
// alone.
#pragma once

#include <SDL.h>

#include <memory>
#include <string>

#include "host/screen_overlay.hpp"
#include "vga/frame.hpp"

namespace host {

class Presenter {
public:
    virtual ~Presenter() = default;
    // Shows picture with the overlay over it. With everything false, only
    // what differs from the last picture shown is drawn, and nothing when
    // nothing does; with it true (window resized or exposed, the overlay
    // changed) the whole window is drawn.
    virtual void show(const vga::Frame& picture, const Overlay& overlay, bool everything) = 0;
    virtual const char* name() const = 0;
};

std::unique_ptr<Presenter> make_surface_presenter(SDL_Window* window);
// Takes the renderer (and destroys it with the presenter).
std::unique_ptr<Presenter> make_texture_presenter(SDL_Window* window, SDL_Renderer* renderer);

// Whether the OpenGL that SDL would draw with is a software rasteriser
// (llvmpipe, softpipe, swrast) or missing: then textures cost more than our
// own scaler. Creates and drops a hidden window to ask.
bool opengl_is_software(std::string* renderer_name);

}  // namespace host
