// Starting SDL's video, with errors that say what to do.
#include "host/window/sdl_video.hpp"

#include <SDL.h>

#include <cstdlib>
#include <string_view>

#include "host/shown.hpp"

namespace host {

namespace {
constexpr const char* other_displays = "or use --display terminal or --display none";
}

bool env_set(const char* name) {
    const char* value = std::getenv(name);
    return value && *value;
}

// Without a choice from the user (SDL_VIDEODRIVER), only the display servers
// the environment names are tried, or the console's KMS when there is none;
// SDL would otherwise fall back to an invisible off-screen window, and probing
// Wayland without a compositor prints errors.
bool init_video(std::string* why) {
    // The platform owns SIGINT and SIGTERM; SDL must not turn them into quit events.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    const bool user_choice = env_set("SDL_VIDEODRIVER");
    const bool x11 = env_set("DISPLAY");
    const bool wayland = env_set("WAYLAND_DISPLAY");
    if (!user_choice) {
        std::string drivers;
        if (x11) {
            drivers = "x11";
        }
        if (wayland) {
            drivers += drivers.empty() ? "wayland" : ",wayland";
        }
        // Over an empty SDL_VIDEODRIVER too, which SDL would read as "try all".
        SDL_SetHintWithPriority(SDL_HINT_VIDEODRIVER, drivers.empty() ? "kmsdrm" : drivers.c_str(),
                                SDL_HINT_OVERRIDE);
    }
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        if (why) {
            if (user_choice) {
                *why = std::string("cannot open a window with SDL_VIDEODRIVER=") +
                       shown(std::getenv("SDL_VIDEODRIVER")) + " (" + shown(SDL_GetError()) +
                       "): unset it or pick another driver, " + other_displays;
            } else if (x11) {
                *why = std::string("cannot open a window on display ") +
                       shown(std::getenv("DISPLAY")) + " (" + shown(SDL_GetError()) +
                       "): check that the X server runs and DISPLAY " + "names it, " +
                       other_displays;
            } else if (wayland) {
                *why = std::string("cannot open a window on Wayland display ") +
                       shown(std::getenv("WAYLAND_DISPLAY")) + " (" + shown(SDL_GetError()) +
                       "): check that the compositor runs, " + other_displays;
            } else {
                *why = std::string(
                           "cannot open a window: no display server (DISPLAY and "
                           "WAYLAND_DISPLAY are unset, and the console has no KMS "
                           "access): set DISPLAY to your X server (e.g. DISPLAY=:0), ") +
                       other_displays;
            }
        }
        return false;
    }
    const std::string_view driver = SDL_GetCurrentVideoDriver();
    if (!user_choice && (driver == "offscreen" || driver == "dummy")) {
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        if (why) {
            *why = std::string(
                       "cannot open a window: no display (DISPLAY and WAYLAND_DISPLAY "
                       "are unset): set DISPLAY to your X server (e.g. DISPLAY=:0), ") +
                   other_displays;
        }
        return false;
    }
    return true;
}

}  // namespace host
