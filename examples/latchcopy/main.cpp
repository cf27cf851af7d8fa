// latchcopy's banner, mode set and frame loop.
//
// The technique: a VGA read loads a 32-bit latch, one byte from each plane;
// in write mode 1 a store writes the latches back instead of the CPU's byte,
// to every plane the map mask enables. So one read and one store move four
// pixels from anywhere in video memory to anywhere else, without the data
// ever crossing the bus. The balls and the background are drawn once into
// off-screen memory; each frame the balls' old places on the hidden page are
// restored from the background copy and the balls are copied in, the map mask
// set per byte to the pixels the ball covers (so the corners stay see-through),
// and the finished page is shown at the next vertical retrace.
#include "display/display.hpp"
#include "display/program.hpp"
#include "examples/common/mode_13h.hpp"
#include "examples/latchcopy/latchcopy.hpp"

namespace {

// The rectangles each page had balls in, restored before that page is drawn again.
struct drawn_rect {
    std::int32_t offset;  // first byte in the page
    std::int32_t width;   // bytes a row; 32 rows
};
drawn_rect page_rects[2][most_sprites];
std::int32_t page_rect_count[2];

void move_sprites() {
    for (int i = 0; i < sprite_count; ++i) {
        sprite& s = sprites[i];
        s.x += s.dx;
        s.y += s.dy;
        if (s.x < 0 || s.x > 320 - sprite_size) {
            s.dx = -s.dx;
            s.x = s.x < 0 ? 0 : 320 - sprite_size;
        }
        if (s.y < 0 || s.y > 200 - sprite_size) {
            s.dy = -s.dy;
            s.y = s.y < 0 ? 0 : 200 - sprite_size;
        }
    }
}

void steer(int key) {
    sprite& s = sprites[0];
    // Scan codes of the arrows (capital H, P, K and M share them).
    if (key == 77 && s.dx < 4) {
        ++s.dx;
    } else if (key == 75 && s.dx > -4) {
        --s.dx;
    } else if (key == 80 && s.dy < 4) {
        ++s.dy;
    } else if (key == 72 && s.dy > -4) {
        --s.dy;
    } else if (key == 32) {
        add_sprite();
    } else if (key == 8 && sprite_count > 1) {
        --sprite_count;  // its last place is still in the page lists and gets restored
    }
}

// One page: the old balls off, the balls on, both through the latches.
void draw_page(int page) {
    const video_pointer fb = display.frame_buffer;
    const std::int32_t base = page * page_bytes;
    port_out16(0x3CE, 0x4105);  // write mode 1
    port_out16(0x3C4, 0x0F02);  // all four planes
    for (int r = 0; r < page_rect_count[page]; ++r) {
        const drawn_rect& rect = page_rects[page][r];
        for (int row = 0; row < sprite_size; ++row) {
            const std::int32_t at = rect.offset + row * 80;
            for (int b = 0; b < rect.width; ++b) {
                fb[base + at + b] = fb[background_offset + at + b];
            }
        }
    }
    page_rect_count[page] = 0;

    std::uint32_t mask_now = 0x0F;
    for (int i = 0; i < sprite_count; ++i) {
        const sprite& s = sprites[i];
        const int shift = s.x & 3;
        const std::int32_t source = image_address(s.image, shift);
        const std::int32_t offset = s.y * 80 + s.x / 4;
        // A ball at the right edge has no pixels in its ninth byte: stop
        // before it rather than spill into the next row's first byte.
        const int width = 80 - s.x / 4 < sprite_bytes_wide ? 80 - s.x / 4 : sprite_bytes_wide;
        for (int row = 0; row < sprite_size; ++row) {
            for (int b = 0; b < width; ++b) {
                const std::uint32_t mask = image_masks[s.image][shift][row][b];
                if (mask == 0) {
                    continue;
                }
                if (mask != mask_now) {
                    port_out16(0x3C4, mask << 8 | 0x02);
                    mask_now = mask;
                }
                fb[base + offset + row * 80 + b] = fb[source + row * 80 + b];
            }
        }
        page_rects[page][page_rect_count[page]++] = drawn_rect{offset, width};
    }
    port_out16(0x3C4, 0x0F02);
    port_out16(0x3CE, 0x4005);  // write mode 0 again
}

}  // namespace

void sprite_loop() {
    page_rect_count[0] = 0;
    page_rect_count[1] = 0;
    int draw = 1;  // page 0 is shown
    int key = 0;
    while (key != 27) {
        key = read_key(0, 0, 0);
        steer(key);
        move_sprites();
        draw_page(draw);

        // Write the start address while the beam displays (3DAh bit 0
        // clear), so that both bytes are in when the CRTC latches them at the
        // retrace start; then wait for that start before drawing the page
        // that was shown until now.
        while (port_in8(0x3DA) & 1) {
        }
        set_view_start(static_cast<std::uint32_t>(draw * page_bytes));
        while (!(port_in8(0x3DA) & 8)) {
        }
        draw = 1 - draw;
    }
}

namespace {

int main_routine() {
    grant_ports(0x3C0, 0x3DA);
    console_print(
        "LATCHCOPY - 32x32 balls copied through the VGA latches (write mode 1)\n"
        "The balls and the background live in off-screen video memory; every frame\n"
        "they are copied to the hidden page, four pixels a byte, and the pages flip\n"
        "at the vertical retrace.\n"
        "Cursors steer the red ball, Space adds a ball, Backspace removes one,\n"
        "Escape to Exit\n"
        "\n"
        "Any Key To Start\n");
    read_key(0, 1, 0);

    enter_mode_13h();

    planar_mode_on();  // 80-byte rows, all 64 KiB of every plane cleared
    set_view_start(0);
    set_up_scene();
    sprite_loop();
    return 0;
}

}  // namespace

const program_info this_program = {
    "latchcopy",
    "Move 32x32 balls over a background by copying them through the VGA latches (write mode 1)\n"
    "every frame: arrow keys steer, Space adds a ball, Backspace removes one, Escape ends.",
    main_routine,
    {.row_bytes = 80, .clear_bytes = 65536, .sets_offset_register = false},
};
