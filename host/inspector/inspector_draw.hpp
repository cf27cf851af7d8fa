// What the inspector's panels share: the DAC as ImGui colours, a panel at its
// place in the layout, and port writes and reads in words.
#pragma once

#include <SDL.h>
#include <imgui.h>

#include <array>
#include <cstdint>
#include <string>

#include "vga/dac.hpp"
#include "vga/frame_log.hpp"

namespace host {

std::array<std::uint32_t, 256> colours_of(const vga::Dac& dac);
std::array<std::uint32_t, 256> colours_of(const std::array<vga::Rgb, 256>& palette8);

// A panel: a bordered child of the inspector at `r` (canvas coordinates),
// its title first; text in it wraps at its right edge. `scroll` lets an image
// larger than the panel scroll both ways.
void begin_panel(const SDL_Rect& r, const char* id, const char* title, bool scroll = false);
void end_panel();

// "CR", "SR index", "DAC data"...
const char* port_name(std::uint16_t port);
// "line 12: CR0D = 40h"
std::string write_text(const vga::PortWrite& w);
// "lines 3-260: 3DAh read 1205 times (00h ... 08h)"
std::string read_text(const vga::PortReadSpan& r);

}  // namespace host
