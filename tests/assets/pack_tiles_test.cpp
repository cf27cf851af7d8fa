// pack_tiles, run as the build runs it, on small sources made here: what it accepts, what it
// draws in its preview, and the one-line error with which it refuses each kind of broken source.

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "png_files.hpp"

namespace {

namespace fs = std::filesystem;

png_byte widen(int dac) {
    return static_cast<png_byte>(dac << 2 | dac >> 4);
}

struct Sources {
    PngPicture tiles;
    std::optional<std::string> tiles_text;  // written instead of the PNG when set
    std::optional<std::string> map;         // no map file when empty
};

// A tile's pixel in the made-up art: colours 1 to 47 in a pattern that differs by tile, column
// and row, so that any misplaced byte shows.
int art_pixel(int tile, int column, int row) {
    return 1 + (tile + column / 4 + row) % 47;
}

std::string map_rows(int count) {
    std::string rows = "AZ09abcd?.AAAAAAAAAA\n";
    for (int r = 1; r < count; ++r) {
        rows += "BBBBBBBBBBBBBBBBBBBB\n";
    }
    return rows;
}

// Sources that pack_tiles must accept. The palette has 64 entries: 48 widened 6-bit colours,
// colour 0 black, then 16 entries that the art does not use and that need not be widened.
Sources valid_sources() {
    Sources s;
    s.tiles.width = 192;
    s.tiles.height = 192;
    for (int k = 0; k < 48; ++k) {
        s.tiles.palette.push_back({widen(k), widen(63 - k), widen(k / 2)});
    }
    s.tiles.palette[0] = {0, 0, 0};
    for (int k = 48; k < 64; ++k) {
        s.tiles.palette.push_back({0x42, 0x42, 0x42});
    }
    for (int y = 0; y < 192; ++y) {
        for (int x = 0; x < 192; ++x) {
            s.tiles.samples.push_back(
                static_cast<std::uint8_t>(art_pixel(y / 32 * 6 + x / 32, x % 32, y % 32)));
        }
    }
    // Map rows start on line 3, after a comment and an empty line.
    s.map = "# a comment line\n\n" + map_rows(12);
    return s;
}

struct Outcome {
    int status = -1;
    std::string error;
};

class PackTiles : public testing::Test {
protected:
    void SetUp() override {
        std::string pattern = testing::TempDir() + "pack_tiles_XXXXXX";
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        dir_ = pattern;
    }
    void TearDown() override { fs::remove_all(dir_); }

    Outcome pack(const Sources& s, const std::string& mode = "") {
        if (s.tiles_text) {
            std::ofstream(dir_ / "tiles.png") << *s.tiles_text;
        } else {
            EXPECT_TRUE(write_png(dir_ / "tiles.png", s.tiles));
        }
        if (s.map) {
            std::ofstream(dir_ / "map.txt") << *s.map;
        }
        const std::string command = "cd '" + dir_.string() + "' && '" PACK_TILES "' " + mode +
                                    " tiles.png map.txt " + output() + " 2> errors.txt";
        const int raw = std::system(command.c_str());
        Outcome outcome;
        outcome.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
        std::stringstream errors;
        errors << std::ifstream(dir_ / "errors.txt").rdbuf();
        outcome.error = errors.str();
        return outcome;
    }

    std::string output() const { return (dir_ / "out").string(); }

