// warpfield's star field: the two layers' stars at start-up.
#include "display/runtime.hpp"
#include "warpfield/warpfield.hpp"

std::int32_t star_x[star_count];
std::int32_t star_y[star_count];
std::int32_t star_z[star_count];

void make_stars() {
    // 250 random stars, each also placed 101 units deeper: two layers that
    // pass the same points of the view at different depths.
    for (int i = 0; i < near_layer_stars; ++i) {
        star_x[i] = random_int() % 2000 - 1000;
        star_y[i] = random_int() % 2000 - 1000;
        star_z[i] = random_int() % 100;
        star_x[i + near_layer_stars] = star_x[i];
        star_y[i + near_layer_stars] = star_y[i];
        star_z[i + near_layer_stars] = star_z[i] + 101;
    }
}
