// From libtermkey's keys to key records.
#pragma once

#include <termkey.h>

#include <vector>

#include "host/key_record.hpp"

namespace host {

// The records for one key read from the terminal: usually one, none for keys
// that have no record. A terminal sends Alt+key as Escape followed by the key,
// and so does a user typing Escape and a key quickly: both give Escape, then
// the key, so that an Escape is never lost.
std::vector<KeyRecord> keys_for_termkey(const TermKeyKey& key);

}  // namespace host
