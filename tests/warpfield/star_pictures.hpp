// What a frame of the starfield should look like: the stars of one frame,
// placed and shaded with the loop's own arithmetic (checked number by number
// in frame_arithmetic_test.cpp), on an otherwise black 320x240 page. Runs are
// checked against these pictures, so that "this frame shows the stars of one
// iteration and nothing else" is an exact comparison.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/machine.hpp"
#include "vga/adapter.hpp"
#include "vga/frame.hpp"
#include "warpfield/frame_loop.hpp"

namespace warpfield_test {

inline constexpr int page_width = 320;
inline constexpr int page_rows = 240;
using Picture = std::vector<std::uint8_t>;  // 320 x 240 colour indices, row by row

// The current star field (star_x, star_y, star_z) seen from `travel`, turned
// by the factors: every star in the depth window that lands on the page, in
// index order, so a later star covers an earlier one.
Picture star_picture(int travel, rotation_factors factors);

// A displayed 320x240 frame as a picture.
Picture picture_of(const vga::Frame& frame);

// Page 0 or 1 as it is in video memory now (page p starts at p * 19200).
Picture page_in_memory(const vga::Adapter& adapter, int page);

// Pixels that are not colour 0.
int lit_pixels(const Picture& picture);

// The frames from the loop's first flip on: start-up shows black frames
// (some still 320x200) before the first stars.
std::vector<vga::Frame> loop_frames(const std::vector<vga::Frame>& frames);

// The factors of an unturned field: at angle 0, and after some 200 idle
// frames, when the drift of -3e-9 degrees a frame has taken the angle past
// -1.05e-8 and its cosine below 1.0 in double (256 x 0.9999999999999999
// truncates to 255).
inline const std::vector<rotation_factors> unturned = {{256, 0}, {255, 0}};

// Which travel, from -99 to 99, a frame shows, the field turned by one of
// the given factors. Build it after the run: it reads the star field.
class TravelFinder {
public:
    explicit TravelFinder(const std::vector<rotation_factors>& factors = unturned);
    std::optional<int> find(const Picture& picture) const;
    // One entry per frame; frames that show no single travel get `none`.
    static constexpr int none = 1000;
    std::vector<int> travels(const std::vector<vga::Frame>& frames) const;

private:
    std::map<Picture, int> travel_of_;
};

// The travel cycle at a constant speed, from 0: 0, s, 2s, ... while the loop
// would run a frame with it.
std::vector<int> travel_cycle(int speed);

// Start-address writes (out8 3D4 0Ch) in a port-call trace, in order.
std::vector<std::size_t> start_address_writes(const std::vector<platform::PortCall>& calls);

}  // namespace warpfield_test
