// Tests of the sharp scaler.
#include "host/sharp_scaler.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace host {
namespace {

// A palette where index i is the colour i * 0x010101 (grey i), so a window
// pixel tells which source pixels it came from and in what mix.
std::vector<std::uint32_t> grey_colours() {
    std::vector<std::uint32_t> c(256);
    for (std::uint32_t i = 0; i < 256; ++i) {
        c[i] = i * 0x010101u;
    }
    return c;
}

struct Scaled {
    int w = 0, h = 0;
    std::vector<std::uint32_t> pixels;
    std::uint32_t at(int x, int y) const { return pixels[static_cast<std::size_t>(y) * w + x]; }
};

Scaled scale(const std::vector<std::uint8_t>& src, int src_w, int src_h, int dst_w, int dst_h) {
    SharpScaler scaler;
    scaler.configure(src_w, src_h, dst_w, dst_h);
    Scaled out{dst_w, dst_h, std::vector<std::uint32_t>(static_cast<std::size_t>(dst_w) * dst_h)};
    const auto colours = grey_colours();
    scaler.draw(src.data(), colours.data(), {0, 0, src_w, src_h}, out.pixels.data(), dst_w);
    return out;
}

TEST(SharpScaler, WholeMultiplesAreBlocksOfTheSourceColour) {
    // 3x2 source, enlarged 4 times across and 3 times down.
    const std::vector<std::uint8_t> src = {10, 20, 30, 40, 50, 60};
    const Scaled s = scale(src, 3, 2, 12, 6);
    for (int y = 0; y < 6; ++y) {
        for (int x = 0; x < 12; ++x) {
            EXPECT_EQ(s.at(x, y), src[(y / 3) * 3 + x / 4] * 0x010101u) << x << "," << y;
        }
    }
}

TEST(SharpScaler, EveryWholeFactorIsBlocksOfTheSourceColour) {
    // Each factor the block stores have a path of their own for, and one they do not (7).
    const std::vector<std::uint8_t> src = {9, 200, 31, 4, 77, 128, 255, 0, 63, 90};  // 5x2
    for (const int k : {1, 2, 3, 4, 5, 6, 7}) {
        const Scaled s = scale(src, 5, 2, 5 * k, 2 * k);
        for (int y = 0; y < 2 * k; ++y) {
            for (int x = 0; x < 5 * k; ++x) {
                ASSERT_EQ(s.at(x, y), src[(y / k) * 5 + x / k] * 0x010101u)
                    << "factor " << k << " at " << x << "," << y;
            }
        }
    }
}

TEST(SharpScaler, OnlyTheSeamRowsAreBlendedByCoverage) {
    // One column of five source rows shown 24 rows tall (4.8 each): source row
    // i covers window rows [4.8i, 4.8(i+1)), so window row 4 holds 0.8 of row 0
    // and 0.2 of row 1, row 9 0.6 of row 1 and 0.4 of row 2, and so on; every
    // other window row is one source row exactly.
    const std::vector<std::uint8_t> src = {0, 100, 200, 50, 250};
    const Scaled s = scale(src, 1, 5, 1, 24);
    struct Seam {
        int row;
        int upper, lower;
        std::uint32_t weight_upper;  // of 256
    };
    const Seam seams[] = {{4, 0, 1, 205}, {9, 1, 2, 154}, {14, 2, 3, 102}, {19, 3, 4, 51}};
    int blended = 0;
    for (int y = 0; y < 24; ++y) {
        const int first = y * 5 / 24;
        bool seam = false;
        for (const Seam& m : seams) {
            if (m.row == y) {
                seam = true;
                EXPECT_EQ(s.at(0, y), blend_pixels(src[m.upper] * 0x010101u,
                                                   src[m.lower] * 0x010101u, m.weight_upper))
                    << "row " << y;
            }
        }
        if (seam) {
            ++blended;
        } else {
            EXPECT_EQ(s.at(0, y), src[first] * 0x010101u) << "row " << y;
        }
    }
    EXPECT_EQ(blended, 4);
}

TEST(SharpScaler, SeamRowsOfWholeBlocksBlendTheirTwoSourcePixels) {
    // Five source rows shown 24 tall (4.8 each) and k times as wide: a seam
    // row's window pixel x is source pixels x / k of the two rows it
    // straddles, blended by coverage, drawn whole and drawn from a part
    // that starts and ends inside a block.
    const int src_w = 5, src_h = 5, dst_h = 24;
    std::vector<std::uint8_t> src(src_w * src_h);
    std::uint32_t seed = 3;
    for (auto& v : src) {
        seed = seed * 1664525u + 1013904223u;
        v = static_cast<std::uint8_t>(seed >> 24);
    }
    const auto colours = grey_colours();
    auto expected = [&](int x, int y, int k) {
        // Window row y covers [5y, 5y + 5), source row i covers [24i, 24i + 24).
        const int first = y * src_h / dst_h, first_end = (first + 1) * dst_h;
        const std::uint32_t a = colours[src[first * src_w + x / k]];
        if (first_end >= y * src_h + src_h) {
            return a;
        }
        const auto weight = static_cast<std::uint32_t>(((first_end - y * src_h) * 256 + 2) / 5);
        return blend_pixels(a, colours[src[(first + 1) * src_w + x / k]], weight);
    };
    for (const int k : {1, 3, 4, 5}) {
        const Scaled whole = scale(src, src_w, src_h, src_w * k, dst_h);
        SharpScaler scaler;
        scaler.configure(src_w, src_h, src_w * k, dst_h);
        std::vector<std::uint32_t> part(whole.pixels.size(), 0xDEADBEEF);
        const Rect drawn =
            scaler.draw(src.data(), colours.data(), {1, 1, 3, 3}, part.data(), src_w * k);
        for (int y = 0; y < dst_h; ++y) {
            for (int x = 0; x < src_w * k; ++x) {
                ASSERT_EQ(whole.at(x, y), expected(x, y, k))
                    << "k " << k << " at " << x << "," << y;
                const bool inside = x >= drawn.x && x < drawn.x + drawn.width && y >= drawn.y &&
                                    y < drawn.y + drawn.height;
                ASSERT_EQ(part[static_cast<std::size_t>(y) * src_w * k + x],
                          inside ? expected(x, y, k) : 0xDEADBEEF)
                    << "part, k " << k << " at " << x << "," << y;
            }
        }
    }
}

TEST(SharpScaler, ColumnsBlendLikeRows) {
    // 320 across shown 400 wide (1.25 each): a seam at every window column
    // that straddles a boundary, none elsewhere.
    std::vector<std::uint8_t> src(320);
    for (int x = 0; x < 320; ++x) {
        src[x] = static_cast<std::uint8_t>(x % 2 ? 255 : 0);
    }
    const Scaled s = scale(src, 320, 1, 400, 1);
    int blended = 0;
    for (int x = 0; x < 400; ++x) {
        const std::uint32_t v = s.at(x, 0) & 0xFF;
        if (v != 0 && v != 255) {
            ++blended;
        }
    }
    // Boundaries at 1.25i for i = 1..319 fall between window pixels only
    // when i is a multiple of 4.
    EXPECT_EQ(blended, 319 - 79);
}

TEST(SharpScaler, DrawsOnlyWhatDependsOnTheChangedPixels) {
    std::vector<std::uint8_t> src(32 * 20, 7);
    const int w = 96, h = 75;  // 3x across, 3.75x down
    SharpScaler scaler;
    scaler.configure(32, 20, w, h);
    const auto colours = grey_colours();
    std::vector<std::uint32_t> full(static_cast<std::size_t>(w) * h, 0xDEADBEEF);
    scaler.draw(src.data(), colours.data(), {0, 0, 32, 20}, full.data(), w);

    src[9 * 32 + 17] = 200;  // one pixel changes
    std::vector<std::uint32_t> partial = full;
    const Rect drawn = scaler.draw(src.data(), colours.data(), {17, 9, 1, 1}, partial.data(), w);
    std::vector<std::uint32_t> redrawn(full.size());
    scaler.draw(src.data(), colours.data(), {0, 0, 32, 20}, redrawn.data(), w);

    EXPECT_EQ(drawn, (Rect{51, 33, 3, 5}));  // rows 33.75..37.5 touch 33 to 37
    EXPECT_EQ(drawn, scaler.affected({17, 9, 1, 1}));
    EXPECT_EQ(partial, redrawn) << "the partial draw must give the same picture as a full one";
}

TEST(SharpScaler, ShrinksByTakingTheNearestPixel) {
    std::vector<std::uint8_t> src(8);
    for (int i = 0; i < 8; ++i) {
        src[i] = static_cast<std::uint8_t>(i);
    }
    const Scaled s = scale(src, 8, 1, 4, 1);
    for (int x = 0; x < 4; ++x) {
        EXPECT_EQ(s.at(x, 0), static_cast<std::uint32_t>(2 * x + 1) * 0x010101u);
    }
}

TEST(BlendPixels, MixesEveryByteByWeight) {
    EXPECT_EQ(blend_pixels(0xFF00FF00u, 0x00FF00FFu, 256), 0xFF00FF00u);
    EXPECT_EQ(blend_pixels(0xFF00FF00u, 0x00FF00FFu, 0), 0x00FF00FFu);
    EXPECT_EQ(blend_pixels(0xFF00FF00u, 0x00FF00FFu, 128), 0x7F7F7F7Fu);
    EXPECT_EQ(blend_pixels(0x00C80000u, 0x00000000u, 64), 0x00320000u);
}

TEST(BlendPixels, RowsBlendAsEachPixelDoes) {
    // Four pixels at a time and the rest one by one: 13 pixels of every byte value at every
    // weight a seam can have.
    std::vector<std::uint32_t> a(13), b(13), out(13);
    std::uint32_t seed = 7;
    for (std::uint32_t weight = 1; weight < 256; ++weight) {
        for (std::size_t i = 0; i < a.size(); ++i) {
            seed = seed * 1664525u + 1013904223u;
            a[i] = seed;
            seed = seed * 1664525u + 1013904223u;
            b[i] = i == 0 ? 0xFFFFFFFFu : seed;
        }
        a[1] = 0xFFFFFFFFu;
        blend_rows(a.data(), b.data(), weight, out.data(), 13);
        for (std::size_t i = 0; i < a.size(); ++i) {
            ASSERT_EQ(out[i], blend_pixels(a[i], b[i], weight))
                << "weight " << weight << " at " << i;
        }
    }
}

}  // namespace
}  // namespace host