    fs::path dir_;
};

TEST_F(PackTiles, AcceptsValidSources) {
    const Outcome outcome = pack(valid_sources());
    EXPECT_EQ(outcome.status, 0);
    EXPECT_EQ(outcome.error, "");
    std::stringstream source;
    source << std::ifstream(output()).rdbuf();
    for (const char* declaration :
         {"unsigned char tile_sheet[64000] = {", "unsigned char tile_palette[768] = {",
          "unsigned char scroll_map[300] = {"}) {
        EXPECT_NE(source.str().find(declaration), std::string::npos) << declaration;
    }
}

// The preview unscrambles the packed map and draws each cell from the packed plane groups, at
// twice the width and 2.4 times the height of the 640x400 virtual screen.
TEST_F(PackTiles, PreviewDrawsThePackedMap) {
    const Sources sources = valid_sources();
    ASSERT_EQ(pack(sources, "--preview").status, 0);
    PngPicture preview;
    ASSERT_TRUE(read_png(output(), preview));
    ASSERT_EQ(preview.colour_type, PNG_COLOR_TYPE_PALETTE);
    ASSERT_EQ(preview.width, 1280);
    ASSERT_EQ(preview.height, 960);
    const auto screen = [&](int x, int y) {
        const int preview_y = (y * 12 + 4) / 5;  // the first preview row showing scan line y
        return static_cast<int>(
            preview.samples[static_cast<std::size_t>(preview_y * 1280 + 2 * x)]);
    };

    // Row 0 of the map is "AZ09abcd?.": tiles 0, 25, 26, 35, then four zero tiles and two cells
    // with no tile. Lines 0 to 7 above the map stay black.
    struct Cell {
        int column, tile;
    };
    for (const Cell cell : {Cell{0, 0}, Cell{1, 25}, Cell{2, 26}, Cell{3, 35}}) {
        for (const int at : {0, 5, 18, 31}) {
            EXPECT_EQ(screen(32 * cell.column + at, 8 + 31 - at), art_pixel(cell.tile, at, 31 - at))
                << "tile " << cell.tile << ", column " << at;
        }
    }
    for (int x = 0; x < 640; x += 7) {
        EXPECT_EQ(screen(x, 3), 0) << x;
        if (x >= 4 * 32 && x < 10 * 32) {
            EXPECT_EQ(screen(x, 8 + x % 32), 0) << x;
        }
    }
    // Colour 0 is black; the art colours come through widened from their 6-bit values.
    ASSERT_GE(preview.palette.size(), 48u);
    EXPECT_EQ(preview.palette[0].red | preview.palette[0].green | preview.palette[0].blue, 0);
    EXPECT_EQ(preview.palette[47].green, sources.tiles.palette[47].green);
}

struct Breakage {
    const char* what;
    std::function<void(Sources&)> apply;
    std::string message;  // what the one line on stderr must say, after the file name
};

TEST_F(PackTiles, RefusesBrokenSourcesWithOneLine) {
    const std::vector<Breakage> breakages = {
        {"map row too short", [](Sources& s) { s.map->replace(s.map->find("BBBB"), 1, ""); },
         "map.txt:4: 19 characters, a map row needs exactly 20"},
        {"map row too long", [](Sources& s) { s.map->replace(s.map->find("BBBB"), 0, "B"); },
         "map.txt:4: 21 characters, a map row needs exactly 20"},
        {"too few map rows", [](Sources& s) { s.map = map_rows(11); },
         "map.txt: 11 map rows, expected 12"},
        {"too many map rows", [](Sources& s) { s.map = "#\n" + map_rows(13); },
         "map.txt:14: more than 12 map rows"},
        {"control character in the map", [](Sources& s) { (*s.map)[18 + 4] = '\t'; },
         "map.txt:3: character 0x09 in column 5; map cells are printable ASCII"},
        {"no map file", [](Sources& s) { s.map.reset(); }, "map.txt: cannot open"},
        {"not a PNG", [](Sources& s) { s.tiles_text = "hello"; }, "tiles.png: not a readable PNG"},
        {"RGB picture",
         [](Sources& s) {
             s.tiles.colour_type = PNG_COLOR_TYPE_RGB;
             s.tiles.palette.clear();
             s.tiles.samples.resize(s.tiles.samples.size() * 3);
         },
         "tiles.png: colour type 2, expected an indexed (palette) PNG"},
        {"4 bits per pixel",
         [](Sources& s) {
             s.tiles.bit_depth = 4;
             s.tiles.palette.resize(16);
             for (auto& sample : s.tiles.samples) {
                 sample &= 15;
             }
         },
         "tiles.png: 4 bits per pixel, expected 8"},
        {"wrong size",
         [](Sources& s) {
             s.tiles.height = 160;
             s.tiles.samples.resize(192 * 160);
         },
         "tiles.png: 192x160 pixels, expected 192x192 (6 by 6 tiles of 32x32)"},
        {"short palette",
         [](Sources& s) {
             s.tiles.palette.resize(40);
             for (auto& sample : s.tiles.samples) {
                 sample %= 40;
             }
         },
         "tiles.png: the palette has 40 colours, expected at least 48"},
        {"colour not a widened 6-bit value", [](Sources& s) { s.tiles.palette[5].green = 0x42; },
         "tiles.png: palette colour 5 is (20, 66, 8), not 6-bit DAC values widened to 8 bits"},
        {"colour 0 not black", [](Sources& s) { s.tiles.palette[0].red = widen(1); },
         "tiles.png: palette colour 0 is (4, 0, 0); it must be black"},
        {"pixel beyond the art colours", [](Sources& s) { s.tiles.samples[70 * 192 + 37] = 48; },
         "tiles.png: pixel (37, 70) in tile 13 uses colour 48; the art may only use colours 0 "
         "to 47"},
    };
    for (const Breakage& breakage : breakages) {
        SCOPED_TRACE(breakage.what);
        Sources sources = valid_sources();
        breakage.apply(sources);
        fs::remove(dir_ / "map.txt");
        fs::remove(output());
        const Outcome outcome = pack(sources);
        EXPECT_EQ(outcome.status, 1);
        EXPECT_FALSE(fs::exists(output()));
        EXPECT_EQ(outcome.error.rfind("pack_tiles: ", 0), 0u) << outcome.error;
        EXPECT_NE(outcome.error.find(breakage.message), std::string::npos) << outcome.error;
        EXPECT_EQ(outcome.error.find('\n'), outcome.error.size() - 1) << outcome.error;
    }
}

}  // namespace
