// The picture through the GPU: uploaded as a texture, enlarged by whole
// factors without smoothing into a second texture, and that reduced smoothly
// to the size shown, so every source pixel shows as an equal sharp block even
// at scales like 4.8. The overlay's boxes are textures of their own, drawn
// over it. Not drawn again when nothing changed.
#include <SDL.h>

#include <algorithm>
#include <array>
#include <utility>
#include <vector>

#include "host/picture_change.hpp"
#include "host/picture_fit.hpp"
#include "host/window/presenter.hpp"

namespace host {
namespace {

// Pixels are 0xFFRRGGBB; the format has no alpha, so nothing is blended.
SDL_Texture* new_texture(SDL_Renderer* renderer, int access, int width, int height,
                         SDL_ScaleMode scale) {
    // The result is null when SDL cannot create the texture, and all three callers test for that
    // before they use it.
    SDL_Texture* texture =
        SDL_CreateTexture(renderer, SDL_PIXELFORMAT_RGB888, access, width, height);
    if (texture) {
        SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_NONE);
        SDL_SetTextureScaleMode(texture, scale);
    }
    return texture;
}

// Keeps the GPU copies from one picture to the next: show() decides whether to draw and fills
// picture_texture_, then place() finds the rectangle, copy_picture() draws into it and
// draw_overlay() lays the boxes on top. The textures belong to renderer_, so they are used and
// destroyed only while it lives.
class TexturePresenter final : public Presenter {
public:
    TexturePresenter(SDL_Window* window, SDL_Renderer* renderer)
        : window_(window), renderer_(renderer) {}
    ~TexturePresenter() override;
    void show(const vga::Frame& picture, const Overlay& overlay, bool everything) override;
    const char* name() const override { return "gpu"; }

private:
    void place(int width, int height, int shape_w, int shape_h, const Overlay& overlay);
    void copy_picture(int width, int height, const Rect& where);
    void draw_overlay(const Overlay& overlay, const Rect& area);
    void drop_overlay();

