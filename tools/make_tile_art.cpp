// make_tile_art: paints tilepan's 36 tiles and writes them as the indexed PNG that pack_tiles
// packs into the program.
//
//   make_tile_art OUT.png          normally tilepan/assets/tiles.png (`ninja tile_art` does this)
//
// The picture is 192x192 pixels, six tiles to a row: tile n at column n % 6 and row n / 6. Its
// palette has the 48 colours below, 6-bit DAC values widened to 8 bits (v << 2 | v >> 4).
// Everything is computed: periodic noise, ordered dither and hand-placed shapes. Nothing is
// random at run time, so the same source always gives the same file, byte for byte.
//
// Tiles must join wherever the map puts them side by side. Three rules make that so:
//  - every ground (grass, sand, dirt, water) is a texture of period 32 in both directions, the
//    same in every tile, so a ground meets itself across any tile edge without a seam;
//  - where two grounds meet (shores, river banks, path borders) the border is drawn from a
//    signed distance whose value along a tile edge depends only on what that edge joins: a path
//    always crosses an edge in the same 14 (or 12) pixels, a lake's north shore always meets a
//    side edge 12 pixels down, a river always crosses a top or bottom edge in columns 8 to 23;
//  - things standing on the ground (trees, rocks, the well) keep, with their shadows, a margin
//    of plain grass inside their own tile.
// The screen shows pixels 5 wide by 6 high, so round things are drawn 1.2 times wider than high.

#include <png.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <numbers>
#include <span>
#include <vector>

namespace {

constexpr int tile_px = 32;
constexpr int tiles_across = 6;
constexpr double aspect = 1.2;  // height of a screen pixel over its width
constexpr double pi = std::numbers::pi;

using Colour = std::uint8_t;

// ---------------------------------------------------------------------------------------------
// Palette: 48 colours in ramps from dark to light. Values are 6-bit DAC intensities.

struct Dac {
    std::uint8_t r, g, b;
};

constexpr std::array<Dac, 48> palette = {{
    {0, 0, 0},  // 0: black (the bands and empty cells)
    // 1-10: greens, grass and leaves
    {3, 10, 6},
    {5, 15, 7},
    {8, 20, 8},
    {11, 25, 9},
    {15, 30, 10},
    {19, 35, 11},
    {24, 40, 12},
    {30, 45, 14},
    {37, 50, 18},
    {45, 55, 26},
    // 11-17: blues, deep water to foam
    {3, 9, 22},
    {5, 14, 29},
    {8, 20, 36},
    {12, 27, 42},
    {18, 35, 48},
    {29, 45, 55},
    {47, 57, 62},
    // 18-21: sand, wet to dry
    {33, 26, 14},
    {45, 37, 21},
    {52, 45, 28},
    {58, 52, 37},
    // 22-28: browns, earth and wood
    {10, 6, 3},
    {16, 10, 5},
    {23, 15, 8},
    {30, 20, 11},
    {37, 26, 14},
    {44, 32, 19},
    {51, 40, 26},
    // 29-34: greys, stone
    {11, 11, 13},
    {18, 18, 20},
    {26, 26, 28},
    {34, 34, 35},
    {43, 43, 43},
    {53, 53, 52},
    // 35-38: roof reds
    {20, 5, 4},
    {31, 9, 6},
    {42, 14, 8},
    {52, 22, 12},
    // 39-47: flowers, crops and glass
    {63, 55, 12},  // 39 yellow
    {62, 62, 54},  // 40 white
    {56, 10, 12},  // 41 red
    {62, 34, 46},  // 42 pink
    {40, 22, 52},  // 43 purple
    {60, 36, 8},   // 44 orange
    {52, 43, 16},  // 45 wheat
    {60, 53, 28},  // 46 light wheat
    {14, 18, 30},  // 47 window glass
}};

constexpr std::array<Colour, 10> greens = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
constexpr std::array<Colour, 7> blues = {11, 12, 13, 14, 15, 16, 17};
constexpr std::array<Colour, 4> sands = {18, 19, 20, 21};
constexpr std::array<Colour, 7> browns = {22, 23, 24, 25, 26, 27, 28};
constexpr std::array<Colour, 6> greys = {29, 30, 31, 32, 33, 34};
constexpr std::array<Colour, 4> roof_reds = {35, 36, 37, 38};
constexpr Colour yellow = 39;
constexpr Colour white = 40;
constexpr Colour red = 41;
constexpr Colour pink = 42;
constexpr Colour purple = 43;
constexpr Colour orange = 44;
constexpr Colour wheat = 45;
constexpr Colour wheat_light = 46;
constexpr Colour glass = 47;

// The same colour `steps` shades darker, staying inside its ramp.
Colour darker(Colour c, int steps = 1) {
    const std::array<std::span<const Colour>, 6> ramps = {greens, blues, sands,
                                                          browns, greys, roof_reds};
    for (const auto ramp : ramps) {
        const auto found = std::find(ramp.begin(), ramp.end(), c);
        if (found != ramp.end()) {
            const auto i = std::max<std::ptrdiff_t>(found - ramp.begin() - steps, 0);
            return ramp[static_cast<std::size_t>(i)];
        }
    }
    switch (c) {
        case yellow:
        case wheat_light:
            return wheat;
        case wheat:
        case orange:
            return browns[4];
        case white:
            return greys[4];
        default:
            return c;
    }
}

// ---------------------------------------------------------------------------------------------
// Noise and dither. All of it has period 32, so a texture continues across tile edges.

std::uint32_t mix(std::uint32_t h) {
    h ^= h >> 16;
    h *= 0x7feb352dU;
    h ^= h >> 15;
    h *= 0x846ca68bU;
    h ^= h >> 16;
    return h;
}

int wrap(int v, int n = tile_px) {
    return ((v % n) + n) % n;
}

// A number in [0, 1) for each pixel and seed.
double hash01(int x, int y, std::uint32_t seed) {
    const std::uint32_t h = mix(static_cast<std::uint32_t>(wrap(x)) * 0x9e3779b1U ^
                                mix(static_cast<std::uint32_t>(wrap(y)) + seed * 0x85ebca6bU));
    return (h >> 8) / 16777216.0;
}

double smooth(double t) {
    return t * t * (3.0 - 2.0 * t);
}

// Value noise in [0, 1) on a lattice of cell_x by cell_y pixels (both divide 32), wrapping
// every 32 pixels.
double noise(double x, double y, int cell_x, int cell_y, std::uint32_t seed) {
    const int nx = tile_px / cell_x;
    const int ny = tile_px / cell_y;
    const double fx = x / cell_x;
    const double fy = y / cell_y;
    const int ix = static_cast<int>(std::floor(fx));
    const int iy = static_cast<int>(std::floor(fy));
    const double tx = smooth(fx - ix);
    const double ty = smooth(fy - iy);
    auto at = [&](int i, int j) { return hash01(wrap(i, nx), wrap(j, ny), seed + 7777); };
    const double top = at(ix, iy) + (at(ix + 1, iy) - at(ix, iy)) * tx;
    const double bottom = at(ix, iy + 1) + (at(ix + 1, iy + 1) - at(ix, iy + 1)) * tx;
    return top + (bottom - top) * ty;
}

double noise(double x, double y, int cell, std::uint32_t seed) {
    return noise(x, y, cell, cell, seed);
}

double bayer(int x, int y) {
    static constexpr std::array<std::array<int, 4>, 4> matrix = {
        {{0, 8, 2, 10}, {12, 4, 14, 6}, {3, 11, 1, 9}, {15, 7, 13, 5}}};
    return (matrix[static_cast<std::size_t>(y & 3)][static_cast<std::size_t>(x & 3)] + 0.5) / 16.0;
}

// The colour at `t` (0 to 1) along a ramp, ordered-dithered between neighbouring shades.
Colour pick(std::span<const Colour> ramp, double t, int x, int y) {
    const double v = std::clamp(t, 0.0, 1.0) * static_cast<double>(ramp.size() - 1);
    auto i = static_cast<std::size_t>(v);
    if (v - static_cast<double>(i) > bayer(x, y)) {
        ++i;
    }
    return ramp[std::min(i, ramp.size() - 1)];
}

// Light from the upper left and from the front, on a unit sphere's surface at (nx, ny).
double sphere_light(double nx, double ny) {
    const double nz = std::sqrt(std::max(0.0, 1.0 - nx * nx - ny * ny));
    constexpr double lx = -0.48;
    constexpr double ly = -0.58;
    constexpr double lz = 0.66;
    return std::max(0.0, nx * lx + ny * ly + nz * lz);
}

// Smooth union of two signed distances (positive inside), rounding the inside corners.
double smooth_max(double a, double b, double k) {
    if (k <= 0.0) {
        return std::max(a, b);
    }
    const double h = std::max(k - std::abs(a - b), 0.0) / k;
    return std::max(a, b) + h * h * k / 4.0;
}

// ---------------------------------------------------------------------------------------------
// Tiles

struct Tile {
    std::array<Colour, tile_px * tile_px> px{};

