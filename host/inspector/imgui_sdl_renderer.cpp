// ImGui's draw lists through an SDL_Renderer.
#include "host/inspector/imgui_sdl_renderer.hpp"

#include <imgui.h>

#include <algorithm>
#include <cstddef>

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
            // ImDrawVert's colour is R, G, B, A in memory: SDL_Color's order.
            SDL_RenderGeometryRaw(
                renderer_, static_cast<SDL_Texture*>(cmd.GetTexID()), &v->pos.x, sizeof(ImDrawVert),
                reinterpret_cast<const SDL_Color*>(&v->col), sizeof(ImDrawVert), &v->uv.x,
                sizeof(ImDrawVert), list->VtxBuffer.Size - static_cast<int>(cmd.VtxOffset),
                indices + cmd.IdxOffset, static_cast<int>(cmd.ElemCount), sizeof(ImDrawIdx));
        }
    }
    SDL_RenderSetClipRect(renderer_, nullptr);
}

}  // namespace host
