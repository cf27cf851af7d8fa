// The picture drawn by our own scaler straight into the window's framebuffer,
// which SDL keeps in memory shared with the X server: one copy by us, one by
// the server, and only the rectangle that changed.
#include <SDL.h>

#include <array>
#include <vector>

#include "host/picture_change.hpp"
#include "host/picture_fit.hpp"
#include "host/sharp_scaler.hpp"
#include "host/window/presenter.hpp"

namespace host {
namespace {

class SurfacePresenter final : public Presenter {
public:
    explicit SurfacePresenter(SDL_Window* window) : window_(window) {}
    void show(const vga::Frame& picture, bool everything) override;
    const char* name() const override { return "software"; }

private:
    SDL_Window* window_;
    SharpScaler scaler_;
    vga::Frame shown_;
    int surface_w_ = -1, surface_h_ = -1;
    Rect placed_{};
    SDL_Surface* staging_ = nullptr;  // for windows whose pixels are not 8 bits a channel
};

bool direct_format(const SDL_PixelFormat* f) {
    return f->BytesPerPixel == 4 && f->Rloss == 0 && f->Gloss == 0 && f->Bloss == 0;
}

void SurfacePresenter::show(const vga::Frame& picture, bool everything) {
    if (picture.width <= 0 || picture.height <= 0) {
        return;
    }
    SDL_Surface* surface = SDL_GetWindowSurface(window_);
    if (!surface) {
        return;
    }
    if (surface->w != surface_w_ || surface->h != surface_h_ || picture.width != shown_.width ||
        picture.height != shown_.height || picture.aspect_x != shown_.aspect_x ||
        picture.aspect_y != shown_.aspect_y) {
        everything = true;
        surface_w_ = surface->w;
        surface_h_ = surface->h;
        placed_ =
            fit_picture(surface->w, surface->h, 1, 1, picture.width * std::max(picture.aspect_x, 1),
                        picture.height * std::max(picture.aspect_y, 1));
        scaler_.configure(picture.width, picture.height, placed_.width, placed_.height);
        if (staging_) {
            SDL_FreeSurface(staging_);
            staging_ = nullptr;
        }
    }
    const Rect changed =
        everything ? Rect{0, 0, picture.width, picture.height} : changed_pixels(shown_, picture);
    shown_ = picture;  // a vector copied over another reuses its memory
    if (changed.width <= 0 || changed.height <= 0 || placed_.width <= 0 || placed_.height <= 0) {
        return;
    }

    SDL_Surface* target = surface;
    if (!direct_format(surface->format)) {
        if (!staging_) {
            staging_ = SDL_CreateRGBSurfaceWithFormat(0, surface->w, surface->h, 32,
                                                      SDL_PIXELFORMAT_XRGB8888);
            if (!staging_) {
                return;
            }
        }
        target = staging_;
    }
    if (SDL_MUSTLOCK(target) && SDL_LockSurface(target) != 0) {
        return;
    }
    if (everything) {
        SDL_FillRect(target, nullptr, SDL_MapRGB(target->format, 0, 0, 0));  // letterbox
    }
    const int pitch_px = target->pitch / 4;
    auto* origin = static_cast<std::uint32_t*>(target->pixels) +
                   static_cast<std::ptrdiff_t>(placed_.y) * pitch_px + placed_.x;
    const SDL_PixelFormat* format = target->format;
    const Rect drawn = scaler_.draw_frame(
        picture, changed, [format](const vga::Rgb& c) { return SDL_MapRGB(format, c.r, c.g, c.b); },
        origin, pitch_px);
    if (SDL_MUSTLOCK(target)) {
        SDL_UnlockSurface(target);
    }
    SDL_Rect update =
        everything ? SDL_Rect{0, 0, surface->w, surface->h}
                   : SDL_Rect{placed_.x + drawn.x, placed_.y + drawn.y, drawn.width, drawn.height};
    if (target != surface) {
        SDL_Rect from = update;
        SDL_BlitSurface(target, &from, surface, &update);
    }
    SDL_UpdateWindowSurfaceRects(window_, &update, 1);
}

}  // namespace

std::unique_ptr<Presenter> make_surface_presenter(SDL_Window* window) {
    // The window's framebuffer in memory we write, not a texture SDL would
    // upload through (software) OpenGL.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    return std::make_unique<SurfacePresenter>(window);
}

}  // namespace host
