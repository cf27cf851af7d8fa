// Inspector pictures in tests: a program run whole on a fresh headless
// machine with --inspect-frames, the PNGs read back, and where a colour of
// the inspector's marks lies in a panel.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "vga/frame.hpp"

namespace test_support {

// Runs the program's main routine with this key script and --frames, the
// inspector frames written to `dir`. Returns the graphics frames as
// displayed (each with the start address latched for it).
std::vector<vga::Frame> run_with_inspector(int (*main_routine)(), const std::string& keys,
                                           std::uint64_t frames, const std::string& dir);

struct RgbPicture {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgb;
};
bool read_rgb_png(const std::string& path, RgbPicture* picture, std::string* error);
// The numbered picture a frames folder holds for frame `number` (from 1):
// DIR/000001.png ...
std::string numbered_png(const std::string& dir, std::size_t number);

// The smallest box holding every pixel of exactly this colour inside the
// rectangle; found is false when there is none.
struct Box {
    bool found = false;
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;  // inclusive
    int height() const { return y1 - y0 + 1; }
};
Box find_colour(const RgbPicture& picture, int x, int y, int w, int h, std::uint8_t r,
                std::uint8_t g, std::uint8_t b);

// The inspector picture at `path` against the blessed tests/golden/NAME.png,
// pixel for pixel. Empty when they match; else what differs, with the
// picture left as NAME-actual.png beside the reference. A missing reference
// is written from it and the comparison fails (tests/support/golden.hpp).
std::string compare_inspector_golden(const std::string& name, const std::string& path);

}  // namespace test_support
