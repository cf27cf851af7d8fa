// The inspector's layout: where each panel goes for the canvas, and the one
// scrolling window that holds them.
#include "host/inspector/inspector_view.hpp"

#include <imgui.h>

#include <algorithm>
#include <cmath>

#include "host/inspector/imgui_sdl_renderer.hpp"
#include "host/inspector/inspector_draw.hpp"
#include "host/inspector/watch_panel.hpp"
#include "vga/inspect.hpp"

namespace host {

namespace {

constexpr int panel_pad = 8 + 8 + 14;  // a panel's padding on both sides and its scroll bar
constexpr int title_h = 24;            // a panel's title line and its padding
constexpr int beam_h = 176;
constexpr int time_h = 52;
constexpr int scanned_w = 352;  // 320 pixels 1:1, and the row marks beside them
// The memory view is shown down to this many rows at once, so that at
// 1280x1024 both of warpfield's pages (480 rows) stand above the strip.
constexpr int memory_rows_min = 500;

}  // namespace

InspectorLayout inspector_layout(int width, int height, int memory_width, int memory_height) {
    InspectorLayout l{};
    const int mw = std::max(memory_width, 1);
    const int mh = std::max(memory_height, 1);
    // The memory view's whole factor: as large as fits a third of the width
    // and the rows shown, never below 1:1.
    const int rows_shown = std::max(memory_rows_min, height / 2 - title_h);
    l.scale = std::max(1, std::min((width / 3 - panel_pad) / mw, rows_shown / mh));
    const int image_h = std::min(mh * l.scale, rows_shown);
    const int top_h = image_h + title_h + 18;
    const int memory_w = std::min(mw * l.scale + panel_pad, width / 2);
    // The planes: each a quarter of the view's width (a plane byte is four
    // pixels of the unchained view), at the same factor.
    const int planes_w =
        std::min(4 * (std::max(mw / 4, 1) * l.scale + 4) + panel_pad, width - memory_w);
    l.memory = {0, 0, memory_w, top_h};
    l.planes = {memory_w, 0, planes_w, top_h};
    const int rest_x = memory_w + planes_w;
    const bool scanned_on_top = width - rest_x >= scanned_w;
    if (scanned_on_top) {
        l.scanned = {rest_x, 0, width - rest_x, top_h};
    }
    l.beam = {0, top_h, width, beam_h};
    l.time = {0, top_h + beam_h, width, time_h};
    const int y3 = top_h + beam_h + time_h;
    const int below_h = std::max(height - y3, 240);  // scrolls inside when short
    const int registers_w = width * 62 / 100;
    l.registers = {0, y3, registers_w, below_h};
    if (scanned_on_top) {
        l.palette = {registers_w, y3, width - registers_w, below_h};
        l.height = y3 + below_h;
    } else {
        // A narrow window: the scanned frame above the palette, on the right.
        l.scanned = {registers_w, y3, width - registers_w, top_h};
        l.palette = {registers_w, y3 + top_h, width - registers_w, below_h};
        l.registers.h = top_h + below_h;
        l.height = y3 + top_h + below_h;
    }
    l.height = std::max(l.height, height);
    return l;
}

void use_inspector_style() {
    ImGuiStyle& style = ImGui::GetStyle();
    style.ItemSpacing.y = 1;
    style.WindowPadding = ImVec2(8, 6);
    style.WindowBorderSize = 0;
    for (const ImGuiCol panel : {ImGuiCol_WindowBg, ImGuiCol_ChildBg, ImGuiCol_PopupBg}) {
        style.Colors[panel].w = 1.0f;
    }
}

InspectorView::~InspectorView() {
    for (Image* image : {&memory_, &planes_[0], &planes_[1], &planes_[2], &planes_[3], &frame_}) {
        if (image->texture) {
            SDL_DestroyTexture(image->texture);
        }
    }
}

// Needs width times height bytes at `indices`. The texture is made anew only when its size
// changes, as when the program sets another row width. If that fails the pointer is null, and the
// next call tries again.
void InspectorView::upload(Image* image, int width, int height, const std::uint8_t* indices,
                           const std::array<std::uint32_t, 256>& colours) {
    if (!image->texture || image->width != width || image->height != height) {
        if (image->texture) {
            SDL_DestroyTexture(image->texture);
        }
        image->texture = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGBA32,
                                           SDL_TEXTUREACCESS_STREAMING, width, height);
        image->width = width;
        image->height = height;
        if (image->texture) {
            SDL_SetTextureBlendMode(image->texture, SDL_BLENDMODE_NONE);  // opaque
        }
    }
    if (!image->texture) {
        return;
    }
    rgba_.resize(static_cast<std::size_t>(width) * height);
    for (std::size_t i = 0; i < rgba_.size(); ++i) {
        rgba_[i] = colours[indices[i]];
    }
    // The pitch is in bytes, four for each pixel.
    SDL_UpdateTexture(image->texture, nullptr, rgba_.data(), 4 * width);
}

