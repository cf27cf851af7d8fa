// The inspector's watchpoints and look-back: the list of watchpoints with an
// editor, where the machine stopped and why, and while paused a slider
// through the last frames the look-back holds, with the picture of the one
// shown. Drawn as a panel of its own; what its user asks goes back to the
// machine as Events (the whole list, a frame to show).
#pragma once

#include <SDL.h>

#include <array>
#include <cstdint>
#include <vector>

#include "host/host.hpp"
#include "host/inspection.hpp"

struct ImDrawList;

namespace host {

class WatchPanel {
public:
    explicit WatchPanel(SDL_Renderer* renderer) : renderer_(renderer) {}
    ~WatchPanel();
    WatchPanel(const WatchPanel&) = delete;
    WatchPanel& operator=(const WatchPanel&) = delete;

    Events draw(const Inspection& in, const SDL_Rect& r);

private:
    void upload_picture(const vga::Frame& picture);

    SDL_Renderer* renderer_;
    SDL_Texture* picture_ = nullptr;
    int picture_w_ = 0, picture_h_ = 0;
    std::uint64_t picture_number_ = ~std::uint64_t{0};
    std::vector<std::uint8_t> rgba_;
    std::array<char, 48> entry_{};  // the watchpoint being typed
    int back_ = 0;                  // the slider, while it is held
};

// Whether the panel is shown: in the window's inspector always (its
// look-back holds frames from the first display end on), in
// --inspect-frames' pictures only with watchpoints.
inline bool shows_watch_panel(const Inspection& in) {
    return in.look_back.frames > 0 || !in.watchpoints.empty() || in.stop || in.time.paused;
}

// On the beam strip (`at`, `line_w` wide a line, `h` tall): the line where
// the machine stopped at a watchpoint, when it did.
void mark_watch_stop(const Inspection& in, ImDrawList* draw, float at_x, float at_y, float line_w,
                     float h);

// The colour of that mark and of the panel's stop line: red.
inline constexpr std::uint32_t watch_stop_colour = 0xFF3030FF;  // ImGui ABGR

}  // namespace host
