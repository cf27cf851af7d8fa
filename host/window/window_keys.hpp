// From SDL keyboard events to key records. Characters come from SDL's text
// input, which follows the user's layout, Shift and dead keys; key-down events
// give only the keys that type no text (arrows, Escape, Enter ...), so no key
// is reported twice.
#pragma once

#include <SDL.h>

#include <optional>
#include <string_view>
#include <vector>

#include "host/key_record.hpp"

namespace host {

// The record for a key-down event, or nothing when the key types text (SDL
// then sends a text-input event for it) or has no record at all (Shift ...).
std::optional<KeyRecord> key_for_keydown(const SDL_Keysym& key);

// The records for the UTF-8 text of one text-input event.
std::vector<KeyRecord> keys_for_text(std::string_view utf8);

}  // namespace host
