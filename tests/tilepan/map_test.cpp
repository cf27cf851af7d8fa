// The map: unscrambling, one tile into the planes, and the whole map drawn
// into the 640-pixel virtual screen. Small tiles and maps of the tests' own
// are laid over the program's data so that each cell shows which tile it got.
#include <gtest/gtest.h>

#include <algorithm>

#include "tests/tilepan/tilepan_fixture.hpp"

namespace {

using test_support::FreshMachine;
using tilepan_test::TilepanTest;

// The adapter in the program's planar layout: 160-byte rows, all planes clear.
void enter_planar_mode(FreshMachine& fm) {
    fm.machine().set_mode_13h();
    display.frame_buffer = video_pointer::window(0);
    planar_mode_on();
    fm.calls.clear();
}

// Every byte of tile n is n + 1, so a drawn cell names its tile and no tile is
// the colour of an empty cell.
void fill_tiles_with_their_numbers() {
    for (int n = 0; n < 62; ++n) {
        std::fill_n(&tile_sheet[n * 1024], 1024, static_cast<unsigned char>(n + 1));
    }
}

class TileMap : public TilepanTest {};

// The stored bytes are the plain ones raised by 4Dh at even and B2h at odd
// positions, modulo 256; unscrambling gives the plain ones back, wrapping too.
TEST_F(TileMap, UnscrambleUndoesTheStoredScramble) {
    std::array<unsigned char, 300> plain{};
    for (int i = 0; i < 300; ++i) {
        plain[static_cast<std::size_t>(i)] =
            static_cast<unsigned char>(i * 37 + 11);  // all 256 values
    }
    tilepan_test::store_map_scrambled(plain);
    unscramble_map();
    EXPECT_TRUE(std::equal(plain.begin(), plain.end(), scroll_map));

    // Worked bytes: 'A' at an even and at an odd position, and 0 at both,
    // which wraps below zero.
    struct Case {
        int position;
        int stored, plain;
    };
    const Case cases[] = {
        {0, 0x41 + map_scramble_even, 0x41},   {1, (0x41 + map_scramble_odd) & 0xFF, 0x41},
        {298, map_scramble_even, 0x00},        {299, map_scramble_odd, 0x00},
        {10, 0x00, 0x100 - map_scramble_even}, {11, 0x00, 0x100 - map_scramble_odd},
    };
    for (const Case& c : cases) {
        std::copy(stored_map().begin(), stored_map().end(), scroll_map);
        scroll_map[c.position] = static_cast<unsigned char>(c.stored);
        unscramble_map();
        EXPECT_EQ(scroll_map[c.position], c.plain) << "position " << c.position;
    }
}

// The map built into the program unscrambles to 240 cell characters and a
// zero tail: the packer and the program agree on the two amounts.
TEST_F(TileMap, StoredMapUnscramblesToCellCharacters) {
    unscramble_map();
    for (int i = 0; i < 240; ++i) {
        EXPECT_TRUE(scroll_map[i] >= 0x20 && scroll_map[i] < 0x7F) << "cell byte " << i;
    }
    for (int i = 240; i < 300; ++i) {
        EXPECT_EQ(scroll_map[i], 0) << "tail byte " << i;
    }
}

// One tile: plane q gets byte group q of each of the 32 rows, at
// draw_base + y * 160 + x / 4 and each row 160 bytes further on, after one
// map-mask write for that plane. Nothing else in video memory changes.
TEST_F(TileMap, DrawTileWritesEachPlaneGroupInPlace) {
    for (int o = 0; o < 1024; ++o) {
        tile_sheet[5 * 1024 + o] = static_cast<unsigned char>(o % 251 + 1);
    }
    struct Case {
        std::int32_t x, y, page;
        std::int32_t destination;
    };
    const Case cases[] = {
        {64, 40, 1, 32000 + 40 * 160 + 16},  // page 1 starts at scan line 200
        {4, 0, 0, 1},                        // any multiple of 4 pixels, not only 32
        {608, 360, 0, 360 * 160 + 152},      // the last cell column, low on the screen
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.destination);
        FreshMachine fm;
        enter_planar_mode(fm);
        set_draw_page(c.page);
        draw_tile(c.x, c.y, 5);

        EXPECT_EQ(fm.trace_lines(), (std::vector<std::string>{"out16 3c4 0102", "out16 3c4 0202",
                                                              "out16 3c4 0402", "out16 3c4 0802"}));
        EXPECT_EQ(fm.adapter().sequencer().map_mask(), 0x08);  // left enabling plane 3 alone

        const vga::Planes& planes = fm.adapter().planes();
        // Tile pixel (column, row) lies in plane column % 4, byte column / 4 of its row.
        struct Pixel {
            int column, row;
            unsigned plane;
            std::int32_t offset;
        };
        const Pixel pixels[] = {
            {0, 0, 0, 0},
            {1, 0, 1, 0},
            {4, 0, 0, 1},
            {13, 2, 1, 2 * 160 + 3},
            {31, 31, 3, 31 * 160 + 7},
        };
        for (const Pixel& p : pixels) {
            EXPECT_EQ(planes.at(p.plane, static_cast<std::uint32_t>(c.destination + p.offset)),
                      tile_sheet[5 * 1024 + p.row * 32 + (p.column % 4) * 8 + p.column / 4])
                << "pixel " << p.column << "," << p.row;
        }
        int drawn = 0;
        for (unsigned q = 0; q < 4; ++q) {
            for (int j = 0; j < 32; ++j) {
                for (int k = 0; k < 8; ++k) {
                    ASSERT_EQ(planes.at(q, static_cast<std::uint32_t>(c.destination + j * 160 + k)),
                              tile_sheet[5 * 1024 + j * 32 + static_cast<int>(q) * 8 + k])
                        << "plane " << q << " row " << j << " byte " << k;
                }
            }
            drawn += static_cast<int>(std::count_if(planes.plane(q), planes.plane(q) + 65536,
                                                    [](auto b) { return b != 0; }));
        }
        EXPECT_EQ(drawn, 4 * 32 * 8);
    }
}

