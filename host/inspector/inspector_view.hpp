// The inspector's layout in Dear ImGui: video memory as the program sees it
// with the displayed area and the page drawn this frame outlined, the four
// planes, the registers by block, the palette, the timing, the beam strip of
// this frame's writes, the key buffer and the time controls. The same layout
// is drawn into the inspector window and into --inspect-frames' pictures.
#pragma once

#include <SDL.h>

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "host/host.hpp"
#include "host/inspection.hpp"
#include "host/inspector/watch_panel.hpp"

namespace host {

// Where the layout puts its parts, for a canvas of the given size: tests
// find the memory view and the strip in a picture by these.
struct InspectorLayout {
    SDL_Rect memory;  // the "Video memory" panel
    SDL_Rect planes;  // the "Planes" panel
    SDL_Rect registers;
    SDL_Rect palette;  // palette, timing, keys and time
    SDL_Rect beam;     // the beam strip panel
};
InspectorLayout inspector_layout(int width, int height);
// The canvas --inspect-frames draws on.
inline constexpr int inspector_width = 1280;
inline constexpr int inspector_height = 900;

// The colours of the outlines in the memory view.
inline constexpr std::uint32_t displayed_outline = 0xFF00FFFF;  // ImGui ABGR: yellow
inline constexpr std::uint32_t split_outline = 0xFFFFFF00;      // cyan
inline constexpr std::uint32_t drawn_outline = 0xFFFF00FF;      // magenta

// The inspector's look, for the current ImGui context: tight rows, and
// opaque panels, which a software renderer fills without blending each pixel.
void use_inspector_style();

class ImGuiSdlRenderer;

class InspectorView {
public:
    // Textures are made on `renderer`, which must outlive the view.
    explicit InspectorView(SDL_Renderer* renderer) : renderer_(renderer) {}
    ~InspectorView();
    InspectorView(const InspectorView&) = delete;
    InspectorView& operator=(const InspectorView&) = delete;

    // One frame of the inspector in the current ImGui context, drawn on the
    // renderer through `out` and presented. Returns what the user asked of
    // the time with the buttons (pause, step, slow motion).
    Events render(const Inspection& inspection, ImGuiSdlRenderer& out);

private:
    // Lays out the inspector in the current ImGui frame over the whole display.
    Events draw(const Inspection& inspection);
    struct Image {
        SDL_Texture* texture = nullptr;
        int width = 0;
        int height = 0;
    };
    void upload(Image* image, int width, int height, const std::uint8_t* indices,
                const std::array<std::uint32_t, 256>& colours);
    void memory_panel(const Inspection& in, const SDL_Rect& r);
    void planes_panel(const Inspection& in, const SDL_Rect& r);
    void registers_panel(const Inspection& in, const SDL_Rect& r);
    Events palette_panel(const Inspection& in, const SDL_Rect& r);
    void beam_panel(const Inspection& in, const SDL_Rect& r);

    SDL_Renderer* renderer_;
    Image memory_;
    std::array<Image, 4> planes_;
    std::vector<std::uint32_t> rgba_;
    std::vector<std::uint8_t> scratch_;
    std::unique_ptr<WatchPanel> watch_panel_;  // watch_panel.hpp
};

}  // namespace host
