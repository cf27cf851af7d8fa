// Asks OpenGL, on a hidden window of its own, which renderer it is.
#include <SDL.h>

#include <array>
#include <string_view>

#include "host/window/presenter.hpp"

namespace host {

// Returns true unless a context can be made and its renderer string holds none of the listed
// names, so a failure at any step counts as software. renderer_name is written on every path and
// must not be null.
bool opengl_is_software(std::string* renderer_name) {
    SDL_Window* probe = SDL_CreateWindow("", 0, 0, 1, 1, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
    if (!probe) {
        *renderer_name = "no OpenGL";
        return true;
    }
    SDL_GLContext context = SDL_GL_CreateContext(probe);
    bool software = true;
    *renderer_name = "no OpenGL";
    if (context) {
        using GetString = const unsigned char* (*)(unsigned int);
        constexpr unsigned int gl_renderer = 0x1F01;  // GL_RENDERER
        // Looked up at run time, so nothing here links against the GL library; the context just
        // created is already current, which glGetString needs.
        auto get_string = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
        const unsigned char* name = get_string ? get_string(gl_renderer) : nullptr;
        if (name) {
            *renderer_name = reinterpret_cast<const char*>(name);
            // Mesa's software rasterisers name themselves so.
            constexpr std::array<std::string_view, 5> software_names = {
                "llvmpipe", "softpipe", "swrast", "Software Rasterizer", "SWR"};
            software = false;
            for (std::string_view s : software_names) {
                // A substring is enough, as drivers add details: "llvmpipe (256 bits)" still
                // matches "llvmpipe".
                if (renderer_name->find(s) != std::string::npos) {
                    software = true;
                }
            }
        }
        // The GL string belongs to the context, so it was copied into renderer_name before this.
        SDL_GL_DeleteContext(context);
    }
    SDL_DestroyWindow(probe);
    return software;
}

}  // namespace host
