// The frame loop's arithmetic, number by number: the spin in floats, the
// fixed-point factors, the 32-bit projection, the grey of a depth and the
// keyboard step. Every expected figure here was worked out by hand or with
// exact arithmetic, not with the code under test.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "warpfield/frame_loop.hpp"

namespace {

// A star at 500, -300, depth 50, seen from travel 10 with the field turned
// by 0.5 radians: dz 40; cos 0.87758 x 256 = 224.66 and sin 0.47943 x 256 =
// 122.73 give 224 and 122; rx = 38041600, ry = -1587200, the divisor is
// 55 x 65536 = 3604480; 52.77 and -2.20 truncate to 52 and -2.
TEST(WorkedExample, LandsAt212By118InGrey154) {
    const std::int32_t dz = 50 - 10;
    const rotation_factors f = factors_for(0.5f);
    EXPECT_EQ(f.cos_fix, 224);
    EXPECT_EQ(f.sin_fix, 122);
    const screen_point p = project(500, -300, dz, f.cos_fix, f.sin_fix);
    EXPECT_EQ(p.sx, 212);
    EXPECT_EQ(p.sy, 118);  // not 117
    EXPECT_EQ(star_colour(dz), 154);
    EXPECT_EQ(pixel_number(p.sx, p.sy), 37972);  // its erase-list entry
}

TEST(DegToRad, IsTheFloatNearestToThreeFourteenOverOneEighty) {
    const double wanted = 3.14 / 180.0;
    EXPECT_EQ(deg_to_rad, 0.0174444448f);
    // Nearest: neither neighbouring float is closer.
    const double here = std::abs(static_cast<double>(deg_to_rad) - wanted);
    EXPECT_LT(here, std::abs(static_cast<double>(std::nextafter(deg_to_rad, 0.0f)) - wanted));
    EXPECT_LT(here, std::abs(static_cast<double>(std::nextafter(deg_to_rad, 1.0f)) - wanted));
    // Not pi/180: the field has always turned a little slowly.
    EXPECT_NE(deg_to_rad, static_cast<float>(std::numbers::pi / 180.0));
}

TEST(Turn, AddsTheRateInRadiansAndWrapsPastAFullTurnEitherWay) {
    // One full turn, 360 x deg_to_rad, is 6.2800001353 exactly; the floats
    // on either side of it are 6.27999973 and 6.28000021.
    struct Case {
        const char* what;
        float angle, rate, expected;
    };
    const Case cases[] = {
        {"at rest", 0.0f, 0.0f, 0.0f},
        {"0.3 degrees", 0.0f, 0.300000012f, 0.00523333345f},
        {"-0.3 degrees", 0.0f, -0.300000012f, -0.00523333345f},
        {"idle drift", 0.0f, -2.98023228e-09f, -5.19884968e-11f},
        // The sum is rounded once: rounding the step to a float first would
        // give 0.0209333338.
        {"rounded once", 0.0157000013f, 0.300000012f, 0.0209333356f},
        {"just below a turn", 6.27f, 0.300000012f, 6.27523327f},
        {"past a turn", 6.279f, 0.300000012f, 0.0f},
        {"the float below a full turn is kept", 6.27999973f, 0.0f, 6.27999973f},
        {"the float above a full turn wraps", 6.28000021f, 0.0f, 0.0f},
        {"just above minus a turn", -6.27f, -0.300000012f, -6.27523327f},
        {"past minus a turn", -6.279f, -0.300000012f, 0.0f},
        {"the float above minus a full turn is kept", -6.27999973f, 0.0f, -6.27999973f},
        {"the float below minus a full turn wraps", -6.28000021f, 0.0f, 0.0f},
        {"a rate of 361 degrees", 0.0f, 361.0f, 0.0f},
        {"a rate of -361 degrees", 0.0f, -361.0f, 0.0f},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(turn(c.angle, c.rate), c.expected) << c.what;
    }
}

// Held anti-clockwise for 20 million frames (about four days at 60 Hz) the
// angle keeps turning by the same step: without the wrap at the bottom it
// would pass -4096 after 0.8 million frames, where a float can only move in
// steps of 0.00049, and the turn would go in jumps, then not at all.
TEST(Turn, AnAntiClockwiseSpinKeepsItsStepForDays) {
    const float rate = -0.300000012f;
    const float step = rate * deg_to_rad;
    float angle = 0.0f;
    int wraps = 0;
    for (int frame = 0; frame < 20'000'000; ++frame) {
        const float next = turn(angle, rate);
        if (next == 0.0f) {
            ++wraps;
        } else {
            ASSERT_NEAR(next - angle, step, 1e-6) << "frame " << frame << " from " << angle;
        }
        angle = next;
    }
    EXPECT_GT(wraps, 16000);  // one every 1200 frames
}

TEST(FactorsFor, CosineAndSineTimes256TruncatedTowardZero) {
    struct Case {
        const char* what;
        float angle;
        std::int32_t cos_fix, sin_fix;
    };
    const Case cases[] = {
        {"angle 0: unrotated", 0.0f, 256, 0},
        {"0.5: 224.66 and 122.73", 0.5f, 224, 122},
        {"-0.5: -122.73 gives -122, not -123", -0.5f, 224, -122},
        {"idle drift: -1.3e-8 gives 0, not -1", -5.19884968e-11f, 256, 0},
        {"one step of 0.3 degrees: 255.996 and 1.34", 0.00523333345f, 255, 1},
        {"minus one step: -1.34 gives -1", -0.00523333345f, 255, -1},
        {"two steps: 2.68", 0.0104666669f, 255, 2},
        {"minus two steps: -2.68 gives -2", -0.0104666669f, 255, -2},
        {"the float nearest pi: -255.999999 gives -255", 3.14159274f, -255, 0},
        {"the float nearest pi/2: -0.00001 and 255.9999 give 0 and 255", 1.57079637f, 0, 255},
    };
    for (const Case& c : cases) {
        const rotation_factors f = factors_for(c.angle);
        EXPECT_EQ(f.cos_fix, c.cos_fix) << c.what;
        EXPECT_EQ(f.sin_fix, c.sin_fix) << c.what;
    }
}

TEST(Project, FixedPointWithDivisionsTruncatingTowardZero) {
    struct Case {
        const char* what;
        std::int32_t x, y, dz, cos_fix, sin_fix;
        std::int32_t sx, sy;
    };
    const Case cases[] = {
        // 190208000 / 3604480 = 52.77 and -7936000 / 3604480 = -2.20.
        {"worked example: sy is 118, not 117", 500, -300, 40, 224, 122, 212, 118},
        {"mirrored: -52.77 gives 108, not 107", -500, 300, 40, 224, 122, 108, 122},
        {"the centre stays put", 0, 0, 17, 200, -100, 160, 120},
        {"top-left pixel", -640, -480, 5, 256, 0, 0, 0},
        {"bottom-right pixel", 636, 476, 5, 256, 0, 319, 239},
        {"nearest depth, far off the page", -1000, -1000, -9, 256, 0, -673, -713},
        {"largest numerator, -4.6e8", -1000, -1000, 99, 181, 181, 160, 58},
        {"largest positive numerator", 999, 999, -9, 181, -181, 1337, 120},
        {"turned half round", -1000, 999, 0, -256, 0, 493, -213},
    };
    for (const Case& c : cases) {
        const screen_point p = project(c.x, c.y, c.dz, c.cos_fix, c.sin_fix);
        EXPECT_EQ(p.sx, c.sx) << c.what;
        EXPECT_EQ(p.sy, c.sy) << c.what;
    }
}

TEST(PixelNumber, RowByRowAcross320) {
    EXPECT_EQ(pixel_number(212, 118), 37972);  // the worked example's erase entry
    EXPECT_EQ(pixel_number(0, 0), 0);
    EXPECT_EQ(pixel_number(319, 239), 76799);
    EXPECT_NE(pixel_number(0, 0), no_pixel);
    EXPECT_LT(no_pixel, 0);  // below every pixel number
}

TEST(StarColour, EveryDepthInTheWindow) {
    // 256 - 2.55 dz, truncated, low 8 bits: dz 0 gives 256, which is 0.
    const int behind[10] = {22, 20, 17, 15, 12, 10, 7, 5, 2, 0};  // dz -9 .. 0
    const int ahead[99] = {
        253, 250, 248, 245, 243, 240, 238, 235, 233, 230,  // dz 1 .. 10
        227, 225, 222, 220, 217, 215, 212, 210, 207, 205,  // 11 .. 20
        202, 199, 197, 194, 192, 189, 187, 184, 182, 179,  // 21 .. 30
        176, 174, 171, 169, 166, 164, 161, 159, 156, 154,  // 31 .. 40
        151, 148, 146, 143, 141, 138, 136, 133, 131, 128,  // 41 .. 50
        125, 123, 120, 118, 115, 113, 110, 108, 105, 103,  // 51 .. 60
        100, 97,  95,  92,  90,  87,  85,  82,  80,  77,   // 61 .. 70
        74,  72,  69,  67,  64,  62,  59,  57,  54,  52,   // 71 .. 80
        49,  46,  44,  41,  39,  36,  34,  31,  29,  26,   // 81 .. 90
        23,  21,  18,  16,  13,  11,  8,   6,   3,         // 91 .. 99
    };
    for (int dz = -9; dz <= 0; ++dz) {
        EXPECT_EQ(star_colour(dz), behind[dz + 9]) << "dz " << dz;
    }
    for (int dz = 1; dz <= 99; ++dz) {
        EXPECT_EQ(star_colour(dz), ahead[dz - 1]) << "dz " << dz;
    }
}

TEST(SpinRateAfterKey, EachStepStoredAsAFloat) {
    struct Case {
        const char* what;
        float rate;
        int key;
        float expected;
    };
    const Case cases[] = {
        // 0 - 0.2 stores -0.200000003; adding 0.2 leaves -2.98e-9. Kept in
        // double throughout, or with float constants, it would be 0.
        {"no key from 0", 0.0f, -1, -2.98023228e-09f},
        {"another key from 0", 0.0f, 'x', -2.98023228e-09f},
        {"the 0 of an arrow", 0.0f, 0, -2.98023228e-09f},
        {"right arrow or M from 0", 0.0f, 77, 0.300000012f},
        {"left arrow or K from 0", 0.0f, 75, -0.300000012f},
        {"right again", 0.300000012f, 77, 0.600000024f},
        {"left back from 0.3: not quite 0", 0.300000012f, 75, 8.94069707e-09f},
        {"no key at 0.3", 0.300000012f, -1, 0.300000012f},
        {"right from 5", 5.0f, 77, 5.29999971f},
        {"left from 5", 5.0f, 75, 4.70000029f},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(spin_rate_after_key(c.rate, c.key), c.expected) << c.what;
    }
}

TEST(SpinRateAfterKey, NetChangeOfEveryCode) {
    for (const float rate : {0.0f, 0.9f, -2.4f, 7.5f}) {
        for (int key = -1; key < 128; ++key) {
            const float net = key == 77 ? 0.3f : key == 75 ? -0.3f : 0.0f;
            EXPECT_NEAR(spin_rate_after_key(rate, key) - rate, net, 1e-6)
                << "key " << key << " from " << rate;
        }
    }
}

}  // namespace