// Which tile each cell byte names, at the edges of the three ranges; any
// other byte leaves its cell in colour 0.
TEST_F(TileMap, CellBytesNameTilesOnlyInTheirRanges) {
    struct Case {
        unsigned char cell;
        int tile;  // -1: nothing drawn
    };
    const Case
        cases[] =
            {
                {'@', -1}, {'A', 0},  {'Z', 25}, {'[', -1}, {'/', -1},
                {'0', 26}, {'9', 35}, {':', -1}, {'`', -1}, {'a', 36},
                {'d', 39}, {'e', -1}, {' ', -1}, {0, -1},   {0xC1, -1},  // 'A' with the top bit set
            };
    fill_tiles_with_their_numbers();
    std::fill_n(scroll_map, 300, static_cast<unsigned char>(0));
    // Case i in column i, row i % 12: each cell's byte differs from its neighbours.
    const int count = static_cast<int>(std::size(cases));
    for (int i = 0; i < count; ++i) {
        scroll_map[20 * (i % 12) + i] = cases[i].cell;
    }
    FreshMachine fm;
    enter_planar_mode(fm);
    draw_map();
    const vga::Planes& planes = fm.adapter().planes();
    for (int i = 0; i < count; ++i) {
        SCOPED_TRACE(cases[i].cell);
        const int r = i % 12;
        const auto expected = static_cast<std::uint8_t>(cases[i].tile + 1);
        // The cell's top-left and bottom-right bytes, in the first and last plane.
        EXPECT_EQ(planes.at(0, static_cast<std::uint32_t>((32 * r + 8) * 160 + 8 * i)), expected);
        EXPECT_EQ(planes.at(3, static_cast<std::uint32_t>((32 * r + 39) * 160 + 8 * i + 7)),
                  expected);
    }
    // Every other cell held 0: four map-mask writes for each drawn cell only.
    const long drawn = std::count_if(std::begin(cases), std::end(cases),
                                     [](const Case& c) { return c.tile >= 0; });
    const long mask_writes =
        std::count_if(fm.calls.begin(), fm.calls.end(), [](const platform::PortCall& c) {
            return c.kind == platform::PortCall::out16 && c.port == 0x3C4;
        });
    EXPECT_EQ(mask_writes, 4 * drawn);
}

// A full map: scan lines 8 to 391 of all 640 columns are drawn and nothing
// else is touched; the highest plane offset written is 391 * 160 + 159 =
// 62719, inside the window. The map's 60-byte tail draws nothing, and the map
// goes to page 0 even when page 1 was selected and shown before.
TEST_F(TileMap, FullMapFillsScanLines8To391Only) {
    fill_tiles_with_their_numbers();
    for (int i = 0; i < 240; ++i) {
        scroll_map[i] = static_cast<unsigned char>('A' + i % 26);
    }
    std::fill_n(scroll_map + 240, 60, static_cast<unsigned char>('Z'));  // read by no one
    FreshMachine fm;
    enter_planar_mode(fm);
    fill_bytes(display.frame_buffer, 0xEE, 65536);  // all planes still enabled
    set_draw_page(1);
    show_page(1);
    draw_map();

    EXPECT_EQ(display.draw_base, 0);
    EXPECT_EQ(display.view_start, 0u);
    const vga::Planes& planes = fm.adapter().planes();
    for (unsigned q = 0; q < 4; ++q) {
        SCOPED_TRACE(q);
        const std::uint8_t* p = planes.plane(q);
        EXPECT_TRUE(std::all_of(p, p + 8 * 160, [](auto b) { return b == 0xEE; }));
        EXPECT_TRUE(std::none_of(p + 8 * 160, p + 392 * 160, [](auto b) { return b == 0xEE; }));
        EXPECT_TRUE(std::all_of(p + 392 * 160, p + 65536, [](auto b) { return b == 0xEE; }));
    }
    EXPECT_EQ(planes.at(3, 62719), 239 % 26 + 1);  // the last byte of cell (19, 11), tile 'F'
    EXPECT_EQ(planes.dropped_writes(), 0u);
}

}  // namespace