    SDL_Window* window_;
    SDL_Renderer* renderer_;
    SDL_Texture* picture_texture_ = nullptr;
    SDL_Texture* scaled_texture_ = nullptr;
    // The sizes the two textures were last asked for; a different size means making the texture
    // anew.
    int picture_w_ = 0, picture_h_ = 0, scaled_w_ = 0, scaled_h_ = 0;
    // The last picture accepted by show(), which the next one is compared with.
    vga::Frame shown_;
    std::vector<std::uint32_t> argb_;
    // The overlay as laid out over the picture's place, one texture a box.
    Overlay overlay_;
    Rect overlay_area_{};
    // Each texture here is owned by the list and goes through drop_overlay(); the rectangle is its
    // place in the window.
    std::vector<std::pair<SDL_Texture*, SDL_Rect>> overlay_boxes_;
};

TexturePresenter::~TexturePresenter() {
    drop_overlay();
    // Textures go before the renderer, since destroying the renderer frees what is left of them
    // and their pointers would then dangle. The window is left to its owner.
    for (SDL_Texture* t : {scaled_texture_, picture_texture_}) {
        if (t) {
            SDL_DestroyTexture(t);
        }
    }
    SDL_DestroyRenderer(renderer_);
}

void TexturePresenter::show(const vga::Frame& picture, const Overlay& overlay, bool everything) {
    if (picture.width <= 0 || picture.height <= 0) {
        return;
    }
    // overlay_ still holds the overlay last laid out, as draw_overlay() replaces it only later, so
    // this must be compared before drawing.
    everything = everything || overlay != overlay_;
    const Rect changed = changed_pixels(shown_, picture);
    if (!everything && (changed.width <= 0 || changed.height <= 0)) {
        return;
    }
    shown_ = picture;  // a vector copied over another reuses its memory

    if (!picture_texture_ || picture_w_ != picture.width || picture_h_ != picture.height) {
        if (picture_texture_) {
            SDL_DestroyTexture(picture_texture_);
        }
        picture_texture_ = new_texture(renderer_, SDL_TEXTUREACCESS_STREAMING, picture.width,
                                       picture.height, SDL_ScaleModeNearest);
        picture_w_ = picture.width;
        picture_h_ = picture.height;
        if (!picture_texture_) {
            return;
        }
    }
    // One entry for every value a byte can hold, so no pixel can index outside the table. A colour
    // of r 0x12, g 0x34, b 0x56 becomes 0xFF123456.
    std::array<std::uint32_t, 256> argb_of{};
    for (std::size_t i = 0; i < argb_of.size(); ++i) {
        const vga::Rgb& c = picture.palette[i];
        argb_of[i] = 0xFF000000u | std::uint32_t{c.r} << 16 | std::uint32_t{c.g} << 8 | c.b;
    }
    argb_.resize(picture.pixels.size());
    std::transform(picture.pixels.begin(), picture.pixels.end(), argb_.begin(),
                   [&](std::uint8_t index) { return argb_of[index]; });
    // Rows below a DAC change made while the frame was on its way out.
    for (std::size_t k = 0; k < picture.palette_changes.size(); ++k) {
        // Each change holds from its first row up to the next one's, the last to the bottom: with
        // changes at rows 100 and 150 in a picture 200 high, the first recolours rows 100 to 149
        // and the second 150 to 199. This relies on the changes being in row order. Of two at the
        // same row, the earlier covers nothing and the later wins.
        const vga::PaletteChange& change = picture.palette_changes[k];
        const int end = k + 1 < picture.palette_changes.size()
                            ? picture.palette_changes[k + 1].first_row
                            : picture.height;
        for (int y = change.first_row; y < end; ++y) {
            const std::size_t at = static_cast<std::size_t>(y) * picture.width;
            for (int x = 0; x < picture.width; ++x) {
                const vga::Rgb& c = change.palette[picture.pixels[at + x]];
                argb_[at + x] =
                    0xFF000000u | std::uint32_t{c.r} << 16 | std::uint32_t{c.g} << 8 | c.b;
            }
        }
    }
    // The pitch is in bytes, four to a pixel, with no padding between rows.
    SDL_UpdateTexture(picture_texture_, nullptr, argb_.data(), picture.width * 4);
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
    // The whole window is drawn each time, because SDL does not promise that the back buffer
    // survives a present. The black also fills whatever the picture leaves uncovered.
    SDL_RenderClear(renderer_);
    // The shape carries the pixels' aspect, while width and height stay the true pixel counts. The
    // 720x400 text picture with aspect 20:27 gives 14400 by 10800, which is 4:3.
    place(picture.width, picture.height, picture.width * std::max(picture.aspect_x, 1),
          picture.height * std::max(picture.aspect_y, 1), overlay);
    SDL_RenderPresent(renderer_);
}

void TexturePresenter::place(int width, int height, int shape_w, int shape_h,
                             const Overlay& overlay) {
    int out_w = 0, out_h = 0;
    if (SDL_GetRendererOutputSize(renderer_, &out_w, &out_h) != 0) {
        return;
    }
    const Rect where = fit_picture(out_w, out_h, 1, 1, shape_w, shape_h);
    if (where.width <= 0 || where.height <= 0) {
        return;
    }
    copy_picture(width, height, where);
    draw_overlay(overlay, where);
}

void TexturePresenter::copy_picture(int width, int height, const Rect& where) {
    const SDL_Rect dst{where.x, where.y, where.width, where.height};
    const Prescale k = sharp_prescale(width, height, where.width, where.height);
    const int scaled_w = width * k.x, scaled_h = height * k.y;
    // When whole factors already fill the place, such as 320 pixels times 4 into 1280, one
    // nearest-neighbour copy is sharp and the second texture is not needed. The same direct copy
    // serves where the renderer cannot draw into a texture; blocks may then differ in size by a
    // pixel.
    const bool exact = scaled_w == where.width && scaled_h == where.height;
    if (exact || !SDL_RenderTargetSupported(renderer_)) {
        SDL_RenderCopy(renderer_, picture_texture_, nullptr, &dst);
        return;
    }
    if (!scaled_texture_ || scaled_w_ != scaled_w || scaled_h_ != scaled_h) {
        if (scaled_texture_) {
            SDL_DestroyTexture(scaled_texture_);
        }
        scaled_texture_ = new_texture(renderer_, SDL_TEXTUREACCESS_TARGET, scaled_w, scaled_h,
                                      SDL_ScaleModeLinear);
        scaled_w_ = scaled_w;
        scaled_h_ = scaled_h;
        // Without the second texture the picture is still shown, copied directly. The null pointer
        // makes the next call try again.
        if (!scaled_texture_) {
            SDL_RenderCopy(renderer_, picture_texture_, nullptr, &dst);
            return;
        }
    }
    // Two passes: the picture fills the whole second texture by nearest neighbour, so no clear is
    // needed, then the linear filter fits that to the place. With a factor of 5, 320 pixels become
    // 1600 and are reduced to 1536 for a scale of 4.8. The target must return to the window
    // between the passes, or the second copy would not reach the screen.
    SDL_SetRenderTarget(renderer_, scaled_texture_);
    SDL_RenderCopy(renderer_, picture_texture_, nullptr, nullptr);
    SDL_SetRenderTarget(renderer_, nullptr);
    SDL_RenderCopy(renderer_, scaled_texture_, nullptr, &dst);
}

// The overlay's boxes, made into textures again only when the overlay or
// the picture's place changes.
void TexturePresenter::draw_overlay(const Overlay& overlay, const Rect& area) {
    // The area counts too, since the boxes are laid out for it: a resized window needs new ones
    // even when the overlay's content is the same.
    if (overlay != overlay_ || !(area == overlay_area_)) {
        drop_overlay();
        overlay_ = overlay;
        overlay_area_ = area;
        for (const OverlayBox& box : lay_out_overlay(overlay, area)) {
            SDL_Texture* texture = new_texture(renderer_, SDL_TEXTUREACCESS_STATIC, box.width,
                                               box.height, SDL_ScaleModeNearest);
            // A box without a texture is left out, and the others are still drawn.
            if (!texture) {
                continue;
            }
            SDL_UpdateTexture(texture, nullptr, box.pixels.data(), box.width * 4);
            overlay_boxes_.push_back(
                {texture, {box.where.x, box.where.y, box.where.width, box.where.height}});
        }
    }
    for (const auto& [texture, where] : overlay_boxes_) {
        SDL_RenderCopy(renderer_, texture, nullptr, &where);
    }
}

void TexturePresenter::drop_overlay() {
    for (const auto& box : overlay_boxes_) {
        SDL_DestroyTexture(box.first);
    }
    // Emptied at once, so that neither a later draw nor the destructor meets a destroyed texture.
    overlay_boxes_.clear();
}

}  // namespace

// The presenter takes over the renderer and destroys it, so the caller must not; the window must
// outlive the presenter.
std::unique_ptr<Presenter> make_texture_presenter(SDL_Window* window, SDL_Renderer* renderer) {
    return std::make_unique<TexturePresenter>(window, renderer);
}

}  // namespace host
