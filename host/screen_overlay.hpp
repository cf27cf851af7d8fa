// What the window draws over the picture, never part of a frame (so never in
// a screenshot or a recording): a message at the bottom (a notice for a
// moment, or "paused" while the machine is) and the key help in the middle.
// Written in the VGA's own 8x16 font, in boxes enlarged by a whole factor
// that suits the picture's size, and wrapped to its width, so they can be
// read at any window size.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "host/host_keys.hpp"
#include "host/picture_fit.hpp"

namespace host {

struct HelpSection {
    std::string heading;        // "The window's keys"
    std::vector<KeyLine> keys;  // each key and what it does
    bool operator==(const HelpSection&) const = default;
};

struct Overlay {
    std::string message;            // empty: none
    std::vector<HelpSection> help;  // empty: hidden
    bool operator==(const Overlay&) const = default;
    bool empty() const { return message.empty() && help.empty(); }
};

// One box of the overlay: its pixels, each drawn as a square of `scale`
// window pixels at `where`.
struct OverlayBox {
    Rect where;  // in window pixels: width * scale by height * scale
    int scale = 1;
    int width = 0, height = 0;
    std::vector<std::uint32_t> pixels;  // 0xRRGGBB, row by row
};

// The boxes for `overlay` over a picture placed at `area` in the window: the
// help centred, the message at the bottom; none when the overlay is empty.
std::vector<OverlayBox> lay_out_overlay(const Overlay& overlay, const Rect& area);

// The factor the overlay's font is enlarged by over a picture of this size:
// 1 up to 640x480, 2 from 1280x960 ...
int overlay_scale(const Rect& area);

// The lines of a help section's keys at most `columns` wide: each key in a
// column of its own, its words wrapped beside it.
std::vector<std::string> key_table_lines(const std::vector<KeyLine>& keys, int columns);

}  // namespace host
