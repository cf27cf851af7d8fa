// ImGui's draw lists through an SDL_Renderer.
#include "host/inspector/imgui_sdl_renderer.hpp"

#include <imgui.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <optional>

namespace host {

bool ImGuiSdlRenderer::open(SDL_Renderer* renderer) {
    renderer_ = renderer;
    ImGuiIO& io = ImGui::GetIO();
    io.BackendRendererName = "vga_demos SDL_Renderer";
    io.BackendFlags |= ImGuiBackendFlags_RendererHasVtxOffset;
    unsigned char* pixels = nullptr;
    int width = 0;
    int height = 0;
    io.Fonts->GetTexDataAsRGBA32(&pixels, &width, &height);
    font_ = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STATIC, width,
                              height);
    if (!font_) {
        return false;
    }
    SDL_UpdateTexture(font_, nullptr, pixels, 4 * width);
    SDL_SetTextureBlendMode(font_, SDL_BLENDMODE_BLEND);
    io.Fonts->SetTexID(static_cast<ImTextureID>(font_));
    return true;
}

ImGuiSdlRenderer::~ImGuiSdlRenderer() {
    if (font_) {
        SDL_DestroyTexture(font_);
    }
}

namespace {

// Six indices from `index` making two triangles that are one axis-aligned
// rectangle of one colour, its texture coordinates axis-aligned too (ImGui's
// filled rectangles, images and glyphs): its top-left and bottom-right
// corners as ImGui gave them, else none.
struct Corners {
    const ImDrawVert* a;
    const ImDrawVert* c;
};
std::optional<Corners> rectangle(const ImDrawVert* v, const ImDrawIdx* index) {
    if (index[3] != index[0] || index[4] != index[2]) {
        return std::nullopt;
    }
    const ImDrawVert& a = v[index[0]];  // top left
    const ImDrawVert& b = v[index[1]];  // top right
    const ImDrawVert& c = v[index[2]];  // bottom right
    const ImDrawVert& d = v[index[5]];  // bottom left
    const bool aligned = a.pos.y == b.pos.y && b.pos.x == c.pos.x && c.pos.y == d.pos.y &&
                         d.pos.x == a.pos.x && a.uv.y == b.uv.y && b.uv.x == c.uv.x &&
                         c.uv.y == d.uv.y && d.uv.x == a.uv.x;
    const bool one_colour = a.col == b.col && a.col == c.col && a.col == d.col;
    if (!aligned || !one_colour) {
        return std::nullopt;
    }
    return Corners{&a, &c};
}

// An image (ImGui::Image: one untinted rectangle of its own texture) is
// drawn as a scaled copy, which SDL's software renderer does many times
// faster than the same rectangle as two textured triangles.
bool copy_image(SDL_Renderer* renderer, const SDL_Texture* font, const ImDrawCmd& cmd,
                const ImDrawVert* v, const ImDrawIdx* index, const ImVec2& origin) {
    SDL_Texture* texture = static_cast<SDL_Texture*>(cmd.GetTexID());
    if (cmd.ElemCount != 6 || !texture || texture == font) {
        return false;
    }
    const std::optional<Corners> corners = rectangle(v, index);
    if (!corners) {
        return false;
    }
    const ImDrawVert& a = *corners->a;
    const ImDrawVert& c = *corners->c;
    if (a.col != IM_COL32_WHITE || c.pos.x <= a.pos.x || c.pos.y <= a.pos.y || c.uv.x <= a.uv.x ||
        c.uv.y <= a.uv.y) {
        return false;
    }
    int width = 0;
    int height = 0;
    SDL_QueryTexture(texture, nullptr, nullptr, &width, &height);
    const SDL_Rect source{static_cast<int>(a.uv.x * static_cast<float>(width) + 0.5f),
                          static_cast<int>(a.uv.y * static_cast<float>(height) + 0.5f),
                          static_cast<int>((c.uv.x - a.uv.x) * static_cast<float>(width) + 0.5f),
                          static_cast<int>((c.uv.y - a.uv.y) * static_cast<float>(height) + 0.5f)};
    const SDL_FRect target{a.pos.x - origin.x, a.pos.y - origin.y, c.pos.x - a.pos.x,
                           c.pos.y - a.pos.y};
    return SDL_RenderCopyF(renderer, texture, &source, &target) == 0;
}

// A rectangle of one colour (ImGui's filled rectangle: four corners, all at
// the font's white pixel).
bool solid_rectangle(const ImDrawVert* v, const ImDrawIdx* index, const ImVec2& origin,
                     SDL_FRect* rect, SDL_Color* colour) {
    const std::optional<Corners> corners = rectangle(v, index);
    if (!corners) {
        return false;
    }
    const ImDrawVert& a = *corners->a;
    const ImDrawVert& c = *corners->c;
    if (a.uv.x != c.uv.x || a.uv.y != c.uv.y || a.pos.x == c.pos.x || a.pos.y == c.pos.y) {
        return false;
    }
    const float x0 = std::min(a.pos.x, c.pos.x) - origin.x;
    const float y0 = std::min(a.pos.y, c.pos.y) - origin.y;
    *rect = {x0, y0, std::abs(c.pos.x - a.pos.x), std::abs(c.pos.y - a.pos.y)};
    // ImU32 colours are R, G, B, A from the lowest byte up.
    *colour = {static_cast<Uint8>(a.col), static_cast<Uint8>(a.col >> 8),
               static_cast<Uint8>(a.col >> 16), static_cast<Uint8>(a.col >> 24)};
    return true;
}

}  // namespace

