// Dear ImGui's draw lists through an SDL_Renderer: the GPU's, the window's
// software one, or a software renderer on a surface. Debian's libimgui-dev
// ships the header of ImGui's own SDL_Renderer backend but not its code, so
// these few lines do the same: the font atlas as a texture, and each draw
// command as SDL_RenderGeometryRaw inside its clip rectangle.
#pragma once

#include <SDL.h>

struct ImDrawData;

namespace host {

class ImGuiSdlRenderer {
public:
    // Makes the font atlas's texture on `renderer` for the current ImGui
    // context. False with SDL's error when the texture can't be made.
    bool open(SDL_Renderer* renderer);
    ~ImGuiSdlRenderer();
    void render(ImDrawData* data);

private:
    SDL_Renderer* renderer_ = nullptr;
    SDL_Texture* font_ = nullptr;
};

}  // namespace host
