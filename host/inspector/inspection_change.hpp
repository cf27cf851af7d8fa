// Whether a new inspection changes what the inspector shows, beyond its frame
// counters: tilepan at rest or a banner between blinks shows the same picture
// for many frames, and drawing the inspector again for it is wasted work.
#pragma once

#include "host/inspection.hpp"

namespace host {

// True when `next` shows what `shown` shows: the same video memory, registers,
// palette (and the frame's palette changes), writes, runs of reads and stored
// offsets of the frame, key buffer and time state. The frame counters
// may differ, and so may the beam lines the same writes fell on: those are
// brought up to date once a second.
bool shows_the_same(const Inspection& shown, const Inspection& next);

}  // namespace host
