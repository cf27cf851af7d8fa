// The arithmetic of warpfield's frame loop, one small step each, so that every
// number the loop puts on screen can be checked on its own.
#pragma once

#include <cstdint>

// Radians per degree as the field has always turned: 3.14/180, not pi/180,
// held as the float nearest to it (0.0174444448).
inline constexpr float deg_to_rad = static_cast<float>(3.14 / 180.0);

// Projection scale: multiplies the eye distance 15 and the projection factor 5.
inline constexpr std::int32_t zoom = 1;

// An erase-list entry that records no pixel. Pixel numbers run from 0, and
// pixel (0, 0) is number 0, so "nothing to erase" must be a value that is no
// pixel number at all, or a star plotted at the top-left corner would never
// be erased.
inline constexpr std::int32_t no_pixel = -1;

// The spin for one frame: spin_rate degrees added to spin_angle, the sum
// stored as a float. Past one full turn either way the angle goes back to 0.0.
float turn(float spin_angle, float spin_rate);

// cos and sin of the angle in double, times 256, truncated toward zero.
struct rotation_factors {
    std::int32_t cos_fix;
    std::int32_t sin_fix;
};
rotation_factors factors_for(float spin_angle);

// Where a star at (x, y), dz in front of the camera, lands on the page.
// 32-bit fixed point: x and y times 256, rotated by the factors, divided by
// the depth term times 65536; both divisions truncate toward zero.
struct screen_point {
    std::int32_t sx;
    std::int32_t sy;
};
screen_point project(std::int32_t x, std::int32_t y, std::int32_t dz, std::int32_t cos_fix,
                     std::int32_t sin_fix);

// A star's grey: 256 - 2.55 per depth unit, truncated, low 8 bits. Not
// clamped: dz 0 wraps to 0 and the stars just behind it come out dim.
std::int32_t star_colour(std::int32_t dz);

// The erase-list entry for a pixel of the page: its number, row by row.
inline constexpr std::int32_t pixel_number(std::int32_t sx, std::int32_t sy) {
    return sy * 320 + sx;
}

// The spin rate after the keyboard step for one key code: +0.1 for 77 or
// -0.2 otherwise, then -0.1 for 75 or +0.2 otherwise. Each step is done in
// double from the stored float and stored as a float before the next, so an
// idle frame from 0.0 leaves -2.98e-9, not 0.
float spin_rate_after_key(float spin_rate, int key_code);
