// The inspector's window.
#include "host/inspector/inspector_window.hpp"

#include <SDL_syswm.h>
#include <backends/imgui_impl_sdl.h>
#include <imgui.h>

#include <algorithm>

#include "host/inspector/imgui_sdl_renderer.hpp"
#include "host/inspector/inspection_change.hpp"
#include "host/inspector/inspector_view.hpp"

namespace host {

std::mutex& imgui_mutex() {
    static std::mutex m;
    return m;
}

InspectorWindow::InspectorWindow() = default;

InspectorWindow::~InspectorWindow() {
    std::lock_guard lock(imgui_mutex());
    if (context_) {
        ImGui::SetCurrentContext(context_);
    }
    view_.reset();
    imgui_renderer_.reset();
    if (platform_backend_) {
        ImGui_ImplSDL2_Shutdown();
    }
    if (context_) {
        ImGui::DestroyContext(context_);
    }
    if (renderer_) {
        SDL_DestroyRenderer(renderer_);
    }
    if (window_) {
        SDL_DestroyWindow(window_);
    }
}

bool InspectorWindow::open(SDL_Window* picture, bool gpu, std::string* why) {
    // Beside the picture: to its right, else to its left, else at the
    // desktop's right edge.
    int px = 0, py = 0, pw = 0, ph = 0;
    SDL_GetWindowPosition(picture, &px, &py);
    SDL_GetWindowSize(picture, &pw, &ph);
    SDL_Rect desktop{0, 0, 0, 0};
    SDL_GetDisplayUsableBounds(std::max(SDL_GetWindowDisplayIndex(picture), 0), &desktop);
    int x = px + pw;
    if (x + inspector_width > desktop.x + desktop.w) {
        x = px - inspector_width >= desktop.x
                ? px - inspector_width
                : std::max(desktop.x, desktop.x + desktop.w - inspector_width);
    }
    const int y = std::max(desktop.y, py);
    window_ = SDL_CreateWindow("VGA inspector", x, y, inspector_width, inspector_height,
                               SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    if (!window_) {
        *why = std::string("cannot open the inspector's window: ") + SDL_GetError();
        return false;
    }
    // The GPU's renderer when the picture has one, else SDL's own software one.
    renderer_ = gpu ? SDL_CreateRenderer(window_, -1, SDL_RENDERER_ACCELERATED) : nullptr;
    if (!renderer_) {
        renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
    }
    if (!renderer_) {
        *why = std::string("no renderer for the inspector's window: ") + SDL_GetError();
        return false;
    }
    // Asked after the renderer: making one may make the window again.
    id_ = SDL_GetWindowID(window_);
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (SDL_GetWindowWMInfo(window_, &info) && info.subsystem == SDL_SYSWM_X11) {
        x_window_ = info.info.x11.window;
    }
    std::lock_guard lock(imgui_mutex());
    context_ = ImGui::CreateContext();
    ImGui::SetCurrentContext(context_);
    ImGui::GetIO().IniFilename = nullptr;
    use_inspector_style();
    platform_backend_ = ImGui_ImplSDL2_InitForSDLRenderer(window_);
    imgui_renderer_ = std::make_unique<ImGuiSdlRenderer>();
    if (!platform_backend_ || !imgui_renderer_->open(renderer_)) {
        *why = std::string("cannot start Dear ImGui in the inspector's window: ") + SDL_GetError();
        return false;
    }
    view_ = std::make_unique<InspectorView>(renderer_);
    return true;
}

bool InspectorWindow::owns(const SDL_Event& event) const {
    switch (event.type) {
        case SDL_WINDOWEVENT:
            return event.window.windowID == id_;
        case SDL_MOUSEMOTION:
            return event.motion.windowID == id_;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
            return event.button.windowID == id_;
        case SDL_MOUSEWHEEL:
            return event.wheel.windowID == id_;
        case SDL_KEYDOWN:
        case SDL_KEYUP:
        case SDL_TEXTINPUT:
            // While its user types into one of its fields (a watchpoint),
            // and only then: that field was clicked, so the inspector has
            // the focus whatever SDL's idea of it says.
            return typing_;
        default:
            return false;
    }
}

void InspectorWindow::handle(const SDL_Event& event, bool* close) {
    if (event.type == SDL_WINDOWEVENT) {
        switch (event.window.event) {
            case SDL_WINDOWEVENT_CLOSE:
                *close = true;
                return;
            case SDL_WINDOWEVENT_ENTER:
                SDL_ShowCursor(SDL_ENABLE);  // the picture's window hides it
                break;
            case SDL_WINDOWEVENT_LEAVE:
                SDL_ShowCursor(SDL_DISABLE);
                break;
            default:
                break;
        }
    }
    std::lock_guard lock(imgui_mutex());
    ImGui::SetCurrentContext(context_);
    ImGui_ImplSDL2_ProcessEvent(&event);
    redraws_ = 2;
    interacted_ = true;
}

void InspectorWindow::take(Inspection inspection) {
    // A stop at a watchpoint and a frame of the look-back are what the user
    // waits for: drawn at once, not at the next quarter second.
    if (inspection.stop || inspection.look_back.shown ||
        (inspection_ && inspection_->look_back.shown)) {
        interacted_ = true;
    }
    if (inspection_ && shows_the_same(*inspection_, inspection)) {
        counters_behind_ = true;  // drawn again within a second, for them
    } else {
        redraws_ = std::max(redraws_, 1);
    }
    inspection_ = std::make_unique<Inspection>(std::move(inspection));
}

void InspectorWindow::set_paused(bool paused) {
    if (inspection_ && inspection_->time.paused != paused) {
        inspection_->time.paused = paused;
        redraws_ = std::max(redraws_, 1);
    }
}

void InspectorWindow::draw(Events* out) {
    // Frames come 60 or 70 times a second; the inspector shows the newest
    // at most every inspector_frame_interval unless its user is working it.
    // A frame that comes meanwhile is drawn with the next. Frames that
    // change nothing but the counters are drawn once a second.
    const auto now = std::chrono::steady_clock::now();
    const bool counters_due = counters_behind_ && now - last_draw_ >= std::chrono::seconds(1);
    if ((redraws_ == 0 && !counters_due) || !inspection_) {
        return;
    }
    if (!interacted_ && now - last_draw_ < inspector_frame_interval) {
        return;
    }
    interacted_ = false;
    counters_behind_ = false;
    last_draw_ = now;
    redraws_ = std::max(redraws_ - 1, 0);
    std::lock_guard lock(imgui_mutex());
    ImGui::SetCurrentContext(context_);
    ImGui_ImplSDL2_NewFrame();
    Events request = view_->render(*inspection_, *imgui_renderer_);
    typing_ = ImGui::GetIO().WantTextInput;
    if (!request.empty()) {
        redraws_ = 2;  // the buttons show the new state once it comes back
    }
    out->merge(std::move(request));
}

}  // namespace host
