// From libtermkey's keys to key records.
#pragma once

#include <termkey.h>

#include <vector>

#include "host/key_record.hpp"

namespace host {

// The records for one key read from the terminal: one, or none for keys that
// have no record. Shift, Ctrl and Alt give the PC's code for the
// combination (Alt+x is character 00h with x's scan code, as a PC keyboard
// gives it), or nothing where a PC gives none. A terminal sends Alt+key as
// Escape followed by the key; libtermkey takes the two as one key when they
// arrive together, so an Escape typed and then a key at once reads as Alt
// with that key, never as an Escape.
std::vector<KeyRecord> keys_for_termkey(const TermKeyKey& key);

}  // namespace host
