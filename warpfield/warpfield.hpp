// warpfield: a flight through a spinning two-layer starfield at 320x240,
// two pages flipped at the vertical retrace.
#pragma once

#include <cstdint>

inline constexpr int star_count = 500;
inline constexpr int near_layer_stars = 250;  // entries 0-249; 250-499 are the far layer

// Star i is at (star_x[i], star_y[i]) across the view and star_z[i] deep.
extern std::int32_t star_x[star_count];
extern std::int32_t star_y[star_count];
extern std::int32_t star_z[star_count];

void start_up();
void make_stars();
void load_grey_ramp();
void frame_loop();
