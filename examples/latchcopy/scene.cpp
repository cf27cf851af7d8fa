// latchcopy's scene: its palette, the background and the ball images drawn
// once into off-screen video memory, and the ball records.
#include "display/display.hpp"
#include "examples/latchcopy/latchcopy.hpp"

sprite sprites[most_sprites];
std::int32_t sprite_count = 0;
std::uint8_t image_masks[image_count][4][sprite_size][sprite_bytes_wide];

namespace {

std::uint8_t palette[256 * 3];

// Colours 16-79: four hues of 16 shades for the balls. 95: the grid lines;
// 96-108 and 112-124: the two ramps of the checked background.
void make_palette() {
    const int hues[image_count][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {1, 1, 0}};
    for (int i = 0; i < image_count; ++i) {
        for (int shade = 0; shade < 16; ++shade) {
            const int level = 12 + shade * 51 / 15;                // 12 to 63
            const int white = shade > 12 ? (shade - 12) * 12 : 0;  // the highlight
            std::uint8_t* rgb = &palette[(16 + i * 16 + shade) * 3];
            for (int c = 0; c < 3; ++c) {
                const int v = hues[i][c] * level + white;
                rgb[c] = static_cast<std::uint8_t>(v > 63 ? 63 : v);
            }
        }
    }
    palette[95 * 3 + 0] = 2;
    palette[95 * 3 + 1] = 2;
    palette[95 * 3 + 2] = 8;
    for (int s = 0; s < 13; ++s) {
        std::uint8_t* blue = &palette[(96 + s) * 3];
        blue[0] = 4;
        blue[1] = static_cast<std::uint8_t>(4 + s * 2);
        blue[2] = static_cast<std::uint8_t>(20 + s * 3);
        std::uint8_t* purple = &palette[(112 + s) * 3];
        purple[0] = static_cast<std::uint8_t>(16 + s * 3);
        purple[1] = 4;
        purple[2] = static_cast<std::uint8_t>(24 + s * 2);
    }
    load_palette(palette, 0, 256, 0);
}

int background_colour(int x, int y) {
    if (x % 16 == 0 || y % 16 == 0) {
        return 95;
    }
    const int shade = y / 16;  // 0-12, lighter down the screen
    return ((x / 16 + y / 16) & 1) ? 112 + shade : 96 + shade;
}

// Plane by plane: one map-mask write a plane, then every byte of it.
void draw_background() {
    for (int plane = 0; plane < 4; ++plane) {
        port_out16(0x3C4, static_cast<std::uint32_t>((1 << plane) << 8 | 0x02));
        for (int y = 0; y < 200; ++y) {
            for (int b = 0; b < 80; ++b) {
                display.frame_buffer[background_offset + y * 80 + b] =
                    static_cast<std::uint8_t>(background_colour(b * 4 + plane, y));
            }
        }
    }
    port_out16(0x3C4, 0x0F02);
}

// Each image four times, moved right 0-3 pixels, so that a ball at any x is a
// copy of whole bytes: block image * 4 + shift is 36 pixels (9 bytes) wide,
// eight blocks a band of 32 rows.
void draw_images() {
    set_draw_base(images_offset);
    for (int image = 0; image < image_count; ++image) {
        for (int shift = 0; shift < 4; ++shift) {
            const int block = image * 4 + shift;
            const int left = (block % 8) * 36 + shift;
            const int top = (block / 8) * sprite_size;
            for (int py = 0; py < sprite_size; ++py) {
                for (int px = 0; px < sprite_size; ++px) {
                    // Twice the distance from the middle (15.5, 15.5): inside
                    // the ball up to 31; the light falls from the top left.
                    const int cx = 2 * px - 31;
                    const int cy = 2 * py - 31;
                    if (cx * cx + cy * cy > 31 * 31) {
                        continue;
                    }
                    const int lx = 2 * px - 19;
                    const int ly = 2 * py - 19;
                    const int far = (lx * lx + ly * ly) * 16 / 3700;
                    const int shade = far > 15 ? 0 : 15 - far;
                    put_pixel(left + px, top + py, 16 + image * 16 + shade);
                    const int column = shift + px;
                    image_masks[image][shift][py][column / 4] |=
                        static_cast<std::uint8_t>(1 << (column & 3));
                }
            }
        }
    }
    set_draw_base(0);
}

}  // namespace

std::int32_t image_address(std::int32_t image, std::int32_t shift) {
    const std::int32_t block = image * 4 + shift;
    return images_offset + (block / 8) * sprite_size * 80 + (block % 8) * sprite_bytes_wide;
}

void add_sprite() {
    if (sprite_count == most_sprites) {
        return;
    }
    sprite& s = sprites[sprite_count];
    s.x = random_int() % 289;
    s.y = random_int() % 169;
    s.dx = random_int() % 7 - 3;
    s.dy = random_int() % 5 - 2;
    if (s.dx == 0) {
        s.dx = 1;  // every new ball moves
    }
    s.image = sprite_count % image_count;
    ++sprite_count;
}

void set_up_scene() {
    make_palette();
    for (auto& image : image_masks) {
        for (auto& shift : image) {
            for (auto& row : shift) {
                for (auto& mask : row) {
                    mask = 0;
                }
            }
        }
    }
    draw_background();
    draw_images();

    // The background onto both pages through the latches: in write mode 1
    // each read loads all four planes' bytes and each store writes them back
    // (GR05 bits 0-1; bit 6 stays set for the 256-colour shift), here to
    // all four planes: put_pixel left the map mask at one.
    port_out16(0x3CE, 0x4105);
    port_out16(0x3C4, 0x0F02);
    for (int i = 0; i < page_bytes; ++i) {
        display.frame_buffer[i] = display.frame_buffer[background_offset + i];
        display.frame_buffer[page_bytes + i] = display.frame_buffer[background_offset + i];
    }
    port_out16(0x3CE, 0x4005);

    sprite_count = 1;
    sprites[0] = sprite{144, 84, 1, 1, 0};  // the steered ball, in the middle
    add_sprite();
    add_sprite();
    add_sprite();
}
