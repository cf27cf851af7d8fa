// The time keys.
#include "host/window/time_keys.hpp"

namespace host {

bool time_key(const SDL_KeyboardEvent& key, Events* out) {
    const SDL_Scancode code = key.keysym.scancode;
    const bool alt = key.keysym.mod & KMOD_ALT;
    const bool pause = code == SDL_SCANCODE_PAUSE || (alt && code == SDL_SCANCODE_P);
    const bool step = code == SDL_SCANCODE_F3;
    const bool slower = code == SDL_SCANCODE_F4;
    if (!pause && !step && !slower) {
        return false;
    }
    if (key.repeat) {
        return true;
    }
    if (pause) {
        out->press_pause();
    } else if (step) {
        out->step = true;
    } else {
        // Pressed again before the machine took the first: one step more.
        out->slow_factor = then_slow_factor(out->slow_factor, slower_than_now);
    }
    return true;
}

}  // namespace host
