// The picture drawn by our own scaler straight into the window's framebuffer,
// which SDL keeps in memory shared with the X server: one copy by us, one by
// the server, and only the rectangles that changed. The overlay's boxes are
// drawn over it, again wherever the picture under them was drawn.
#include <SDL.h>

#include <algorithm>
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
    void show(const vga::Frame& picture, const Overlay& overlay, bool everything) override;
    const char* name() const override { return "software"; }

private:
    SDL_Window* window_;
    SharpScaler scaler_;
    vga::Frame shown_;
    int surface_w_ = -1, surface_h_ = -1;
    Rect placed_{};
    SDL_Surface* staging_ = nullptr;  // for windows whose pixels are not 8 bits a channel
    Overlay overlay_;
    std::vector<OverlayBox> boxes_;  // overlay_ laid out over placed_
    std::vector<SDL_Rect> updates_;  // the window's rectangles drawn by this show()
};

// What changed is found, drawn and copied to the X server in bands of this
// many source rows, each band's own rectangle: a starfield's scattered stars
// then cost two thirds of the picture, for a few dozen rectangles a frame.
constexpr int band_rows = 8;

bool overlaps(const SDL_Rect& a, const Rect& b) {
    return a.x < b.x + b.width && b.x < a.x + a.w && a.y < b.y + b.height && b.y < a.y + a.h;
}

// One box, each of its pixels a square of box.scale window pixels, clipped to
// the surface.
void draw_box(SDL_Surface* target, const OverlayBox& box) {
    const SDL_PixelFormat* format = target->format;
    const int pitch_px = target->pitch / 4;
    std::uint32_t last_rgb = 0, last_mapped = SDL_MapRGB(format, 0, 0, 0);
    for (int y = std::max(box.where.y, 0); y < std::min(box.where.y + box.where.height, target->h);
         ++y) {
        const std::uint32_t* source =
            &box.pixels[static_cast<std::size_t>((y - box.where.y) / box.scale) * box.width];
        auto* row =
            static_cast<std::uint32_t*>(target->pixels) + static_cast<std::ptrdiff_t>(y) * pitch_px;
        for (int x = std::max(box.where.x, 0);
             x < std::min(box.where.x + box.where.width, target->w); ++x) {
            const std::uint32_t rgb = source[(x - box.where.x) / box.scale];
            if (rgb != last_rgb) {
                last_rgb = rgb;
                last_mapped = SDL_MapRGB(format, rgb >> 16 & 0xFF, rgb >> 8 & 0xFF, rgb & 0xFF);
            }
            row[x] = last_mapped;
        }
    }
}

bool direct_format(const SDL_PixelFormat* f) {
    return f->BytesPerPixel == 4 && f->Rloss == 0 && f->Gloss == 0 && f->Bloss == 0;
}

void SurfacePresenter::show(const vga::Frame& picture, const Overlay& overlay, bool everything) {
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
    if (everything || overlay != overlay_) {
        everything = true;
        overlay_ = overlay;
        boxes_ = lay_out_overlay(overlay_, placed_);
    }
    const std::vector<Rect> changed =
        everything ? std::vector<Rect>{Rect{0, 0, picture.width, picture.height}}
                   : changed_bands(shown_, picture, band_rows);
    shown_ = picture;  // a vector copied over another reuses its memory
    if (changed.empty() || placed_.width <= 0 || placed_.height <= 0) {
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
    const auto pixel = [format](const vga::Rgb& c) { return SDL_MapRGB(format, c.r, c.g, c.b); };
    updates_.clear();
    const std::vector<Rect> drawn = scaler_.draw_frame(picture, changed, pixel, origin, pitch_px);
    if (everything) {
        updates_.push_back({0, 0, surface->w, surface->h});
    } else {
        for (const Rect& d : drawn) {
            if (d.width > 0 && d.height > 0) {
                updates_.push_back({placed_.x + d.x, placed_.y + d.y, d.width, d.height});
            }
        }
    }
    const std::size_t picture_updates = updates_.size();
    for (const OverlayBox& box : boxes_) {
        // The picture drawn under a box covered it: it goes over again.
        if (everything ||
            std::any_of(updates_.begin(),
                        updates_.begin() + static_cast<std::ptrdiff_t>(picture_updates),
                        [&](const SDL_Rect& u) { return overlaps(u, box.where); })) {
            draw_box(target, box);
            if (!everything) {
                updates_.push_back({box.where.x, box.where.y, box.where.width, box.where.height});
            }
        }
    }
    if (SDL_MUSTLOCK(target)) {
        SDL_UnlockSurface(target);
    }
    if (target != surface) {
        for (SDL_Rect update : updates_) {
            SDL_Rect from = update;
            SDL_BlitSurface(target, &from, surface, &update);
        }
    }
    SDL_UpdateWindowSurfaceRects(window_, updates_.data(), static_cast<int>(updates_.size()));
}

}  // namespace

std::unique_ptr<Presenter> make_surface_presenter(SDL_Window* window) {
    // The window's framebuffer in memory we write, not a texture SDL would
    // upload through (software) OpenGL.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    return std::make_unique<SurfacePresenter>(window);
}

}  // namespace host
