// The colours a terminal cell can take, for each colour depth a terminal may
// have, and the SGR codes that set them. A colour is reduced to a key: the
// 24-bit colour itself, an index into the terminal's 256, 16 or 8 colours, or
// with no colours at all whether the half cell is lit.
#pragma once

#include <cstdint>
#include <string>

#include "host/host.hpp"
#include "vga/frame.hpp"

namespace host {

// The colour key of c at this depth (never TerminalColours::automatic).
// 16 and 8 colours take the nearest of the standard VGA colours that terminal
// palettes follow; a near-grey takes a grey, and anything bright enough to be
// seen in a window (a one-pixel star pooled into a half cell) is never black.
std::uint32_t colour_key(TerminalColours depth, vga::Rgb c);

// The xterm index (16-255) of a colour already on the 240 fixed colours.
std::uint8_t xterm_240_index(vga::Rgb snapped);

// The terminal's 16 standard colours as we assume them (VGA's).
vga::Rgb standard_colour(int index);

// Appends the SGR parameters (no CSI, no final 'm') that set the foreground
// or background to key at this depth, e.g. "38;5;208" or "97".
void append_sgr(std::string* out, TerminalColours depth, bool foreground, std::uint32_t key);
// The same written at p, which has room for max_sgr_bytes and three more; returns the byte
// after the last written.
char* put_sgr(char* p, TerminalColours depth, bool foreground, std::uint32_t key);
inline constexpr int max_sgr_bytes = 16;  // "38;2;255;255;255"

}  // namespace host
