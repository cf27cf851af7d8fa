// The page's inspector: the inspection the machine hands over, as the JSON the
// page draws (web/page_inspector.js). The values are vga/inspect's, the same
// the window's inspector shows: every register decoded, the displayed area,
// the timing, the palette, the keyboard buffer and where the time stands.
#pragma once

#include <string>

#include "host/inspection.hpp"

namespace host {

std::string inspection_json(const Inspection& inspection);

}  // namespace host
