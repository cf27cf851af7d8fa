// The inspector's layout in Dear ImGui: video memory as the program sees it
// with the displayed area and the rows stored this frame marked, the four
// planes, the frame as scanned out with the palette of its rows, the beam
// strip of this frame's writes and reads, the registers by block, the
// palette, the latches, a legend and the time controls. The same layout is
// drawn into the inspector window and into --inspect-frames' pictures.
#pragma once

#include <SDL.h>

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "host/host.hpp"
#include "host/inspection.hpp"
#include "host/inspector/watch_panel.hpp"

struct ImVec2;

namespace host {

// Where the layout puts its panels on a canvas `width` wide, for a memory
// view of the given size (vga::memory_view's). The panels size to the space:
// images are enlarged by whole factors only and scroll inside their panel
// where even 1:1 does not fit; the canvas grows below `height` when the
// panels need it, and the window scrolls. Tests find the marks in a picture
// by these.
struct InspectorLayout {
    SDL_Rect memory;     // "Video memory"
    SDL_Rect planes;     // "Planes"
    SDL_Rect scanned;    // "Scanned out": the frame with its row palettes, and the legend
    SDL_Rect beam;       // the beam strip
    SDL_Rect time;       // the time controls, under the strip
    SDL_Rect registers;  // the registers by block
    SDL_Rect palette;    // the palette, the latches, timing and keys
    int scale = 1;       // the memory view's and the planes' whole factor
    int height = 0;      // the canvas, at least the height asked
};
InspectorLayout inspector_layout(int width, int height, int memory_width, int memory_height);
// The canvas --inspect-frames draws on: the smaller screen the inspector is
// made for (1280x1024).
inline constexpr int inspector_width = 1280;
inline constexpr int inspector_height = 1024;

// The colours of the marks (ImGui ABGR), named in the legend.
inline constexpr std::uint32_t displayed_outline = 0xFF00FFFF;  // yellow
inline constexpr std::uint32_t split_outline = 0xFFFFFF00;      // cyan
inline constexpr std::uint32_t drawn_outline = 0xFFFF00FF;      // magenta
inline constexpr std::uint32_t written_colour = 0xFF40E0FF;     // amber
inline constexpr std::uint32_t hover_outline = 0xFFFFFFFF;      // white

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
    // Where `point` lay on the display in the last frame drawn; false when
    // it was not drawn (a place outside the memory, a register not shown).
    bool position_of(const InspectorPoint& point, float* x, float* y) const;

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
    void upload_frame(const vga::Frame& frame);

    // The panels, one call each (inspector_*_panel.cpp).
    void memory_panel(const Inspection& in, const SDL_Rect& r);
    void planes_panel(const Inspection& in, const SDL_Rect& r);
    void scanned_panel(const Inspection& in, const SDL_Rect& r);
    void legend();
    void beam_panel(const Inspection& in, const SDL_Rect& r);
    void registers_panel(const Inspection& in, const SDL_Rect& r);
    void palette_panel(const Inspection& in, const SDL_Rect& r);
    void latches(const Inspection& in);
    // The time controls: pause, step, slow motion. The controls that work
    // the machine's time further (a watch panel, the look-back's history
    // control) belong in this panel, one call each after the buttons.
    Events time_panel(const Inspection& in, const SDL_Rect& r);

    // What the pointer is over, kept from one frame to the next so that a
    // panel drawn before the hovered one can mark the same byte.
    struct Hover {
        enum class Kind { none, memory, plane, scanned } kind = Kind::none;
        unsigned plane = 0;
        std::uint32_t plane_offset = 0;
        int row = -1;  // scanned: the frame row
    };
    // Where the parts were drawn, for position_of().
    struct Place {
        float x = 0, y = 0;  // screen position of the image's or grid's top left
        float sx = 1, sy = 1;
        bool shown = false;
    };

    SDL_Renderer* renderer_;
    Image memory_;
    std::array<Image, 4> planes_;
    Image frame_;
    std::vector<std::uint32_t> rgba_;
    std::vector<std::uint8_t> scratch_;
    Hover hover_, hovered_now_;
    int chosen_row_ = -1;  // the scanned frame's row whose palette is shown; -1: the first changed
    Place memory_place_, scanned_place_, palette_place_, strip_place_;
    std::array<Place, 4> plane_places_;
    std::map<std::string, Place> register_places_;
    std::unique_ptr<WatchPanel> watch_panel_;  // watch_panel.hpp
};

}  // namespace host
