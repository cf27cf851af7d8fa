// The arrays built into tilepan, checked against the editable sources they are packed from
// (tilepan/assets/tiles.png and map.txt), read here independently of pack_tiles.

#include "tilepan/assets/tile_assets.hpp"

#include <gtest/gtest.h>

#include <array>
#include <fstream>
#include <set>
#include <string>

#include "png_files.hpp"
#include "tilepan/assets/map_scramble.hpp"

namespace {

constexpr int art_tiles = 36;
constexpr int art_colours = 48;

static_assert(map_scramble_even != 0 && map_scramble_odd != 0);
static_assert(map_scramble_even != map_scramble_odd);

const PngPicture& source_tiles() {
    static const PngPicture picture = [] {
        PngPicture p;
        EXPECT_TRUE(read_png(TILE_ASSETS_DIR "/tiles.png", p));
        return p;
    }();
    return picture;
}

// The 240 cell characters of map.txt: every line that is not empty and not a '#' comment.
std::string source_map() {
    std::ifstream in(TILE_ASSETS_DIR "/map.txt");
    std::string cells;
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty() && line.front() != '#') {
            cells += line;
        }
    }
    return cells;
}

unsigned char scramble_amount(int i) {
    return i % 2 == 0 ? map_scramble_even : map_scramble_odd;
}

std::array<unsigned char, 300> unscrambled_map() {
    std::array<unsigned char, 300> plain{};
    for (int i = 0; i < 300; ++i) {
        plain[static_cast<std::size_t>(i)] =
            static_cast<unsigned char>(scroll_map[i] - scramble_amount(i));
    }
    return plain;
}

TEST(TileSheet, HoldsTheSourcePixelsAsPlaneGroups) {
    const PngPicture& png = source_tiles();
    ASSERT_EQ(png.width, 192);
    ASSERT_EQ(png.height, 192);
    for (int tile = 0; tile < art_tiles; ++tile) {
        for (int row = 0; row < 32; ++row) {
            for (int column = 0; column < 32; ++column) {
                // Tile n sits at column n % 6, row n / 6 of the source grid.
                const int x = tile % 6 * 32 + column;
                const int y = tile / 6 * 32 + row;
                // Byte k of plane group q in a tile row is the pixel in column 4k + q.
                const int packed = tile * 1024 + row * 32 + column % 4 * 8 + column / 4;
                ASSERT_EQ(tile_sheet[packed], png.samples[static_cast<std::size_t>(y * 192 + x)])
                    << "tile " << tile << ", column " << column << ", row " << row;
            }
        }
    }
}

TEST(TileSheet, ArtUsesOnlyColoursZeroTo47) {
    for (int i = 0; i < art_tiles * 1024; ++i) {
        ASSERT_LT(tile_sheet[i], art_colours) << "byte " << i;
    }
}

TEST(TileSheet, TilesAfterTheArtAndTheTailAreZero) {
    for (int i = art_tiles * 1024; i < 64000; ++i) {
        ASSERT_EQ(tile_sheet[i], 0) << "byte " << i;
    }
}

TEST(TilePalette, HoldsTheSourceColoursAsSixBitValues) {
    const PngPicture& png = source_tiles();
    ASSERT_GE(png.palette.size(), static_cast<std::size_t>(art_colours));
    EXPECT_EQ(tile_palette[0], 0);
    for (int k = 0; k < 255; ++k) {
        for (int channel = 0; channel < 3; ++channel) {
            const int packed = tile_palette[1 + 3 * k + channel];
            if (k >= art_colours) {
                ASSERT_EQ(packed, 0) << "unused colour " << k;
                continue;
            }
            const png_color& entry = png.palette[static_cast<std::size_t>(k)];
            const int wide = std::array{entry.red, entry.green, entry.blue}[channel];
            ASSERT_LE(packed, 63) << "colour " << k;
            // The source holds each 6-bit value widened to 8 bits, exactly invertible.
            ASSERT_EQ(wide, packed << 2 | packed >> 4) << "colour " << k << ", channel " << channel;
        }
    }
    EXPECT_EQ(tile_palette[766], 0);
    EXPECT_EQ(tile_palette[767], 0);
}

TEST(TilePalette, ColourZeroIsBlackInTheSource) {
    const png_color& zero = source_tiles().palette.at(0);
    EXPECT_EQ(zero.red | zero.green | zero.blue, 0);
}

// pack_tiles raises every byte by the amount for its position; lowering it again, as
// unscramble_map does, must give back map.txt and the zero padding.
TEST(ScrollMap, UnscramblesToTheSourceMap) {
    const std::string cells = source_map();
    ASSERT_EQ(cells.size(), 240u);
    const std::array<unsigned char, 300> plain = unscrambled_map();
    for (int i = 0; i < 240; ++i) {
        ASSERT_EQ(plain[static_cast<std::size_t>(i)], static_cast<unsigned char>(cells[i]))
            << "cell " << i % 20 << ", " << i / 20;
    }
    for (int i = 240; i < 300; ++i) {
        ASSERT_EQ(plain[static_cast<std::size_t>(i)], 0) << "byte " << i;
    }
}

TEST(ScrollMap, DrawsEveryArtTileAndNoBlackCell) {
    std::set<int> used;
    const std::array<unsigned char, 300> plain = unscrambled_map();
    for (int i = 0; i < 240; ++i) {
        const unsigned char cell = plain[static_cast<std::size_t>(i)];
        if (cell >= 'A' && cell <= 'Z') {
            used.insert(cell - 65);
        } else if (cell >= '0' && cell <= '9') {
            used.insert(cell - 22);
        } else {
            ADD_FAILURE() << "cell " << i % 20 << ", " << i / 20 << " ('" << cell
                          << "') draws no picture";
        }
    }
    for (int tile = 0; tile < art_tiles; ++tile) {
        EXPECT_TRUE(used.contains(tile)) << "tile " << tile << " is not on the map";
    }
}

}  // namespace
