// What changed between two pictures, so a host redraws only that.
#pragma once

#include <vector>

#include "host/picture_fit.hpp"
#include "vga/frame.hpp"

namespace host {

// The smallest rectangle of pixels that holds every pixel whose index or
// colour differs between before and after. The whole picture when their size,
// shape or palette differ; empty when nothing does.
Rect changed_pixels(const vga::Frame& before, const vga::Frame& after);

// The same band by band: for each run of band_rows rows from the top (the
// last may be shorter), the smallest rectangle holding that band's changed
// pixels, top to bottom, bands where nothing changed left out, and a band
// joined to the one above it when they touch and the rectangle of both
// holds at most a quarter more unchanged pixels than the two. A picture
// whose changes are scattered over it (a starfield) is then drawn and copied
// in a fraction of its area; one that changes everywhere (a scroll) is one
// rectangle. The whole picture as one rectangle where changed_pixels() gives
// the whole for its size, shape or palette.
std::vector<Rect> changed_bands(const vga::Frame& before, const vga::Frame& after, int band_rows);

}  // namespace host
