// The inspector's window.
#include "host/inspector/inspector_window.hpp"

#include <SDL_syswm.h>
#include <backends/imgui_impl_sdl.h>
#include <imgui.h>

#include <algorithm>

#include "host/inspector/imgui_sdl_renderer.hpp"
#include "host/inspector/inspection_change.hpp"
#include "host/inspector/inspector_view.hpp"
#include "host/inspector/own_x_window.hpp"

namespace host {

namespace {

// How often draw() looks for the window manager's frames while they have not
// come, and how long before the windows are left where they were opened.
constexpr std::chrono::milliseconds fit_interval{100};
constexpr std::chrono::seconds fit_give_up_after{10};

}  // namespace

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
    own_x_.reset();  // after SDL has let go of the window
}

bool InspectorWindow::closed_from_outside() {
    return own_x_ && own_x_->closed();
}

InspectorPlacement place_inspector(const SDL_Rect& desktop, int picture_w, int picture_h,
                                   const Borders& b) {
    InspectorPlacement p;
    const int frame_w = b.left + b.right;
    const int frame_h = b.top + b.bottom;
    // The picture keeps its size when the inspector still gets its width
    // beside it; else it is made the largest whole multiple of 320x240 that
    // leaves that much, and 320x240 at the least.
    p.picture_w = picture_w;
    p.picture_h = picture_h;
    if (desktop.w - 2 * frame_w - picture_w < inspector_min_width) {
        const int scale = std::max(1, (desktop.w - 2 * frame_w - inspector_min_width) / 320);
        p.picture_w = 320 * scale;
        p.picture_h = 240 * scale;
    }
    p.picture_x = desktop.x + b.left;
    p.picture_y = desktop.y + b.top;
    p.x = p.picture_x + p.picture_w + b.right + b.left;
    p.y = desktop.y + b.top;
    p.w = std::max(desktop.x + desktop.w - p.x - b.right, 320);
    p.h = std::max(desktop.h - frame_h, 240);
    return p;
}

bool InspectorWindow::open(SDL_Window* picture, bool gpu, std::string* why) {
    // The picture at the desktop's top left and the inspector filling the
    // rest of it beside it, frames (a window manager's) counted, so that the
    // two never overlap and nothing runs off the screen.
    int pw = 0, ph = 0;
    SDL_GetWindowSize(picture, &pw, &ph);
    SDL_Rect desktop{0, 0, 0, 0};
    if (SDL_GetDisplayUsableBounds(std::max(SDL_GetWindowDisplayIndex(picture), 0), &desktop) !=
        0) {
        desktop = {0, 0, inspector_width + pw, inspector_height};
    }
    Borders borders;
    if (SDL_GetWindowBordersSize(picture, &borders.top, &borders.left, &borders.bottom,
                                 &borders.right) != 0) {
        borders = {};
    }
    const bool full =
        SDL_GetWindowFlags(picture) &
        (SDL_WINDOW_FULLSCREEN | SDL_WINDOW_FULLSCREEN_DESKTOP | SDL_WINDOW_MAXIMIZED);
    picture_ = picture;
    desktop_ = desktop;
    fitted_ = full;
    fit_deadline_ = std::chrono::steady_clock::now() + fit_give_up_after;
    const InspectorPlacement at = place_inspector(desktop, pw, ph, borders);
    if (!full) {
        if (at.picture_w != pw || at.picture_h != ph) {
            SDL_SetWindowSize(picture, at.picture_w, at.picture_h);
        }
        SDL_SetWindowPosition(picture, at.picture_x, at.picture_y);
    }
    SDL_SysWMinfo picture_info;
    SDL_VERSION(&picture_info.version);
    if (SDL_GetWindowWMInfo(picture, &picture_info) && picture_info.subsystem == SDL_SYSWM_X11) {
        picture_x_window_ = picture_info.info.x11.window;
        // Under X on a connection of its own (own_x_window.hpp), SDL
        // drawing into it and hearing its input through the picture's.
        own_x_ = std::make_unique<OwnXWindow>();
        if (!own_x_->open("VGA inspector", at.x, at.y, at.w, at.h, why)) {
            return false;
        }
        XSelectInput(picture_info.info.x11.display, own_x_->id(),
                     FocusChangeMask | EnterWindowMask | LeaveWindowMask | ExposureMask |
                         ButtonPressMask | ButtonReleaseMask | PointerMotionMask | KeyPressMask |
                         KeyReleaseMask | PropertyChangeMask | StructureNotifyMask |
                         KeymapStateMask);
        window_ = SDL_CreateWindowFrom(reinterpret_cast<const void*>(own_x_->id()));
    } else {
        window_ = SDL_CreateWindow("VGA inspector", at.x, at.y, at.w, at.h,
                                   SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    }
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

// A window manager frames a window only once it is shown: its frame's size
// is known then, and both windows are placed again with it.
void InspectorWindow::fit() {
    Borders mine, picture;
    if (own_x_) {
        // Asked of the X server: SDL hears of the frame of a window made on
        // another connection late or never, and answers 0 meanwhile, and a
        // busy machine's window manager may frame either window late. Both
        // are placed once both frames are known; with no window manager,
        // where they were opened.
        if (!own_x_->window_manager_runs()) {
            fitted_ = true;
            return;
        }
        if (!own_x_->frame_of(picture_x_window_, &picture.top, &picture.left, &picture.bottom,
                              &picture.right) ||
            !own_x_->frame_of(own_x_->id(), &mine.top, &mine.left, &mine.bottom, &mine.right)) {
            // Looked at again at the next window event or frame drawn; a
            // window manager that never says its frames leaves them as opened.
            fitted_ = std::chrono::steady_clock::now() >= fit_deadline_;
            return;
        }
    } else if (SDL_GetWindowBordersSize(window_, &mine.top, &mine.left, &mine.bottom,
                                        &mine.right) != 0 ||
               SDL_GetWindowBordersSize(picture_, &picture.top, &picture.left, &picture.bottom,
                                        &picture.right) != 0) {
        return;  // no frames yet, or no window manager: placed as opened
    }
    fitted_ = true;
    Borders b{std::max(mine.top, picture.top), std::max(mine.left, picture.left),
              std::max(mine.bottom, picture.bottom), std::max(mine.right, picture.right)};
    int pw = 0, ph = 0;
    SDL_GetWindowSize(picture_, &pw, &ph);
    const InspectorPlacement at = place_inspector(desktop_, pw, ph, b);
    if (at.picture_w != pw || at.picture_h != ph) {
        SDL_SetWindowSize(picture_, at.picture_w, at.picture_h);
    }
    SDL_SetWindowSize(window_, at.w, at.h);
    if (own_x_) {
        own_x_->move_frame(picture_x_window_, at.picture_x - picture.left,
                           at.picture_y - picture.top);
        own_x_->move_frame(own_x_->id(), at.x - mine.left, at.y - mine.top);
    } else {
        SDL_SetWindowPosition(picture_, at.picture_x, at.picture_y);
        SDL_SetWindowPosition(window_, at.x, at.y);
    }
}

void InspectorWindow::handle(const SDL_Event& event, bool* close) {
    if (event.type == SDL_WINDOWEVENT && !fitted_) {
        fit();
    }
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
    if (!fitted_ && std::chrono::steady_clock::now() - last_fit_ >= fit_interval) {
        // The frame may come with no window event of the inspector's after
        // it; each look is two round trips to the X server, so not every frame.
        last_fit_ = std::chrono::steady_clock::now();
        fit();
    }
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
