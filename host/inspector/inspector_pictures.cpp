// The inspector off screen: one ImGui context, SDL's software renderer on a
// surface of the inspector's size, a PNG of each inspection.
#include "host/inspector_pictures.hpp"

#include <SDL.h>
#include <imgui.h>

#include <cfloat>
#include <vector>

#include "host/inspector/imgui_sdl_renderer.hpp"
#include "host/inspector/inspector_view.hpp"
#include "host/inspector/inspector_window.hpp"
#include "host/png_writer.hpp"

namespace host {

namespace {

// open() builds the surface, its renderer, the ImGui context and the view, in that order, and
// encode_png() may then be called again and again, each call drawing into the same surface.
// ImGui's current context is global, so each method takes imgui_mutex() before touching it.
class SoftwareInspectorPictures final : public InspectorPictures {
public:
    bool open(std::string* why);
    ~SoftwareInspectorPictures() override;
    bool encode_png(int fd, const Inspection& inspection, std::string* error) override;

private:
    SDL_Surface* surface_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
    ImGuiContext* context_ = nullptr;
    std::unique_ptr<ImGuiSdlRenderer> imgui_renderer_;
    std::unique_ptr<InspectorView> view_;
    std::vector<std::uint8_t> rgb_;
};

// A failure may leave some members unset, and the destructor tests for that. The lock ends with
// this method, so the destructor can take it again when make() drops the object.
bool SoftwareInspectorPictures::open(std::string* why) {
    // RGBA32 means the bytes R, G, B, A in memory order on any machine, which the copy loop in
    // encode_png relies on.
    surface_ = SDL_CreateRGBSurfaceWithFormat(0, inspector_width, inspector_height, 32,
                                              SDL_PIXELFORMAT_RGBA32);
    renderer_ = surface_ ? SDL_CreateSoftwareRenderer(surface_) : nullptr;
    if (!renderer_) {
        *why = std::string("SDL's software renderer: ") + SDL_GetError();
        return false;
    }
    std::lock_guard lock(imgui_mutex());
    context_ = ImGui::CreateContext();
    ImGui::SetCurrentContext(context_);
    ImGuiIO& io = ImGui::GetIO();
    // Keeps ImGui from reading or writing a settings file.
    io.IniFilename = nullptr;
    // No window supplies the size and the frame time here, so both are set by hand.
    io.DisplaySize = ImVec2(inspector_width, inspector_height);
    io.DeltaTime = 1.0f / 60;
    use_inspector_style();
    imgui_renderer_ = std::make_unique<ImGuiSdlRenderer>();
    if (!imgui_renderer_->open(renderer_)) {
        *why = std::string("the inspector's font texture: ") + SDL_GetError();
        return false;
    }
    view_ = std::make_unique<InspectorView>(renderer_);
    return true;
}

SoftwareInspectorPictures::~SoftwareInspectorPictures() {
    std::lock_guard lock(imgui_mutex());
    // The view and the ImGui renderer go first, while the context and the SDL renderer they were
    // built on still exist; the surface goes last, since the renderer draws on it.
    view_.reset();
    imgui_renderer_.reset();
    if (context_) {
        ImGui::DestroyContext(context_);
    }
    if (renderer_) {
        SDL_DestroyRenderer(renderer_);
    }
    if (surface_) {
        SDL_FreeSurface(surface_);
    }
}

bool SoftwareInspectorPictures::encode_png(int fd, const Inspection& inspection,
                                           std::string* error) {
    std::unique_lock lock(imgui_mutex());
    ImGui::SetCurrentContext(context_);
    ImGuiIO& io = ImGui::GetIO();
    // ImGui's value for no mouse, which clears the pointer left by an earlier picture's point.
    io.MousePos = ImVec2(-FLT_MAX, -FLT_MAX);
    view_->render(inspection, *imgui_renderer_);
    // --inspect-point: drawn again with the pointer where the first drawing
    // put that place, so the picture shows its tooltip and highlight, and a
    // third time for the highlights of the panels drawn before it.
    float point_x = 0, point_y = 0;
    if (view_->position_of(inspection.point, &point_x, &point_y)) {
        io.MousePos = ImVec2(point_x, point_y);
        view_->render(inspection, *imgui_renderer_);
        view_->render(inspection, *imgui_renderer_);
    }
    rgb_.resize(static_cast<std::size_t>(inspector_width) * inspector_height * 3);
    SDL_LockSurface(surface_);
    for (int y = 0; y < inspector_height; ++y) {
        // Rows are pitch bytes apart, which may be more than four times the width.
        const auto* row = static_cast<const std::uint8_t*>(surface_->pixels) + y * surface_->pitch;
        std::uint8_t* out = rgb_.data() + static_cast<std::size_t>(y) * inspector_width * 3;
        for (int x = 0; x < inspector_width; ++x) {
            out[3 * x] = row[4 * x];
            out[3 * x + 1] = row[4 * x + 1];
            out[3 * x + 2] = row[4 * x + 2];
        }
    }
    SDL_UnlockSurface(surface_);
    // The encoding needs nothing but rgb_, so other users of ImGui needn't wait for it. rgb_
    // belongs to this object, so two calls on one object must not overlap.
    lock.unlock();
    return encode_rgb_png(fd, inspector_width, inspector_height, rgb_.data(), error);
}

}  // namespace

// Returns null with the reason in *why, which has to point to a string.
std::unique_ptr<InspectorPictures> InspectorPictures::make(std::string* why) {
    auto pictures = std::make_unique<SoftwareInspectorPictures>();
    if (!pictures->open(why)) {
        return nullptr;
    }
    return pictures;
}

}  // namespace host
