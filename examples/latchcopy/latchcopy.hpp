// latchcopy: 32x32 balls kept in off-screen video memory and copied to the
// draw page through the VGA's latches (write mode 1) every frame, over a
// background restored from an off-screen copy the same way; two pages
// flipped at the vertical retrace.
#pragma once

#include <cstdint>

// Where everything lives in each plane (80 bytes a row, 320x200 pages).
inline constexpr std::int32_t page_bytes = 16000;
inline constexpr std::int32_t background_offset = 32000;  // the background, copied from
inline constexpr std::int32_t images_offset = 48000;      // the ball images, 2 bands of 32 rows
inline constexpr std::int32_t sprite_size = 32;
inline constexpr std::int32_t sprite_bytes_wide = 9;  // 32 pixels at any of 4 shifts
inline constexpr std::int32_t most_sprites = 16;
inline constexpr std::int32_t image_count = 4;

struct sprite {
    std::int32_t x, y;    // top-left pixel: x 0-288, y 0-168
    std::int32_t dx, dy;  // pixels a frame
    std::int32_t image;   // 0-3
};

// The scene: sprites[0] is steered with the arrows, the rest bounce.
extern sprite sprites[most_sprites];
extern std::int32_t sprite_count;

// Map-mask nibble of each byte of each image at each shift: bit p is set
// where the pixel in plane p is part of the ball.
extern std::uint8_t image_masks[image_count][4][sprite_size][sprite_bytes_wide];

// Plane offset of the first byte of `image` drawn `shift` pixels right.
std::int32_t image_address(std::int32_t image, std::int32_t shift);

// The palette, the background and the images into video memory, the
// background onto both pages, and the first balls.
void set_up_scene();
// Adds a ball at a random place and speed, if there is room.
void add_sprite();
// The frame loop, until Escape.
void sprite_loop();