void ImGuiSdlRenderer::render(ImDrawData* data) {
    const ImVec2 origin = data->DisplayPos;
    int out_w = 0;
    int out_h = 0;
    SDL_GetRendererOutputSize(renderer_, &out_w, &out_h);
    for (int n = 0; n < data->CmdListsCount; ++n) {
        const ImDrawList* list = data->CmdLists[n];
        const ImDrawVert* vertices = list->VtxBuffer.Data;
        const ImDrawIdx* indices = list->IdxBuffer.Data;
        for (const ImDrawCmd& cmd : list->CmdBuffer) {
            if (cmd.UserCallback) {
                if (cmd.UserCallback != ImDrawCallback_ResetRenderState) {
                    cmd.UserCallback(list, &cmd);
                }
                continue;
            }
            const int x0 = std::max(0, static_cast<int>(cmd.ClipRect.x - origin.x));
            const int y0 = std::max(0, static_cast<int>(cmd.ClipRect.y - origin.y));
            const int x1 = std::min(out_w, static_cast<int>(cmd.ClipRect.z - origin.x));
            const int y1 = std::min(out_h, static_cast<int>(cmd.ClipRect.w - origin.y));
            if (x1 <= x0 || y1 <= y0) {
                continue;
            }
            const SDL_Rect clip{x0, y0, x1 - x0, y1 - y0};
            SDL_RenderSetClipRect(renderer_, &clip);
            const ImDrawVert* v = vertices + cmd.VtxOffset;
            if (copy_image(renderer_, font_, cmd, v, indices + cmd.IdxOffset, origin)) {
                continue;
            }
            const ImDrawIdx* index = indices + cmd.IdxOffset;
            const auto triangles = [&](unsigned from, unsigned to) {
                if (to <= from) {
                    return;
                }
                // ImDrawVert's colour is R, G, B, A in memory: SDL_Color's order.
                SDL_RenderGeometryRaw(renderer_, static_cast<SDL_Texture*>(cmd.GetTexID()),
                                      &v->pos.x, sizeof(ImDrawVert),
                                      reinterpret_cast<const SDL_Color*>(&v->col),
                                      sizeof(ImDrawVert), &v->uv.x, sizeof(ImDrawVert),
                                      list->VtxBuffer.Size - static_cast<int>(cmd.VtxOffset),
                                      index + from, static_cast<int>(to - from), sizeof(ImDrawIdx));
            };
            // The panels' backgrounds and bars are rectangles of one colour:
            // filled as rectangles, they cost a software renderer a fraction
            // of the same area as triangles sampling the font's white pixel.
            unsigned drawn = 0;  // indices before this are drawn
            for (unsigned i = 0; i + 6 <= cmd.ElemCount;) {
                SDL_FRect rect;
                SDL_Color colour;
                if (solid_rectangle(v, index + i, origin, &rect, &colour)) {
                    triangles(drawn, i);
                    SDL_SetRenderDrawBlendMode(
                        renderer_, colour.a == 255 ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
                    SDL_SetRenderDrawColor(renderer_, colour.r, colour.g, colour.b, colour.a);
                    SDL_RenderFillRectF(renderer_, &rect);
                    i += 6;
                    drawn = i;
                } else {
                    i += 3;
                }
            }
            triangles(drawn, cmd.ElemCount);
        }
    }
    SDL_RenderSetClipRect(renderer_, nullptr);
}

}  // namespace host
