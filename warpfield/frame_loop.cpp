// The animation: every frame turns the field, projects the stars into the
// hidden page, polls the keyboard, shows the page at the vertical retrace
// and erases from the other page the stars plotted there two frames ago.
#include "warpfield/frame_loop.hpp"

#include <cmath>

#include "display/display.hpp"
#include "warpfield/warpfield.hpp"

float turn(float spin_angle, float spin_rate) {
    // Worked out in double and rounded to a float once, as it is stored; one
    // full turn, 360 x deg_to_rad, is 6.2800001353 exactly.
    spin_angle = static_cast<float>(spin_angle + static_cast<double>(spin_rate) * deg_to_rad);
    const double full_turn = 360.0 * deg_to_rad;
    // Wrapped at both ends. Spinning anti-clockwise the angle would otherwise
    // fall without bound, and a float that large can no longer take the
    // per-frame step: after some days the spin speeds up in jumps, then stops.
    if (spin_angle > full_turn) {
        spin_angle = 0.0f;
    } else if (spin_angle < -full_turn) {
        spin_angle = 0.0f;
    }
    return spin_angle;
}

rotation_factors factors_for(float spin_angle) {
    // Conversion to int truncates toward zero: 224.66 gives 224, -122.73 gives -122.
    return {static_cast<std::int32_t>(std::cos(static_cast<double>(spin_angle)) * 256.0),
            static_cast<std::int32_t>(std::sin(static_cast<double>(spin_angle)) * 256.0)};
}

screen_point project(std::int32_t x, std::int32_t y, std::int32_t dz, std::int32_t cos_fix,
                     std::int32_t sin_fix) {
    const std::int32_t big_x = x * 256;
    const std::int32_t big_y = y * 256;
    // |x|, |y| <= 1000 and |cos_fix|, |sin_fix| <= 256 keep 5 * rx below
    // 4.7e8: 32 bits are enough.
    const std::int32_t rx = big_x * cos_fix - big_y * sin_fix;
    const std::int32_t ry = big_x * sin_fix + big_y * cos_fix;
    // dz > -10, so the divisor is at least 6 * 65536.
    const std::int32_t divisor = (15 * zoom + dz) * 65536;
    // Integer division truncates toward zero: a quotient of -2.2 is -2.
    return {(5 * zoom * rx) / divisor + 160, (5 * zoom * ry) / divisor + 120};
}

std::int32_t star_colour(std::int32_t dz) {
    return static_cast<std::int32_t>(256.0 - dz * 2.55) & 0xFF;
}

float spin_rate_after_key(float spin_rate, int key_code) {
    // Compound assignment to a float: the sum is taken in double, then stored
    // as a float.
    if (key_code == 77) {
        spin_rate += 0.1;
    } else {
        spin_rate -= 0.2;
    }
    if (key_code == 75) {
        spin_rate -= 0.1;
    } else {
        spin_rate += 0.2;
    }
    return spin_rate;
}

void frame_loop() {
    float spin_angle = 0.0f;  // radians
    float spin_rate = 0.0f;   // degrees per frame
    std::int32_t forward_speed = 4;
    std::int32_t travel = 0;
    std::int32_t current_page = 0;
    std::int32_t no_clear = 0;
    std::int32_t cos_fix = 0;
    std::int32_t sin_fix = 0;
    // Where star i was last plotted on page p, as a pixel number, or no_pixel.
    std::int32_t erase_list[2][star_count];
    for (int p = 0; p < 2; ++p) {
        for (int i = 0; i < star_count; ++i) {
            erase_list[p][i] = no_pixel;
        }
    }

    for (;;) {
        travel = 0;
        while (-100 < travel && travel <= 99) {
            // Spin.
            spin_angle = turn(spin_angle, spin_rate);

            // Rotation factors.
            const rotation_factors factors = factors_for(spin_angle);
            cos_fix = factors.cos_fix;
            sin_fix = factors.sin_fix;

            // Page: the first frame draws page 1, the one on view.
            current_page = (current_page + 1) % 2;
            set_draw_page(current_page);

            // Stars.
            for (int i = 0; i < star_count; ++i) {
                const std::int32_t dz = star_z[i] - travel;
                if (!(-10 < dz && dz <= 99)) {
                    continue;
                }
                const screen_point p = project(star_x[i], star_y[i], dz, cos_fix, sin_fix);
                if (!(0 <= p.sx && p.sx <= 319 && 0 <= p.sy && p.sy <= display.page_height - 1)) {
                    continue;
                }
                put_pixel(p.sx, p.sy, star_colour(dz));
                erase_list[current_page][i] = pixel_number(p.sx, p.sy);
            }

            // Keyboard: one poll, its low 8 bits; no key reads as -1.
            const int key = static_cast<signed char>(read_key(0, 0, 0));
            spin_rate = spin_rate_after_key(spin_rate, key);
            if (key == 72) {  // Up arrow, or H
                forward_speed += 1;
            }
            if (key == 80) {  // Down arrow, or P: slow down and stop the spin
                forward_speed -= 1;
                spin_rate = 0.0f;
                if (forward_speed < 0) {
                    forward_speed = -1;
                }
            }
            if (key == 99) {  // c
                no_clear = !no_clear;
            }
            if (key == 98) {  // b
                clear_all_planes();
            }
            if (key == 27) {  // Escape, before the flip: this frame is never shown
                return;
            }

            // Flip and erase. The CRTC latches the start address at retrace
            // start, so it is written outside a retrace and the loop goes on
            // once the next retrace has begun.
            if (no_clear == 0) {
                while (port_in8(0x3DA) & 0x08) {
                }
                show_page(current_page);
                while (!(port_in8(0x3DA) & 0x08)) {
                }
                const std::int32_t other_page = current_page == 0 ? 1 : 0;
                set_draw_page(other_page);
                for (int i = 0; i < star_count; ++i) {
                    const std::int32_t v = erase_list[other_page][i];
                    // Pixel (0, 0) is number 0, and empty entries hold
                    // no_pixel: every star plotted here is erased, that one too.
                    if (0 <= v && v < display.page_height * 320) {
                        put_pixel(v % 320, v / 320, 0);
                        erase_list[other_page][i] = no_pixel;
                    }
                }
            }

            travel += forward_speed;
        }
    }
}
