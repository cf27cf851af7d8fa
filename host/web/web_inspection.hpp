// The page's inspector: the inspection the machine hands over, as the JSON the
// page draws (web/page_inspector.js). The values are vga/inspect's, the same
// the window's inspector shows: every register decoded, the displayed area,
// the timing, the palette, the keyboard buffer and where the time stands.
#pragma once

#include <string>

#include "host/inspection.hpp"
#include "vga/inspect.hpp"

namespace host {

// The row width the program lays video memory out in, in CPU bytes: the
// CRTC offset's width, as the window's memory panel takes it.
int memory_row_bytes(const vga::Adapter& adapter);

// `memory` is the memory view the page is handed with it: its size and kind
// go in the JSON.
std::string inspection_json(const Inspection& inspection, const vga::MemoryView& memory);

}  // namespace host