// The scanned frame through each row's own palette.
void InspectorView::upload_frame(const vga::Frame& frame) {
    const int w = std::max(frame.width, 1);
    const int h = std::max(frame.height, 1);
    if (frame.width == 0 || frame.pixels.size() < static_cast<std::size_t>(w) * h) {
        scratch_.assign(static_cast<std::size_t>(w) * h, 0);
        upload(&frame_, w, h, scratch_.data(), colours_of(frame.palette));
        return;
    }
    if (frame.one_palette()) {
        upload(&frame_, w, h, frame.pixels.data(), colours_of(frame.palette));
        return;
    }
    upload(&frame_, w, h, frame.pixels.data(), colours_of(frame.palette));
    for (int y = 0; y < h; ++y) {
        const auto colours = colours_of(frame.row_palette(y));
        for (int x = 0; x < w; ++x) {
            rgba_[static_cast<std::size_t>(y) * w + x] = colours[frame.at(x, y)];
        }
    }
    SDL_UpdateTexture(frame_.texture, nullptr, rgba_.data(), 4 * w);
}

// The caller selects the ImGui context beforehand. Button clicks are reported while the panels are
// being laid out, so the request is complete before anything is drawn. The present at the end also
// makes a software renderer finish its queued drawing, which encode_png relies on when it reads
// the surface.
Events InspectorView::render(const Inspection& inspection, ImGuiSdlRenderer& out) {
    ImGui::NewFrame();
    const Events request = draw(inspection);
    ImGui::Render();
    SDL_SetRenderDrawColor(renderer_, 20, 20, 24, 255);
    SDL_RenderClear(renderer_);
    out.render(ImGui::GetDrawData());
    SDL_RenderPresent(renderer_);
    return request;
}

Events InspectorView::draw(const Inspection& in) {
    const ImVec2 size = ImGui::GetIO().DisplaySize;
    vga::MemoryView view;
    const int row_bytes = std::max(1, vga::displayed_area(in.adapter).row_bytes);
    const bool chained = in.adapter.sequencer().routing() == vga::Routing::chain4;
    const int memory_w = chained ? row_bytes : 4 * row_bytes;
    const int memory_h = (0x10000 + row_bytes - 1) / row_bytes;
    const InspectorLayout layout =
        inspector_layout(static_cast<int>(size.x), static_cast<int>(size.y), memory_w, memory_h);

    // One window over the display, scrolling when the panels need more
    // height than it has.
    ImGui::SetNextWindowPos(ImVec2(0, 0), ImGuiCond_Always);
    ImGui::SetNextWindowSize(size, ImGuiCond_Always);
    ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(0, 0));
    ImGui::Begin("VGA inspector", nullptr,
                 ImGuiWindowFlags_NoTitleBar | ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoResize |
                     ImGuiWindowFlags_NoCollapse | ImGuiWindowFlags_NoSavedSettings |
                     ImGuiWindowFlags_NoBringToFrontOnFocus);
    ImGui::PopStyleVar();
    hover_ = hovered_now_;
    hovered_now_ = {};
    register_places_.clear();

    memory_panel(in, layout.memory);
    planes_panel(in, layout.planes);
    scanned_panel(in, layout.scanned);
    // The watchpoints and the look-back at the beam strip's right, where
    // there is any of them (watch_panel.hpp).
    Events request;
    SDL_Rect beam = layout.beam;
    if (shows_watch_panel(in)) {
        const int watch_w = std::min(420, beam.w / 3);
        beam.w -= watch_w;
        if (!watch_panel_) {
            watch_panel_ = std::make_unique<WatchPanel>(renderer_);
        }
        request.merge(watch_panel_->draw(in, {beam.x + beam.w, beam.y, watch_w, beam.h}));
    }
    beam_panel(in, beam);
    registers_panel(in, layout.registers);
    begin_panel(layout.palette, "##palette", "Palette, latches, timing and keys");
    palette_panel(in, layout.palette);
    latches(in);
    end_panel();
    request.merge(time_panel(in, layout.time));
    // The canvas's full height, so that the window scrolls to its end.
    ImGui::SetCursorPos(ImVec2(0, static_cast<float>(layout.height - 1)));
    ImGui::Dummy(ImVec2(1, 1));
    ImGui::End();
    return request;
}

bool InspectorView::position_of(const InspectorPoint& point, float* x, float* y) const {
    const auto at = [&](const Place& p, float px, float py) {
        if (!p.shown) {
            return false;
        }
        *x = p.x + (px + 0.5f) * p.sx;
        *y = p.y + (py + 0.5f) * p.sy;
        return true;
    };
    using K = InspectorPoint::Kind;
    switch (point.kind) {
        case K::none:
            return false;
        case K::pixel:
            return at(memory_place_, static_cast<float>(point.x), static_cast<float>(point.y));
        case K::plane:
            return at(plane_places_[static_cast<std::size_t>(point.plane & 3)],
                      static_cast<float>(point.x), static_cast<float>(point.y));
        case K::scanned:
            return at(scanned_place_, static_cast<float>(point.x), static_cast<float>(point.y));
        case K::colour:
            return at(palette_place_, static_cast<float>(point.x % 16),
                      static_cast<float>(point.x / 16 % 16));
        case K::line:
            return at(strip_place_, static_cast<float>(point.x), 0.0f);
        case K::reg: {
            const auto it = register_places_.find(point.name);
            return it != register_places_.end() && at(it->second, 0.0f, 0.0f);
        }
    }
    return false;
}

}  // namespace host
