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
    std::array<std::uint32_t, 256> colours_{};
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
    const auto map_colours = [this, target](const std::array<vga::Rgb, 256>& palette) {
        for (int i = 0; i < 256; ++i) {
            const vga::Rgb& c = palette[static_cast<std::size_t>(i)];
            colours_[static_cast<std::size_t>(i)] = SDL_MapRGB(target->format, c.r, c.g, c.b);
        }
    };
    map_colours(picture.palette);
    if (SDL_MUSTLOCK(target) && SDL_LockSurface(target) != 0) {
        return;
    }
    if (everything) {
        SDL_FillRect(target, nullptr, SDL_MapRGB(target->format, 0, 0, 0));  // letterbox
    }
    const int pitch_px = target->pitch / 4;
    auto* origin = static_cast<std::uint32_t*>(target->pixels) +
                   static_cast<std::ptrdiff_t>(placed_.y) * pitch_px + placed_.x;
    Rect drawn{};
    if (picture.one_palette()) {
        drawn = scaler_.draw(picture.pixels.data(), colours_.data(), changed, origin, pitch_px);
    } else {
        // Band by band, each through the palette its rows were shown in.
        int top = changed.y + changed.height, bottom = changed.y;
        int left = 0, right = 0;
        for (std::size_t k = 0; k <= picture.palette_changes.size(); ++k) {
            const int first = k == 0 ? 0 : picture.palette_changes[k - 1].first_row;
            const int end = k < picture.palette_changes.size()
                                ? picture.palette_changes[k].first_row
                                : picture.height;
            const int y0 = std::max(first, changed.y);
            const int y1 = std::min(end, changed.y + changed.height);
            if (y0 >= y1) {
                continue;
            }
            map_colours(k == 0 ? picture.palette : picture.palette_changes[k - 1].palette);
            const Rect band =
                scaler_.draw(picture.pixels.data(), colours_.data(),
                             Rect{changed.x, y0, changed.width, y1 - y0}, origin, pitch_px);
            top = std::min(top, band.y);
            bottom = std::max(bottom, band.y + band.height);
            left = band.x;
            right = band.x + band.width;
        }
        drawn = Rect{left, top, right - left, std::max(0, bottom - top)};
    }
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
