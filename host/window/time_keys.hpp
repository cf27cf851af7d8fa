// The keys that work the run's time, in the picture's window and in the
// inspector's: Pause (or Alt+P) pauses and resumes, F3 steps one frame, F4
// makes the motion slower (1/2, 1/4, 1/8, 1/16, then full speed again).
#pragma once

#include <SDL.h>

#include "host/host.hpp"

namespace host {

// True when the key is one of them; what it asks goes to *out. A key held
// down acts once.
bool time_key(const SDL_KeyboardEvent& key, Events* out);

}  // namespace host
