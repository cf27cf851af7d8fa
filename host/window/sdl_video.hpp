// Starting SDL's video on a real display, with errors that say what to do.
#pragma once

#include <string>

namespace host {

// Starts SDL's video subsystem. On failure returns false with a one-line
// reason in *why (when given) that names the fix.
bool init_video(std::string* why);

bool env_set(const char* name);

}  // namespace host