    Colour& at(int x, int y) { return px[static_cast<std::size_t>(y * tile_px + x)]; }
    Colour at(int x, int y) const { return px[static_cast<std::size_t>(y * tile_px + x)]; }
    void set(int x, int y, Colour c) {
        if (x >= 0 && x < tile_px && y >= 0 && y < tile_px) {
            at(x, y) = c;
        }
    }
    // Applies `paint(x, y, cx, cy)` to every pixel; cx and cy are the pixel's centre.
    template <typename F>
    void each(F paint) {
        for (int y = 0; y < tile_px; ++y) {
            for (int x = 0; x < tile_px; ++x) {
                paint(x, y, x + 0.5, y + 0.5);
            }
        }
    }
};

// The ground textures, one period each.
struct Textures {
    Tile grass;
    Tile sand;
    Tile dirt;
    std::array<double, tile_px * tile_px> water_level{};  // 0 to 1, deep to light

    double water(int x, int y) const {
        return water_level[static_cast<std::size_t>(wrap(y) * tile_px + wrap(x))];
    }
};

Textures make_textures() {
    Textures t;
    constexpr std::array<Colour, 5> grass_ramp = {3, 4, 5, 6, 7};
    t.grass.each([&](int x, int y, double, double) {
        const double level = 0.5 + 0.16 * (noise(x, y, 16, 1) - 0.5) +
                             0.26 * (noise(x, y, 8, 2) - 0.5) + 0.34 * (hash01(x, y, 3) - 0.5);
        t.grass.at(x, y) = pick(grass_ramp, level, x, y);
    });
    // Blades: short strokes, dark at the root and light at the tip, wrapping at the edges.
    for (int y = 0; y < tile_px; ++y) {
        for (int x = 0; x < tile_px; ++x) {
            if (hash01(x, y, 4) < 0.055) {
                const int length = 2 + static_cast<int>(hash01(x, y, 5) * 2.0);
                const int lean = hash01(x, y, 6) < 0.5 ? -1 : 1;
                for (int i = 0; i <= length; ++i) {
                    const int bx = wrap(x + (i == length ? lean : 0));
                    const int by = wrap(y - i);
                    t.grass.at(bx, by) = greens[static_cast<std::size_t>(2 + 2 * i)];
                }
            }
        }
    }

    t.sand.each([&](int x, int y, double, double) {
        const double level =
            0.55 + 0.3 * (noise(x, y, 8, 21) - 0.5) + 0.3 * (hash01(x, y, 22) - 0.5);
        Colour c = pick(std::span(sands).subspan(1), level, x, y);
        const double speck = hash01(x, y, 23);
        if (speck < 0.03) {
            c = sands[0];
        } else if (speck > 0.985) {
            c = greys[4];
        }
        t.sand.at(x, y) = c;
    });

    t.dirt.each([&](int x, int y, double, double) {
        const double level = 0.55 + 0.34 * (noise(x, y, 8, 31) - 0.5) +
                             0.16 * (noise(x, y, 4, 32) - 0.5) + 0.3 * (hash01(x, y, 33) - 0.5);
        t.dirt.at(x, y) = pick(std::span(browns).subspan(2, 4), level, x, y);
    });
    // Pebbles: a light stone with its shadow to the lower right.
    for (int y = 0; y < tile_px; ++y) {
        for (int x = 0; x < tile_px; ++x) {
            if (hash01(x, y, 34) < 0.007) {
                t.dirt.at(x, y) = greys[3];
                t.dirt.at(wrap(x + 1), y) = greys[2];
                t.dirt.at(x, wrap(y + 1)) = browns[1];
            }
        }
    }

    for (int y = 0; y < tile_px; ++y) {
        for (int x = 0; x < tile_px; ++x) {
            double level = 0.27 + 0.1 * (noise(x, y, 16, 41) - 0.5) +
                           0.16 * (noise(x, y, 8, 4, 42) - 0.5) + 0.1 * (hash01(x, y, 43) - 0.5);
            // Ripples: thin horizontal crests with a dark trough under them.
            const double crest = noise(x, y, 8, 2, 44);
            if (crest > 0.78) {
                level += 0.3;
            } else if (noise(x, y - 1, 8, 2, 44) > 0.78) {
                level -= 0.1;
            }
            t.water_level[static_cast<std::size_t>(y * tile_px + x)] = level;
        }
    }
    return t;
}

const Textures& textures() {
    static const Textures built = make_textures();
    return built;
}

// ---------------------------------------------------------------------------------------------
// Ground: grass, with water, sand banks and dirt paths laid out by signed distances.

using Field = std::function<double(double cx, double cy)>;

struct Ground {
    Field water;  // distance into the water, in pixels; negative on land
    Field path;   // distance into the path
};

constexpr double bank_width = 4.5;    // sand between grass and water
constexpr double path_half_ns = 7.0;  // a north-south path covers columns 9 to 22
constexpr double path_half_we = 6.0;  // an east-west path covers rows 10 to 21
constexpr double river_half = 8.0;    // a river covers columns 8 to 23
constexpr double shore_inset = 12.0;  // a lake begins 12 pixels in from its grass side

Colour water_colour(int x, int y, double depth) {
    if (depth < 1.1) {
        return bayer(x, y) < 0.6 ? blues[6] : blues[5];
    }
    const double shallow = std::clamp(1.0 - (depth - 1.1) / 9.0, 0.0, 1.0);
    return pick(std::span(blues).first(6), textures().water(x, y) + 0.42 * shallow, x, y);
}

Tile paint_ground(const Ground& ground) {
    const Textures& tex = textures();
    Tile tile;
    tile.each([&](int x, int y, double cx, double cy) {
        const double jitter = (noise(x, y, 4, 51) - 0.5) * 2.0 + (hash01(x, y, 52) - 0.5) * 0.9;
        const double water = ground.water ? ground.water(cx, cy) : -100.0;
        const double path = ground.path ? ground.path(cx, cy) : -100.0;
        Colour c;
        if (water + 0.3 * jitter > 0.0) {
            c = water_colour(x, y, water);
        } else if (water + jitter > -bank_width) {
            c = water + 0.4 * jitter > -1.4 ? sands[0] : tex.sand.at(x, y);
        } else if (path + jitter > 0.0) {
            c = path + jitter < 1.3 ? browns[2] : tex.dirt.at(x, y);
        } else {
            c = tex.grass.at(x, y);
            if (path + jitter > -1.3 || water + jitter > -bank_width - 1.3) {
                c = darker(c);
            }
        }
        tile.at(x, y) = c;
    });
    return tile;
}

Tile grass_ground() {
    return paint_ground({});
}

// Darkens the ground inside an ellipse, softly at its rim: the shadow of something standing
// on it, lit from the upper left.
void cast_shadow(Tile& tile, double sx, double sy, double rx, double ry) {
    tile.each([&](int x, int y, double cx, double cy) {
        const double d = std::hypot((cx - sx) / rx, (cy - sy) / ry);
        if (d < 0.78 || (d < 1.0 && bayer(x, y) > (d - 0.78) / 0.22)) {
            tile.at(x, y) = darker(tile.at(x, y), d < 0.6 ? 2 : 1);
        }
    });
}

// A rounded mass made of overlapping balls (a tree crown, a bush, a boulder), shaded as the
// nearest ball surface at each pixel.
struct Ball {
    double x, y, r, lift;
};

template <typename Shade>
void paint_balls(Tile& tile, std::span<const Ball> balls, Shade shade) {
    tile.each([&](int x, int y, double cx, double cy) {
        double best = -1e9;
        double nx = 0.0;
        double ny = 0.0;
        double rim = 0.0;
        for (const Ball& b : balls) {
            const double dx = (cx - b.x) / b.r;
            const double dy = (cy - b.y) * aspect / b.r;
            const double d2 = dx * dx + dy * dy;
            if (d2 < 1.0) {
                const double z = std::sqrt(1.0 - d2) * b.r + b.lift;
                if (z > best) {
                    best = z;
                    nx = dx;
                    ny = dy;
                    rim = d2;
                }
            }
        }
        if (best > -1e9) {
            tile.at(x, y) = shade(x, y, sphere_light(nx, ny), rim, ny);
        }
    });
}

// A straight line of one colour.
void line(Tile& tile, double x0, double y0, double x1, double y1, Colour c) {
    const int steps = static_cast<int>(std::max(std::abs(x1 - x0), std::abs(y1 - y0))) + 1;
    for (int i = 0; i <= steps; ++i) {
        const double t = static_cast<double>(i) / steps;
        tile.set(static_cast<int>(std::floor(x0 + (x1 - x0) * t)),
                 static_cast<int>(std::floor(y0 + (y1 - y0) * t)), c);
    }
}

// ---------------------------------------------------------------------------------------------
// Grass and things on it

Tile grass_tile() {
    return grass_ground();
}

Tile grass_tufts_tile() {
    Tile tile = grass_ground();
    struct Tuft {
        int x, y, height;
    };
    constexpr std::array<Tuft, 6> tufts = {
        {{8, 10, 5}, {23, 7, 4}, {15, 20, 6}, {26, 23, 4}, {6, 26, 5}, {21, 15, 3}}};
    for (const Tuft& t : tufts) {
        cast_shadow(tile, t.x + 2.0, t.y + 1.0, 4.0, 1.6);
    }
    for (const Tuft& t : tufts) {
        for (int blade = -3; blade <= 3; ++blade) {
            const int height = t.height - std::abs(blade) / 2;
            for (int i = 0; i <= height; ++i) {
                const double u = static_cast<double>(i) / height;
                const int x = t.x + static_cast<int>(std::lround(blade * (0.3 + 1.1 * u)));
                const Colour c = pick(greens, 0.2 + 0.75 * u - 0.05 * (blade > 0), x, t.y - i);
                tile.set(x, t.y - i, c);
            }
        }
    }
    // A few pebbles.
    constexpr std::array<std::array<int, 2>, 3> pebbles = {{{17, 27}, {11, 15}, {28, 13}}};
    for (const auto& p : pebbles) {
        tile.set(p[0], p[1], greys[4]);
        tile.set(p[0] + 1, p[1], greys[3]);
        tile.set(p[0], p[1] + 1, greens[1]);
        tile.set(p[0] + 1, p[1] + 1, greens[1]);
    }
    return tile;
}

Tile flowers_tile() {
    Tile tile = grass_ground();
    // Clumps of one kind of flower each; offsets of the blooms round a clump's centre.
    struct Clump {
        int x, y;
        Colour petals;
    };
    constexpr std::array<Clump, 7> clumps = {{{8, 7, white},
                                              {21, 5, yellow},
                                              {15, 14, red},
                                              {6, 20, purple},
                                              {25, 17, pink},
                                              {13, 26, yellow},
                                              {24, 27, white}}};
    constexpr std::array<std::array<int, 2>, 4> blooms = {{{0, 0}, {4, 1}, {1, 4}, {-3, 3}}};
    for (const Clump& clump : clumps) {
        // Leaves first, under all the blooms of the clump.
        for (const auto& b : blooms) {
            const int x = clump.x + b[0];
            const int y = clump.y + b[1];
            tile.set(x - 1, y + 2, greens[7]);
            tile.set(x + 1, y + 2, greens[6]);
            tile.set(x, y + 2, greens[2]);
            tile.set(x + 2, y + 1, greens[2]);
        }
        for (std::size_t i = 0; i < blooms.size(); ++i) {
            const int x = clump.x + blooms[i][0];
            const int y = clump.y + blooms[i][1];
            if (i == 3 && clump.petals == red) {
                continue;  // a bud
            }
            tile.set(x - 1, y, clump.petals);
            tile.set(x + 1, y, darker(clump.petals));
            tile.set(x, y - 1, clump.petals);
            tile.set(x, y + 1, darker(clump.petals));
            tile.set(x, y, clump.petals == yellow ? orange : yellow);
            tile.set(x + 1, y + 1, darker(tile.at(x + 1, y + 1), 2));
        }
    }
    return tile;
}

Tile tree_tile() {
    Tile tile = grass_ground();
    cast_shadow(tile, 20.0, 24.5, 10.0, 4.8);
    // Trunk, lit on its left, spreading into roots at the foot.
    for (int y = 17; y <= 28; ++y) {
        const int spread = y >= 26 ? y - 25 : 0;
        for (int x = 14 - spread; x <= 17 + spread; ++x) {
            const double t = 0.7 - 0.18 * (x - 14 + spread) + 0.1 * (hash01(x, y, 60) - 0.5);
            tile.at(x, y) = pick(std::span(browns).first(5), t, x, y);
        }
    }
    constexpr std::array<Ball, 8> crown = {{{16.0, 10.0, 9.0, 3.0},
                                            {9.5, 13.0, 6.5, 0.0},
                                            {22.5, 13.0, 6.5, 0.0},
                                            {12.0, 17.5, 6.0, -1.0},
                                            {20.5, 17.5, 6.0, -1.0},
                                            {11.0, 7.5, 5.5, 0.0},
                                            {21.5, 7.0, 5.0, 0.5},
                                            {16.0, 15.0, 7.0, 1.5}}};
    paint_balls(tile, crown, [](int x, int y, double light, double rim, double ny) {
        const double leaves = noise(x, y, 4, 61) - 0.5;
        double t = 0.05 + 0.85 * light + 0.35 * leaves + 0.18 * (hash01(x, y, 62) - 0.5);
        if (rim > 0.82 && ny > -0.2) {
            t -= 0.25;
        }
        return pick(std::span(greens).first(9), t, x, y);
    });
    return tile;
}

Tile pine_tile() {
    Tile tile = grass_ground();
    cast_shadow(tile, 20.5, 26.0, 10.0, 4.0);
    for (int y = 24; y <= 29; ++y) {
        tile.at(15, y) = browns[4];
        tile.at(16, y) = browns[2];
        tile.at(17, y) = browns[0];
    }
    struct Tier {
        double top, bottom, half;
    };
    // Bottom tier first, so that each tier above overlaps the one below it.
    constexpr std::array<Tier, 4> tiers = {
        {{14.0, 25.0, 12.5}, {9.0, 20.0, 10.0}, {4.5, 15.0, 7.5}, {1.0, 9.5, 4.5}}};
    std::array<double, tile_px * tile_px> shade{};
    std::array<bool, tile_px * tile_px> inside{};
    for (std::size_t i = 0; i < tiers.size(); ++i) {
        const Tier& tier = tiers[i];
        tile.each([&](int x, int y, double cx, double cy) {
            const double dx = cx - 16.0;
            const double u = (cy - tier.top) / (tier.bottom - tier.top);
            if (u < 0.0) {
                return;
            }
            // The skirt hangs lowest in the middle and ends in ragged needle tips.
            const double across = std::min(std::abs(dx) / tier.half, 1.0);
            const double hem = tier.bottom + 1.6 * (1.0 - across * across) - (x % 2) * 1.0 -
                               0.8 * hash01(x, static_cast<int>(i), 63);
            const double width = tier.half * std::pow(std::min(u, 1.0), 0.8) + 0.5;
            if (cy > hem || std::abs(dx) > width) {
                return;
            }
            // Lit from the left; the top of each skirt lies in the shade of the one above.
            double t = 0.6 - 0.55 * dx / tier.half - 0.6 * std::max(0.0, 0.4 - u) +
                       0.16 * (noise(x, y, 4, 64) - 0.5);
            if ((dx < 0 && (x + y) % 3 == 0) || (dx >= 0 && (x - y + 99) % 3 == 0)) {
                t -= 0.16;
            }
            const auto at = static_cast<std::size_t>(y * tile_px + x);
            inside[at] = true;
            shade[at] = t;
        });
    }
    const auto is_inside = [&](int x, int y) {
        return x >= 0 && x < tile_px && y >= 0 && y < tile_px &&
               inside[static_cast<std::size_t>(y * tile_px + x)];
    };
    tile.each([&](int x, int y, double, double) {
        if (!is_inside(x, y)) {
            return;
        }
        Colour c = pick(std::span(greens).first(8),
                        shade[static_cast<std::size_t>(y * tile_px + x)], x, y);
        // A dark outline, except along the lit upper left.
        const bool edge_right = !is_inside(x + 1, y) && x >= 16;
        const bool edge_low = !is_inside(x, y + 1);
        const bool edge_left = !is_inside(x - 1, y) && x < 16;
        if (edge_right || edge_low) {
            c = greens[0];
        } else if (edge_left) {
            c = greens[1];
        }
        tile.at(x, y) = c;
    });
    return tile;
}

Tile bush_tile() {
    Tile tile = grass_ground();
    cast_shadow(tile, 19.0, 23.5, 10.5, 4.2);
    constexpr std::array<Ball, 6> leaves = {{{16.0, 14.5, 8.0, 2.0},
                                             {9.5, 18.0, 6.0, 0.0},
                                             {22.5, 18.0, 6.0, 0.0},
                                             {13.0, 20.5, 6.0, -0.5},
                                             {19.5, 20.5, 6.0, -0.5},
                                             {16.0, 12.0, 5.5, 2.5}}};
    paint_balls(tile, leaves, [](int x, int y, double light, double rim, double ny) {
        double t =
            0.1 + 0.85 * light + 0.3 * (noise(x, y, 4, 71) - 0.5) + 0.2 * (hash01(x, y, 72) - 0.5);
        if (rim > 0.8 && ny > -0.2) {
            t -= 0.25;
        }
        return pick(std::span(greens).subspan(1), t, x, y);
    });
    constexpr std::array<std::array<int, 2>, 9> berries = {
        {{12, 12}, {19, 10}, {23, 16}, {8, 18}, {16, 17}, {21, 21}, {13, 22}, {17, 12}, {10, 15}}};
    for (const auto& b : berries) {
        tile.at(b[0], b[1]) = red;
        tile.at(b[0] + 1, b[1]) = darker(red);
        tile.set(b[0], b[1] - 1, pink);
    }
    return tile;
}

Tile rocks_tile() {
    Tile tile = grass_ground();
    cast_shadow(tile, 18.5, 23.0, 12.0, 5.5);
    constexpr std::array<Ball, 5> stones = {{{13.0, 15.5, 9.5, 2.0},
                                             {8.5, 18.0, 5.0, 0.0},
                                             {22.5, 20.5, 6.5, 0.0},
                                             {26.5, 25.0, 2.8, 0.0},
                                             {6.0, 25.0, 2.5, 0.0}}};
    paint_balls(tile, stones, [](int x, int y, double light, double rim, double ny) {
        // Flattened, faceted stone: quantise the light a little and add grain.
        double t = 0.05 + 0.95 * light + 0.16 * (noise(x, y, 4, 81) - 0.5) +
                   0.12 * (hash01(x, y, 82) - 0.5);
        if (rim > 0.85 && ny > 0.0) {
            t -= 0.3;
        }
        Colour c = pick(greys, t, x, y);
        if (ny < -0.45 && noise(x, y, 4, 83) > 0.55) {
            c = pick(std::span(greens).subspan(3, 4), light + 0.2 * (hash01(x, y, 84) - 0.5), x, y);
        }
        return c;
    });
    // A crack across the big stone.
    line(tile, 12.0, 9.0, 14.0, 14.0, greys[1]);
    line(tile, 14.0, 14.0, 13.0, 19.0, greys[1]);
    line(tile, 15.0, 9.0, 17.0, 14.0, greys[5]);
    return tile;
}

Tile stump_tile() {
    Tile tile = grass_ground();
    cast_shadow(tile, 20.5, 23.5, 9.0, 3.6);
    constexpr double cx0 = 15.5;
    constexpr double top_y = 14.0;
    constexpr double radius = 7.0;
    // Roots flaring at the foot.
    constexpr std::array<std::array<double, 4>, 4> roots = {{{9.0, 19.0, 5.5, 23.5},
                                                             {22.0, 19.0, 26.0, 23.0},
                                                             {12.0, 21.0, 10.5, 25.0},
                                                             {19.0, 21.0, 21.5, 25.5}}};
    for (const auto& r : roots) {
        line(tile, r[0], r[1], r[2], r[3], browns[2]);
        line(tile, r[0] + 1.0, r[1], r[2] + 1.0, r[3], browns[1]);
    }
    tile.each([&](int x, int y, double cx, double cy) {
        const double dx = (cx - cx0) / radius;
        if (std::abs(dx) >= 1.0) {
            return;
        }
        const double cap = 3.6 * std::sqrt(1.0 - dx * dx);
        // Bark side: from the top ellipse down to the foot.
        if (cy >= top_y && cy <= top_y + 7.0 + cap * 0.5) {
            double t = 0.6 - 0.4 * dx + 0.3 * (noise(x * 2, y * 0.25, 4, 91) - 0.5);
            if ((x + (y / 3)) % 3 == 0) {
                t -= 0.18;
            }
            tile.at(x, y) = pick(std::span(browns).first(5), t, x, y);
        }
        // Cut top with its year rings.
        const double dy = (cy - top_y) / 3.6;
        const double d = std::hypot(dx, dy);
        if (d < 1.0) {
            Colour c = d > 0.82 ? browns[3] : sands[2];
            if (d <= 0.82) {
                const double ring = std::fmod(d * 5.0 + 0.3 * noise(x, y, 4, 92), 1.0);
                if (ring < 0.22) {
                    c = sands[0];
                }
                if (d < 0.12) {
                    c = browns[4];
                }
                if (dx > 0.05 && std::abs(dy + dx * 0.3) < 0.12) {
                    c = browns[2];  // a crack from the heart
                }
            }
            tile.at(x, y) = c;
        }
    });
    // Two small toadstools beside it.
    const auto toadstool = [&](int x, int y) {
        tile.set(x, y, white);
        tile.set(x, y + 1, greys[4]);
        tile.set(x - 1, y - 1, red);
        tile.set(x, y - 1, white);
        tile.set(x + 1, y - 1, darker(red));
        tile.set(x, y - 2, red);
        tile.set(x - 1, y - 2, red);
        tile.set(x + 1, y - 2, red);
        tile.set(x + 1, y + 1, greens[1]);
    };
    toadstool(25, 25);
    toadstool(28, 22);
    return tile;
}

// ---------------------------------------------------------------------------------------------
// Paths: an east-west path covers rows 10 to 21 and a north-south one columns 9 to 22 wherever
// they cross a tile edge; corners curve round a quarter circle of radius 16.

double path_we(double, double cy) {
    return path_half_we - std::abs(cy - 16.0);
}
double path_ns(double cx, double) {
    return path_half_ns - std::abs(cx - 16.0);
}

// A quarter-circle bend about the tile corner (ox, oy), passing through two edge midpoints.
Field path_bend(double ox, double oy) {
    return [ox, oy](double cx, double cy) {
        const double dx = cx - ox;
        const double dy = cy - oy;
        const double r = std::max(std::hypot(dx, dy), 0.001);
        const double half = (path_half_ns * dx * dx + path_half_we * dy * dy) / (r * r);
        return half - std::abs(r - 16.0);
    };
}

// An east-west path with a branch to the north (dir -1) or to the south (dir +1).
Field path_tee(int dir) {
    return [dir](double cx, double cy) {
        const double along = (cy - 16.0) * dir;  // how far into the branch
        const double branch =
            along >= 0.0 ? path_ns(cx, cy) : path_half_ns - std::hypot(cx - 16.0, along);
        return smooth_max(path_we(cx, cy), branch, 5.0);
    };
}

Tile path_tile(Field path) {
    return paint_ground({.water = {}, .path = std::move(path)});
}

// ---------------------------------------------------------------------------------------------
// Water: a river running north to south, a lake with a sandy shore, and the mouth where the
// river meets the lake.

// The river swings a little within each tile but crosses the top and bottom edges centred.
double river(double cx, double cy) {
    const double swing = 1.8 * std::sin(2.0 * pi * cy / tile_px);
    return river_half - std::abs(cx - 16.0 - swing);
}

double straight_river(double cx, double) {
    return river_half - std::abs(cx - 16.0);
}

// Shores: the wave in the water line fades to nothing at the tile corners.
double shore_north(double cx, double cy) {
    return cy - shore_inset + 1.4 * std::sin(2.0 * pi * cx / tile_px);
}
double shore_west(double cx, double cy) {
    return cx - shore_inset - 1.4 * std::sin(2.0 * pi * cy / tile_px);
}
double shore_east(double cx, double cy) {
    return shore_west(tile_px - cx, cy);
}

// The lake's north-west corner: water to the south-east, its edge rounded with radius 12.
double shore_north_west(double cx, double cy) {
    constexpr double r = 12.0;
    constexpr double centre = shore_inset + r;
    if (cx < centre && cy < centre) {
        return r - std::hypot(centre - cx, centre - cy);
    }
    return std::min(cx - shore_inset, cy - shore_inset);
}
double shore_north_east(double cx, double cy) {
    return shore_north_west(tile_px - cx, cy);
}

// The river joins the north shore; the joins round off, but not near the side edges, which
// must match the plain shore.
double river_mouth(double cx, double cy) {
    const double fade = std::sin(pi * cx / tile_px);
    return smooth_max(straight_river(cx, cy), shore_north(cx, cy), 9.0 * fade * fade);
}

Tile water_tile(Field water) {
    return paint_ground({.water = std::move(water), .path = {}});
}

Tile river_tile() {
    Tile tile = water_tile(river);
    // Reeds on the banks: dark stems with brown heads.
    constexpr std::array<std::array<int, 3>, 7> reeds = {
        {{3, 9, 5}, {5, 11, 6}, {2, 13, 4}, {27, 21, 5}, {29, 23, 6}, {26, 24, 4}, {4, 28, 4}}};
    for (const auto& r : reeds) {
        for (int i = 0; i < r[2]; ++i) {
            tile.set(r[0], r[1] - i, i == r[2] - 1 ? greens[5] : greens[1 + i % 2]);
        }
        tile.set(r[0], r[1] - r[2] + 1, browns[2]);
        tile.set(r[0], r[1] - r[2] + 2, browns[3]);
    }
    return tile;
}

Tile bridge_tile() {
    Tile tile = paint_ground({.water = straight_river, .path = path_we});
    constexpr int left = 3;
    constexpr int right = 28;
    constexpr int top = 9;
    constexpr int bottom = 22;
    // Its shadow on the water, below and to the right.
    for (int y = bottom + 1; y <= bottom + 3; ++y) {
        for (int x = left + 2; x <= right; ++x) {
            if (y < bottom + 3 || bayer(x, y) < 0.5) {
                tile.at(x, y) = darker(tile.at(x, y), 2);
            }
        }
    }
    // Deck planks run north to south, three pixels wide with dark gaps.
    for (int y = top; y <= bottom; ++y) {
        for (int x = left; x <= right; ++x) {
            const int plank = (x - left) / 3;
            double t =
                0.6 + 0.25 * (hash01(plank, 7, 101) - 0.5) + 0.15 * (hash01(x, y, 102) - 0.5);
            if ((x - left) % 3 == 2) {
                t = 0.1;
            } else if ((x - left) % 3 == 0) {
                t += 0.15;
            }
            tile.at(x, y) = pick(std::span(browns).subspan(1), t, x, y);
        }
    }
    // Rails along both sides, with posts at the ends and in the middle.
    for (int x = left; x <= right; ++x) {
        tile.at(x, top - 1) = browns[6];
        tile.at(x, top) = browns[3];
        tile.at(x, bottom) = browns[5];
        tile.at(x, bottom + 1) = browns[1];
    }
    for (const int x : {left, 15, right - 1}) {
        for (int y = top - 3; y <= top; ++y) {
            tile.at(x, y) = y == top - 3 ? browns[6] : browns[4];
            tile.at(x + 1, y) = browns[1];
        }
        for (int y = bottom - 2; y <= bottom + 1; ++y) {
            tile.at(x, y) = y == bottom - 2 ? browns[6] : browns[4];
            tile.at(x + 1, y) = browns[1];
        }
    }
    return tile;
}

Tile boat_tile() {
    Tile tile = water_tile([](double, double) { return 100.0; });
    constexpr double mid_y = 16.0;
    auto half_width = [](double cx) {
        // Blunt stern on the left, pointed bow on the right.
        if (cx < 14.0) {
            const double u = (14.0 - cx) / 9.5;
            return u >= 1.0 ? 0.0 : 5.2 * std::pow(1.0 - std::pow(u, 4.0), 0.5);
        }
        const double u = (cx - 14.0) / 13.0;
        return u >= 1.0 ? 0.0 : 5.2 * std::sqrt(1.0 - u * u);
    };
    // Shadow and a ring of ripples round the hull.
    tile.each([&](int x, int y, double cx, double cy) {
        const double hw = half_width(cx - 1.5);
        if (hw > 0.0 && std::abs(cy - mid_y - 2.0) < hw + 0.5) {
            tile.at(x, y) = blues[0];
        }
        const double ring = half_width(cx);
        if (ring <= 0.0 || std::abs(cy - mid_y) > ring + 2.5) {
            const double rx = (cx - 14.5) / 16.0;
            const double ry = (cy - mid_y) / 9.0;
            const double d = std::hypot(rx, ry);
            if (std::abs(d - 0.95) < 0.04 && hash01(x, y, 111) < 0.6) {
                tile.at(x, y) = blues[5];
            }
        }
    });
    // Oars resting in the water.
    line(tile, 16.0, 11.0, 10.0, 4.5, browns[4]);
    line(tile, 16.0, 21.5, 10.0, 28.0, browns[4]);
    for (const auto& blade : {std::array<int, 2>{8, 3}, std::array<int, 2>{8, 28}}) {
        tile.set(blade[0], blade[1], browns[6]);
        tile.set(blade[0] + 1, blade[1], browns[5]);
        tile.set(blade[0] + 1, blade[1] + (blade[1] < 16 ? 1 : -1), browns[5]);
        tile.set(blade[0], blade[1] + (blade[1] < 16 ? 1 : -1), browns[4]);
    }
    tile.each([&](int x, int y, double cx, double cy) {
        const double hw = half_width(cx);
        if (hw <= 0.0) {
            return;
        }
        const double d = (cy - mid_y) / hw;
        if (std::abs(d) >= 1.0) {
            return;
        }
        Colour c;
        if (std::abs(d) > 0.8) {
            c = d < 0.0 ? browns[2] : browns[0];  // hull side below the gunwale
        } else if (std::abs(d) > 0.58) {
            c = d < 0.0 ? browns[6] : browns[4];  // gunwale
        } else {
            c = pick(std::span(browns).subspan(2, 3),
                     0.55 + 0.4 * d + 0.2 * (hash01(x, y, 112) - 0.5), x, y);
            if (y % 2 == 0) {
                c = darker(c);
            }
        }
        if ((x == 10 || x == 18) && std::abs(d) <= 0.8) {
            c = browns[5];  // thwarts
        }
        tile.at(x, y) = c;
    });
    return tile;
}

Tile jetty_tile() {
    Field path = [](double cx, double cy) { return std::min(path_ns(cx, cy), 9.0 - cy); };
    Tile tile = paint_ground({.water = shore_north, .path = path});
    constexpr int left = 10;
    constexpr int right = 21;
    constexpr int top = 7;
    constexpr int end = 26;
    // Shadow on the water to the right and below; posts standing in the water at the end.
    for (int y = 11; y <= end + 2; ++y) {
        for (int x = right + 1; x <= right + 2; ++x) {
            if (x == right + 1 || bayer(x, y) < 0.5) {
                tile.at(x, y) = darker(tile.at(x, y), 2);
            }
        }
    }
    for (int x = left + 1; x <= right + 1; ++x) {
        tile.at(x, end + 1) = darker(tile.at(x, end + 1), 2);
    }
    for (const int x : {left, right - 1}) {
        for (int y = end; y <= end + 3; ++y) {
            tile.at(x, y) = browns[3];
            tile.at(x + 1, y) = browns[1];
        }
        tile.set(x - 1, end + 3, blues[5]);
        tile.set(x + 2, end + 3, blues[5]);
    }
    // Planks run east to west, three rows each.
    for (int y = top; y <= end; ++y) {
        const int plank = (y - top) / 3;
        const int ragged = hash01(plank, 3, 121) < 0.5 ? 1 : 0;
        for (int x = left + ragged; x <= right - (1 - ragged); ++x) {
            double t = 0.6 + 0.3 * (hash01(plank, 9, 122) - 0.5) + 0.15 * (hash01(x, y, 123) - 0.5);
            if ((y - top) % 3 == 2) {
                t = 0.1;
            } else if ((y - top) % 3 == 0) {
                t += 0.18;
            }
            tile.at(x, y) = pick(std::span(browns).subspan(1), t, x, y);
        }
    }
    return tile;
}

// ---------------------------------------------------------------------------------------------
// The house: three tiles of red roof over three tiles of stone wall. Roof and wall fill their
// tiles from side to side, so the house joins whatever stands next to it.

enum class End { left, middle, right };

Tile roof_tile(End end) {
    Tile tile = grass_ground();
    tile.each([&](int x, int y, double, double) {
        if (y < 2) {
            return;
        }
        Colour c;
        if (y == 2) {
            c = roof_reds[0];
        } else if (y < 7) {
            c = (y % 2 == 0) ? roof_reds[1]
                             : pick(roof_reds, 0.4 + 0.1 * (hash01(x, y, 131)), x, y);
        } else if (y == 7) {
            c = roof_reds[3];
        } else if (y == 8) {
            c = roof_reds[2];
        } else if (y == 9) {
            c = roof_reds[0];
        } else if (y >= 30) {
            c = y == 30 ? roof_reds[1] : roof_reds[0];
        } else {
            // Shingles in courses of four rows, each shingle eight pixels wide, the joints
            // staggered by half a shingle from course to course.
            const int course = (y - 10) / 4;
            const int row = (y - 10) % 4;
            const int offset = course % 2 == 0 ? 0 : 4;
            const int shingle = ((x + offset) / 8) % 4;
            const bool weathered = hash01(shingle, course, 132) < 0.3;
            const bool joint = (x + offset) % 8 == 7;
            if (joint && row > 0) {
                c = roof_reds[0];
            } else if (row == 3) {
                c = roof_reds[1];
            } else if (row == 0) {
                c = weathered ? roof_reds[2] : roof_reds[3];
            } else {
                c = weathered ? roof_reds[1] : roof_reds[2];
                if (row == 1 && (x + offset) % 8 == 0) {
                    c = roof_reds[3];  // the lit corner of the shingle
                }
                if (hash01(x, y, 133) < 0.06) {
                    c = darker(c);
                }
            }
        }
        if (end == End::left && x < 2) {
            c = x == 0 ? browns[0] : browns[4];
        }
        if (end == End::right && x > 29) {
            c = x == 31 ? browns[0] : browns[2];
        }
        tile.at(x, y) = c;
    });
    if (end == End::middle) {
        // A stone chimney rising behind the ridge, shading the roof to its right.
        constexpr int left = 19;
        constexpr int right = 25;
        for (int y = 6; y <= 16; ++y) {
            for (int x = right + 1; x <= right + 3; ++x) {
                if (y < 15 || bayer(x, y) < 0.5) {
                    tile.at(x, y) = darker(tile.at(x, y));
                }
            }
        }
        for (int y = 2; y <= 13; ++y) {
            for (int x = left; x <= right; ++x) {
                Colour c;
                if (y <= 4) {
                    const bool flue = y == 3 && x > left + 1 && x < right - 1;
                    c = flue ? greys[0] : (y == 2 ? greys[5] : greys[4]);
                } else {
                    const int course = (y - 5) / 3;
                    const bool joint = (y - 5) % 3 == 2 || (x - left + course * 2) % 4 == 3;
                    c = joint
                            ? greys[1]
                            : pick(greys, 0.75 - 0.12 * (x - left) + 0.1 * hash01(x, y, 134), x, y);
                }
                if (x == left) {
                    c = greys[0];
                }
                if (x == right) {
                    c = greys[1];
                }
                tile.at(x, y) = c;
            }
        }
        // A wisp of smoke.
        tile.set(23, 1, greys[4]);
        tile.set(24, 0, greys[5]);
        tile.set(22, 0, greys[3]);
    }
    return tile;
}

// The stone wall: courses of five rows (four of stone, one of mortar) whose joints follow one
// of four patterns, each repeating every 32 pixels so that the wall runs on across tiles.
Colour wall_stone(int x, int y) {
    if (y < 2) {
        return y == 0 ? greys[0] : greys[1];  // in the shadow of the eaves
    }
    if (y >= 27) {
        // Plinth of larger, darker stones.
        if (y == 27 || (x + 6) % 16 == 15) {
            return greys[0];
        }
        return pick(std::span(greys).subspan(1, 3),
                    0.5 + 0.3 * (hash01(x, y, 141) - 0.5) + (y == 28 ? 0.3 : 0.0), x, y);
    }
    static constexpr std::array<std::array<int, 5>, 4> joints = {
        {{0, 7, 13, 21, 26}, {3, 10, 17, 23, 29}, {1, 6, 14, 19, 27}, {4, 11, 16, 24, 30}}};
    const int course = (y - 2) / 5;
    const int row = (y - 2) % 5;
    if (row == 4) {
        return greys[1];
    }
    const auto& pattern = joints[static_cast<std::size_t>(course % 4)];
    int stone = 0;
    int stone_left = pattern[4] - tile_px;
    for (int i = 0; i < 5; ++i) {
        if (x >= pattern[static_cast<std::size_t>(i)]) {
            stone = i;
            stone_left = pattern[static_cast<std::size_t>(i)];
        }
    }
    if (x < pattern[0]) {
        stone = 4;
    }
    if (x == stone_left || x - tile_px == stone_left) {
        return greys[1];
    }
    double t = 0.55 + 0.35 * (hash01(stone, course, 142) - 0.5) + 0.15 * (hash01(x, y, 143) - 0.5);
    if (row == 0) {
        t += 0.2;
    } else if (row == 3) {
        t -= 0.15;
    }
    if (y < 5) {
        t -= 0.25;
    }
    return pick(std::span(greys).subspan(1), t, x, y);
}

// Corner stones at the outer edge of the house, lighter and alternately long and short.
Colour corner_stone(int x, int y, bool left_side) {
    const int course = (y - 2) / 5;
    const int reach = course % 2 == 0 ? 5 : 3;
    const int from_edge = left_side ? x : tile_px - 1 - x;
    if (from_edge == 0) {
        return greys[0];
    }
    if (from_edge > reach || y < 2 || y >= 27) {
        return 0;
    }
    if ((y - 2) % 5 == 4 || from_edge == reach) {
        return greys[1];
    }
    return pick(std::span(greys).subspan(2),
                0.65 + 0.2 * (hash01(x, y, 144) - 0.5) - 0.1 * ((y - 2) % 5), x, y);
}

Tile wall_tile() {
    Tile tile = grass_ground();
    for (int y = 0; y < 30; ++y) {
        for (int x = 0; x < tile_px; ++x) {
            tile.at(x, y) = wall_stone(x, y);
        }
    }
    return tile;
}

void add_corner(Tile& tile, bool left_side) {
    for (int y = 0; y < 30; ++y) {
        for (int x = 0; x < tile_px; ++x) {
            const Colour c = corner_stone(x, y, left_side);
            if (c != 0) {
                tile.at(x, y) = c;
            }
        }
    }
}

Tile window_wall_tile(bool left_side) {
    Tile tile = wall_tile();
    add_corner(tile, left_side);
    // Green slatted shutters on both sides, outlined on the side away from the window.
    for (const int x0 : {5, 23}) {
        const int outer = x0 < 16 ? x0 + 3 : x0;
        for (int y = 5; y <= 20; ++y) {
            for (int x = x0; x < x0 + 4; ++x) {
                Colour c = (y - 5) % 3 == 2 ? greens[2] : (x == x0 ? greens[6] : greens[4]);
                if (y == 5 || y == 20 || x == outer) {
                    c = greens[1];
                }
                tile.at(x, y) = c;
            }
        }
    }
    // Frame and glass, with a reflection of the sky and a cross of glazing bars.
    for (int y = 5; y <= 20; ++y) {
        for (int x = 9; x <= 22; ++x) {
            Colour c;
            if (x <= 10 || x >= 21 || y <= 6 || y >= 19) {
                c = (x == 9 || y == 5) ? browns[5] : browns[3];
            } else if (x == 15 || x == 16 || y == 12) {
                c = x == 16 ? browns[2] : browns[4];
            } else {
                const int diagonal = x + y;
                c = glass;
                if ((diagonal >= 21 && diagonal <= 23) || diagonal == 26) {
                    c = blues[4];
                }
                if (y == 7 || x == 11) {
                    c = blues[0];  // shadow of the frame on the glass
                }
            }
            tile.at(x, y) = c;
        }
    }
    // Sill, window box and flowers.
    for (int x = 8; x <= 23; ++x) {
        tile.at(x, 21) = greys[5];
        tile.at(x, 22) = greys[2];
    }
    for (int y = 23; y <= 25; ++y) {
        for (int x = 9; x <= 22; ++x) {
            tile.at(x, y) = (y == 25 || x == 22) ? browns[1] : (y == 23 ? browns[4] : browns[3]);
        }
    }
    constexpr std::array<Colour, 6> blooms = {red, pink, yellow, red, white, pink};
    for (int i = 0; i < 6; ++i) {
        const int x = 10 + 2 * i;
        tile.at(x, 22) = greens[4];
        tile.at(x + 1, 22) = greens[2];
        tile.at(x, 21) = blooms[static_cast<std::size_t>(i)];
        tile.at(x + 1, 21) = greens[5];
        tile.at(x, 20) = darker(blooms[static_cast<std::size_t>(i)]);
    }
    return tile;
}

Tile door_tile() {
    Tile tile = wall_tile();
    // Stone door frame with a round arch.
    tile.each([&](int x, int y, double cx, double cy) {
        const double arch = std::hypot(cx - 16.0, (cy - 12.0) * aspect);
        const bool in_frame = cx > 8.0 && cx < 24.0 && (cy > 12.0 ? cy < 28.0 : arch < 8.3);
        const bool in_door = cx > 10.0 && cx < 22.0 && (cy > 12.0 ? cy < 28.0 : arch < 6.2);
        if (!in_frame) {
            return;
        }
        if (!in_door) {
            const bool lit = cx < 16.0 && cy < 20.0;
            tile.at(x, y) = arch > 7.5 && cy < 12.0 ? greys[1] : (lit ? greys[5] : greys[3]);
            return;
        }
        // Planks, lit on their left, with a dark gap between them.
        const int plank = (x - 10) % 3;
        double t = 0.55 + 0.3 * (noise(x, y * 0.3, 4, 151) - 0.5) + (plank == 0 ? 0.2 : 0.0);
        if (plank == 2 && x != 21) {
            t = 0.05;
        }
        if (cy < 12.0 && arch > 5.0) {
            t -= 0.25;  // in the shade of the arch
        }
        tile.at(x, y) = pick(std::span(browns).first(5), t, x, y);
    });
    // Iron bands, a handle and the door step.
    for (const int y : {14, 23}) {
        for (int x = 11; x <= 16; ++x) {
            tile.at(x, y) = greys[0];
        }
        tile.at(12, y) = greys[4];
        tile.at(15, y) = greys[4];
    }
    tile.at(19, 18) = yellow;
    tile.at(19, 19) = orange;
    tile.at(20, 19) = browns[0];
    // The step: a lit top edge, its tread, and a front face of two stones.
    for (int y = 28; y < tile_px; ++y) {
        for (int x = 7; x <= 24; ++x) {
            double t = y == 28 ? 1.0 : (y < 30 ? 0.8 : 0.4);
            if (x == 7 || x == 24 || (y >= 30 && (x == 15 || x == 16))) {
                t = 0.2;
            }
            tile.at(x, y) = pick(greys, t + 0.12 * (hash01(x, y, 152) - 0.5), x, y);
        }
    }
    // A lantern beside the door.
    for (int y = 8; y <= 13; ++y) {
        for (int x = 25; x <= 27; ++x) {
            Colour c =
                (y == 8 || y == 13) ? greys[0] : (x == 26 && y > 9 && y < 12 ? white : yellow);
            if (y > 8 && y < 13 && x != 26) {
                c = x == 25 ? orange : yellow;
            }
            tile.at(x, y) = c;
        }
    }
    tile.at(26, 7) = greys[0];
    return tile;
}

// ---------------------------------------------------------------------------------------------
// Garden and yard

Tile fence_tile() {
    Tile tile = grass_ground();
    constexpr std::array<int, 2> posts = {5, 21};
    // Shadows of the rails and posts fall below and to the right.
    for (int x = 0; x < tile_px; ++x) {
        for (const int y : {17, 18, 24}) {
            if (y != 24 || bayer(x, y) < 0.5) {
                tile.at(x, y) = darker(tile.at(x, y), 2);
            }
        }
    }
    for (const int p : posts) {
        for (int y = 22; y <= 27; ++y) {
            for (int x = p + 2; x <= p + 3 + (y - 22) / 2; ++x) {
                tile.at(x, y) = darker(tile.at(x, y), 2);
            }
        }
    }
    for (int x = 0; x < tile_px; ++x) {
        const double grain = hash01(x, 0, 161);
        tile.at(x, 12) = browns[6];
        tile.at(x, 13) = grain < 0.15 ? browns[3] : browns[4];
        tile.at(x, 14) = browns[1];
        tile.at(x, 18) = browns[6];
        tile.at(x, 19) = grain > 0.85 ? browns[3] : browns[4];
        tile.at(x, 20) = browns[1];
    }
    for (const int p : posts) {
        for (int y = 8; y <= 25; ++y) {
            tile.at(p, y) = y == 8 ? browns[6] : browns[5];
            tile.at(p + 1, y) = y == 8 ? browns[5] : browns[3];
            tile.at(p + 2, y) = browns[1];
        }
        tile.at(p - 1, 25) = greens[6];
        tile.at(p + 3, 25) = greens[5];
        tile.at(p - 1, 24) = greens[4];
    }
    return tile;
}

Tile vegetables_tile() {
    Tile tile = grass_ground();
    constexpr int left = 2;
    constexpr int right = 29;
    constexpr int top = 3;
    constexpr int bottom = 28;
    cast_shadow(tile, 17.0, 27.5, 15.0, 2.5);
    for (int y = top; y <= bottom; ++y) {
        for (int x = left; x <= right; ++x) {
            const bool edge_left = x < left + 2;
            const bool edge_top = y < top + 2;
            const bool edge_right = x > right - 2;
            const bool edge_bottom = y > bottom - 2;
            Colour c;
            if (edge_top || edge_left) {
                c = (edge_top ? y == top : x == left) ? browns[5] : browns[3];
            } else if (edge_bottom || edge_right) {
                c = (edge_bottom ? y == bottom : x == right) ? browns[0] : browns[2];
            } else {
                // Earth, raked into furrows, in the shade of the boards at the top.
                double t = 0.45 + 0.35 * (hash01(x, y, 171) - 0.5) +
                           ((y - top) % 4 == 0 ? 0.3 : 0.0) - (y == top + 2 ? 0.4 : 0.0);
                c = pick(std::span(browns).first(4), t, x, y);
            }
            tile.at(x, y) = c;
        }
    }
    // A row of cabbages.
    constexpr std::array<Ball, 3> cabbages = {
        {{9.0, 11.0, 4.3, 0.0}, {16.0, 11.5, 4.3, 0.0}, {23.0, 11.0, 4.3, 0.0}}};
    for (const Ball& b : cabbages) {
        cast_shadow(tile, b.x + 1.5, b.y + 2.5, 4.0, 2.0);
    }
    paint_balls(tile, cabbages, [](int x, int y, double light, double rim, double) {
        double t = 0.15 + 0.85 * light + 0.15 * (hash01(x, y, 172) - 0.5);
        if (rim > 0.65) {
            t -= 0.3;  // the outer leaves
        }
        if ((x + y) % 4 == 0 && rim < 0.6) {
            t += 0.2;  // veins
        }
        return pick(std::span(greens).subspan(2), t, x, y);
    });
    // A row of carrots: feathery tops and orange shoulders.
    for (int i = 0; i < 5; ++i) {
        const int x = 7 + 4 * i + (i % 2);
        const int y = 22;
        tile.set(x, y + 1, orange);
        tile.set(x + 1, y + 1, browns[4]);
        tile.set(x + 1, y + 2, darker(tile.at(x + 1, y + 2), 2));
        tile.set(x - 1, y - 1, greens[5]);
        tile.set(x + 1, y - 1, greens[6]);
        tile.set(x, y - 2, greens[7]);
        tile.set(x - 1, y - 3, greens[5]);
        tile.set(x + 1, y - 3, greens[6]);
        tile.set(x, y - 1, greens[4]);
        tile.set(x, y, greens[3]);
        tile.set(x + 2, y - 2, greens[5]);
    }
    return tile;
}

Tile wheat_tile() {
    Tile tile = grass_ground();
    constexpr int left = 2;
    constexpr int right = 29;
    constexpr int top = 2;
    constexpr int bottom = 29;
    // The field's shadow on the grass below and to the right.
    for (int y = top + 1; y <= bottom + 1; ++y) {
        tile.at(right + 1, y) = darker(tile.at(right + 1, y), 2);
    }
    for (int x = left + 1; x <= right + 1; ++x) {
        tile.at(x, bottom + 1) = darker(tile.at(x, bottom + 1), 2);
    }
    constexpr std::array<Colour, 4> ramp = {browns[4], browns[5], wheat, wheat_light};
    for (int y = top; y <= bottom; ++y) {
        for (int x = left; x <= right; ++x) {
            const bool corner = (x == left || x == right) && (y == top || y == bottom);
            if (corner) {
                continue;
            }
            // Rows of ears across the field, each stalk swaying a little.
            const double sway = 0.8 * std::sin(x * 1.7);
            double t = 0.66 + 0.3 * std::sin(2.0 * pi * (y + sway) / 4.0) +
                       0.14 * (noise(x, y, 8, 181) - 0.5) + 0.14 * (hash01(x, y, 182) - 0.5);
            if (y == bottom || x == right) {
                t -= 0.35;
            }
            if (y == top || x == left) {
                t += 0.15;
            }
            tile.at(x, y) = pick(ramp, t, x, y);
        }
    }
    constexpr std::array<std::array<int, 2>, 3> poppies = {{{9, 8}, {22, 17}, {13, 24}}};
    for (const auto& p : poppies) {
        tile.at(p[0], p[1]) = red;
        tile.at(p[0] + 1, p[1]) = darker(red);
    }
    return tile;
}

Tile well_tile() {
    Tile tile = grass_ground();
    cast_shadow(tile, 19.5, 24.0, 11.0, 5.0);
    constexpr double wx = 16.0;
    constexpr double wy = 16.0;
    constexpr double outer = 10.0;
    constexpr double inner = 6.0;
    constexpr double side = 4.0;  // height of the ring's outer face
    tile.each([&](int x, int y, double cx, double cy) {
        const double dx = cx - wx;
        const double top_d = std::hypot(dx, (cy - wy) * aspect);
        const double face_d = std::hypot(dx, (cy - wy - side) * aspect);
        const double angle = std::atan2((cy - wy) * aspect, dx);
        if (top_d < inner) {
            // Inside: the far inner wall, then dark water with a glint.
            const double water_d = std::hypot(dx, (cy - wy - 2.5) * aspect);
            if (water_d < inner - 0.5 && cy > wy - 2.0) {
                tile.at(x, y) =
                    (x == 14 && y == 18) ? blues[4] : (cy > wy + 2.0 ? blues[0] : glass);
            } else {
                tile.at(x, y) = greys[0];
            }
        } else if (top_d < outer) {
            // The rim: a ring of stones.
            const int block = static_cast<int>(std::floor((angle + pi) / (2.0 * pi) * 14.0));
            const double frac = std::fmod((angle + pi) / (2.0 * pi) * 14.0, 1.0);
            double t = 0.6 + 0.3 * (hash01(block, 0, 191) - 0.5) - 0.35 * dx / outer * 0.5 -
                       0.2 * (cy - wy) / outer;
            if (frac < 0.12 || std::abs(top_d - outer) < 0.7) {
                t = 0.12;
            }
            tile.at(x, y) = pick(greys, t, x, y);
        } else if (face_d < outer && cy > wy) {
            // The outer face below the rim, in two courses of stone.
            const int course =
                cy - wy - std::sqrt(std::max(0.0, outer * outer - dx * dx)) / aspect < 2.0 ? 0 : 1;
            const bool joint = (x + course * 2) % 5 == 0;
            double t = 0.42 - 0.25 * dx / outer + 0.15 * (hash01(x, y, 192) - 0.5);
            if (joint) {
                t = 0.05;
            }
            tile.at(x, y) = pick(greys, t, x, y);
        }
    });
    // The winch: two posts and a beam, a rope and a bucket.
    for (int y = 2; y <= 21; ++y) {
        for (const int x : {4, 26}) {
            tile.at(x, y) = browns[5];
            tile.at(x + 1, y) = browns[2];
        }
    }
    for (int x = 4; x <= 27; ++x) {
        tile.at(x, 2) = browns[6];
        tile.at(x, 3) = browns[4];
        tile.at(x, 4) = browns[1];
    }
    tile.at(28, 6) = greys[3];
    tile.at(28, 7) = greys[1];
    tile.at(29, 7) = greys[2];
    for (int y = 5; y <= 11; ++y) {
        tile.at(16, y) = browns[6];
    }
    for (int y = 12; y <= 15; ++y) {
        for (int x = 14; x <= 18; ++x) {
            tile.at(x, y) =
                y == 12 ? greys[5] : (x == 14 ? greys[3] : (x == 18 ? greys[1] : greys[2]));
        }
    }
    return tile;
}

Tile signpost_tile() {
    Tile tile = grass_ground();
    // Shadows of the post and the boards.
    for (int y = 22; y <= 28; ++y) {
        for (int x = 12; x <= 28; ++x) {
            const bool post = y >= 26 && x >= 17 && x <= 21 + (y - 26);
            const bool boards = y >= 22 && y <= 24 && x >= 13 + (y - 22) && x <= 28 - (y - 22);
            if ((post || boards) && (y < 27 || bayer(x, y) < 0.6)) {
                tile.at(x, y) = darker(tile.at(x, y), 2);
            }
        }
    }
    for (int y = 4; y <= 27; ++y) {
        tile.at(15, y) = browns[5];
        tile.at(16, y) = browns[2];
    }
    tile.at(14, 27) = greens[6];
    tile.at(17, 27) = greens[5];
    // One board points east, one west; a board is a plank with a pointed end.
    const auto board = [&](int y0, int x_blunt, int x_tip) {
        const int dir = x_tip > x_blunt ? 1 : -1;
        for (int y = y0; y <= y0 + 5; ++y) {
            const int taper = std::abs(y - (y0 + 2)) + (y > y0 + 2 ? 0 : 1) - 1;
            for (int x = x_blunt; x != x_tip + dir; x += dir) {
                const int from_tip = (x_tip - x) * dir;
                if (from_tip < taper) {
                    continue;
                }
                Colour c = y == y0 ? browns[6] : (y == y0 + 5 ? browns[1] : browns[5]);
                if (from_tip == taper && y != y0) {
                    c = browns[1];
                }
                if (x == x_blunt) {
                    c = browns[1];
                }
                if ((y == y0 + 2 || y == y0 + 3) && from_tip > 3 && (x_blunt - x) * dir < -2 &&
                    hash01(x, y, 201) < 0.55) {
                    c = browns[2];  // lettering
                }
                tile.at(x, y) = c;
            }
        }
    };
    board(5, 7, 26);
    board(13, 25, 6);
    return tile;
}

// ---------------------------------------------------------------------------------------------

std::vector<Tile> all_tiles() {
    return {
        grass_tile(),                                      // A
        grass_tufts_tile(),                                // B
        flowers_tile(),                                    // C
        tree_tile(),                                       // D
        pine_tile(),                                       // E
        bush_tile(),                                       // F
        rocks_tile(),                                      // G
        stump_tile(),                                      // H
        path_tile(path_we),                                // I
        path_tile(path_ns),                                // J
        path_tile(path_bend(0, 32)),                       // K  west to south
        path_tile(path_bend(32, 0)),                       // L  north to east
        path_tile(path_tee(-1)),                           // M  west-east with a branch north
        path_tile(path_tee(1)),                            // N  west-east with a branch south
        river_tile(),                                      // O
        bridge_tile(),                                     // P
        water_tile(river_mouth),                           // Q
        water_tile([](double, double) { return 100.0; }),  // R
        water_tile(shore_north),                           // S
        water_tile(shore_west),                            // T
        water_tile(shore_east),                            // U
        water_tile(shore_north_west),                      // V
        water_tile(shore_north_east),                      // W
        boat_tile(),                                       // X
        jetty_tile(),                                      // Y
        roof_tile(End::left),                              // Z
        roof_tile(End::middle),                            // 0
        roof_tile(End::right),                             // 1
        window_wall_tile(true),                            // 2
        door_tile(),                                       // 3
        window_wall_tile(false),                           // 4
        fence_tile(),                                      // 5
        vegetables_tile(),                                 // 6
        wheat_tile(),                                      // 7
        well_tile(),                                       // 8
        signpost_tile(),                                   // 9
    };
}

int write_png(const char* path, const std::vector<Tile>& tiles) {
    constexpr int side = tile_px * tiles_across;
    std::vector<png_byte> pixels(static_cast<std::size_t>(side) * side, 0);
    for (std::size_t n = 0; n < tiles.size(); ++n) {
        const int left = static_cast<int>(n) % tiles_across * tile_px;
        const int top = static_cast<int>(n) / tiles_across * tile_px;
        for (int y = 0; y < tile_px; ++y) {
            for (int x = 0; x < tile_px; ++x) {
                pixels[static_cast<std::size_t>((top + y) * side + left + x)] = tiles[n].at(x, y);
            }
        }
    }
    std::array<png_color, palette.size()> entries{};
    const auto widen = [](std::uint8_t v) { return static_cast<png_byte>(v << 2 | v >> 4); };
    for (std::size_t k = 0; k < palette.size(); ++k) {
        entries[k] = {widen(palette[k].r), widen(palette[k].g), widen(palette[k].b)};
    }

    std::FILE* file = std::fopen(path, "wb");
    if (file == nullptr) {
        std::perror(path);
        return 1;
    }
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png == nullptr ? nullptr : png_create_info_struct(png);
    if (info == nullptr || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        std::fclose(file);
        std::fprintf(stderr, "%s: cannot write the PNG\n", path);
        return 1;
    }
    png_init_io(png, file);
    png_set_IHDR(png, info, side, side, 8, PNG_COLOR_TYPE_PALETTE, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_set_PLTE(png, info, entries.data(), static_cast<int>(entries.size()));
    png_write_info(png, info);
    for (int y = 0; y < side; ++y) {
        png_write_row(png, pixels.data() + static_cast<std::size_t>(y) * side);
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    if (std::fclose(file) != 0) {
        std::perror(path);
        return 1;
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_tile_art OUT.png\n");
        return 2;
    }
    return write_png(argv[1], all_tiles());
}
