// A frame reduced to the terminal's half cells before chafa draws it. A
// terminal cell here covers some 4x8 pixels of the frame, and a plain average
// turns a one-pixel star into a cell of near black. Each half cell instead gets
// the mean of its pixels pulled halfway towards the brightness-weighted mean:
// flat areas and soft textures keep their colour, while a lone bright pixel
// on black still shows at about half its brightness.
#pragma once

#include <cstdint>
#include <vector>

#include "vga/frame.hpp"

namespace host {

// The frame as cols x (rows * 2) RGBA pixels, one per half cell, top half
// first: what chafa then draws with upper and lower half blocks.
void pool_half_cells(const vga::Frame& frame, int cols, int rows, std::vector<std::uint8_t>* rgba);

// For terminals of 256 colours: the nearest of the 240 fixed ones (the 6x6x6
// cube and the 24 greys; the first 16 vary with the user's theme). Coloured
// pixels take the nearest cube level in each channel, so they keep their hue
// (a nearest-colour search would turn dark greens and browns grey); only
// near-neutral ones go to the grey nearest in brightness. chafa then finds
// each colour exactly.
vga::Rgb nearest_xterm_240(vga::Rgb c);
void snap_to_xterm_240(std::vector<std::uint8_t>* rgba);

}  // namespace host
