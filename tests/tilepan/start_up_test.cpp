// The whole program on a fresh headless machine: banner, key wait, mode
// switch, palette, planar set-up, the map built up on screen, and the loop.
#include <gtest/gtest.h>

#include <algorithm>

#include "tests/support/golden.hpp"
#include "tests/tilepan/tilepan_fixture.hpp"
#include "vga/adapter.hpp"

namespace {

using test_support::FreshMachine;
using test_support::with_keys;
using tilepan_test::run_program;
using tilepan_test::start_address_writes;
using tilepan_test::TilepanTest;
using Addresses = std::vector<std::uint32_t>;

constexpr char banner[] =
    "Bulletin board: our issue tracker (no phone line, it's on the net)\n"
    "Written by the warpfield and tilepan developers, 2026\n"
    "Built with GCC, CMake and Ninja on Debian, on a software VGA of our own\n"
    "Cursors control movement, Space to stop movement, Escape to Exit\n"
    "\n"
    "Any Key To Start Demo\n";

// The start addresses the loop wrote: start-up shows page 1 (32000) and
// draw_map page 0 (0) before it.
Addresses loop_addresses(const FreshMachine& fm) {
    Addresses all = start_address_writes(fm.calls);
    if (all.size() < 2 || all[0] != 32000 || all[1] != 0) {
        ADD_FAILURE() << "start-up did not show page 1 and then page 0";
        return {};
    }
    return Addresses(all.begin() + 2, all.end());
}

// The picture at start address 0 as video memory holds it now: pixel x of
// scan line y is in plane x % 4 at y * 160 + x / 4.
std::vector<std::uint8_t> picture_at_the_top(const vga::Adapter& a) {
    std::vector<std::uint8_t> out(320 * 200);
    for (int y = 0; y < 200; ++y) {
        for (int x = 0; x < 320; ++x) {
            out[static_cast<std::size_t>(y * 320 + x)] = a.planes().at(
                static_cast<unsigned>(x % 4), static_cast<std::uint32_t>(y * 160 + x / 4));
        }
    }
    return out;
}

bool rows_all_colour_0(const vga::Frame& f, int first, int last) {
    for (int y = first; y <= last; ++y) {
        for (int x = 0; x < f.width; ++x) {
            if (f.at(x, y) != 0) {
                return false;
            }
        }
    }
    return true;
}

class StartUp : public TilepanTest {};

TEST_F(StartUp, BannerThenModePaletteAndPlanarSetUpInOrder) {
    auto fm = with_keys("x");
    std::string console;
    const int status = run_program(&console);
    EXPECT_EQ(console, banner);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(fm.machine().last_mode_record_length, 12);  // the record up to vres

    const std::vector<std::string> trace = fm.trace_lines();
    const std::vector<std::string> expected = {
        "out8 3c8 00",     // colours from 0 ...
        "dac 3c9 765",     // ... to 254, no retrace wait before
        "out16 3c4 0604",  // planar_mode_on, 160-byte rows
        "out16 3d4 e317", "out16 3d4 0014", "out16 3c4 0f02", "out16 3d4 5013", "out8 3d4 0c",
        "out8 3d5 7d", "out8 3d4 0d", "out8 3d5 00",                 // show_page(1): 32000
        "out8 3d4 0c", "out8 3d5 00", "out8 3d4 0d", "out8 3d5 00",  // draw_map's
                                                                     // show_page(0)
        "out16 3c4 0102",                                            // the first tile, plane 0
    };
    ASSERT_GE(trace.size(), expected.size());
    EXPECT_EQ(
        std::vector<std::string>(trace.begin(), trace.begin() + static_cast<long>(expected.size())),
        expected);
    // The map was drawn on page 0, shown all along: no start address written
    // between draw_map's show_page(0) and the loop.
    EXPECT_EQ(loop_addresses(fm), (Addresses{1}));  // the Escape step
    EXPECT_EQ(display.draw_base, 0);
    EXPECT_EQ(fm.adapter().planes().dropped_writes(), 0u);
}

// An arrow that ends the key wait leaves its scan code for the loop's first poll.
TEST_F(StartUp, ExtendedKeyAtThePromptActsInTheFirstFrame) {
    struct Case {
        const char* key;
        Addresses expected;  // then Escape: one more step
    };
    const Case cases[] = {
        {"right", {2, 4}},      // start speed 2
        {"left", {0, 0}},       // at rest
        {"down", {641, 1282}},  // scrolls down at once
        {"up", {1, 2}},         // clamped away on the first frame
        {"kp-right", {2, 4}},   // keypad arrows too
        {"M", {1}},             // a character is used up by the wait: the
        {"x", {1}},             // first poll already reads Escape
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        std::copy(stored_map().begin(), stored_map().end(), scroll_map);
        std::copy(stored_palette().begin(), stored_palette().end(), tile_palette);
        display = display_state{};
        auto fm = with_keys(c.key);
        EXPECT_EQ(run_program(), 0);
        EXPECT_EQ(loop_addresses(fm), c.expected);
    }
}

// Colour 0 is forced black whatever the stored entry says; colours 1-254 come
// from bytes 4 onwards; colour 255 keeps what the mode set gave it.
TEST_F(StartUp, PaletteLoadsColours0To254WithColour0Black) {
    tile_palette[1] = 63;
    tile_palette[2] = 0;
    tile_palette[3] = 63;
    tile_palette[766] = 63;  // half an entry that must never reach the DAC
    tile_palette[767] = 63;
    auto fm = with_keys("x");
    run_program();

    vga::Adapter after_mode_set;
    after_mode_set.set_mode_13h();
    const auto& dac = fm.adapter().dac().colours;
    EXPECT_EQ(dac[0], (vga::Rgb{0, 0, 0}));
    EXPECT_EQ(tile_palette[1] | tile_palette[2] | tile_palette[3], 0);
    for (int k = 1; k < 255; ++k) {
        const auto* rgb = &stored_palette()[static_cast<std::size_t>(1 + 3 * k)];
        ASSERT_EQ(dac[static_cast<std::size_t>(k)], (vga::Rgb{rgb[0], rgb[1], rgb[2]}))
            << "colour " << k;
    }
    EXPECT_EQ(dac[255], after_mode_set.dac().colours[255]);
    const auto dac_calls = std::count_if(
        fm.calls.begin(), fm.calls.end(),
        [](const platform::PortCall& c) { return c.kind == platform::PortCall::dac; });
    EXPECT_EQ(dac_calls, 1);
}

// The art has colours in the DAC; with the palette's ports refused the map is
// still drawn, in the colours of the mode set, and the view still moves.
TEST_F(StartUp, RefusedPalettePortsLeaveTheModeSetColours) {
    auto fm = with_keys("x +3");
    fm.machine().grant_ports_result = 1;
    EXPECT_EQ(run_program(), 0);
    vga::Adapter after_mode_set;
    after_mode_set.set_mode_13h();
    EXPECT_EQ(fm.adapter().dac().colours, after_mode_set.dac().colours);
    const std::uint8_t* plane0 = fm.adapter().planes().plane(0);
    EXPECT_TRUE(std::any_of(plane0 + 8 * 160, plane0 + 392 * 160, [](auto b) { return b != 0; }));
    const Addresses loop = loop_addresses(fm);
    ASSERT_FALSE(loop.empty());
    EXPECT_EQ(loop.front(), 1u);
}

// A map with no cell in the three ranges leaves every plane black; the view
// still drifts.
TEST_F(StartUp, MapOfEmptyCellsIsAllBlackAndStillMoves) {
    std::array<unsigned char, 300> plain{};
    plain.fill('.');
    tilepan_test::store_map_scrambled(plain);
    auto fm = with_keys("x +12", true);
    EXPECT_EQ(run_program(), 0);
    for (unsigned q = 0; q < 4; ++q) {
        const std::uint8_t* p = fm.adapter().planes().plane(q);
        EXPECT_TRUE(std::all_of(p, p + 65536, [](auto b) { return b == 0; })) << "plane " << q;
    }
    const Addresses loop = loop_addresses(fm);
    ASSERT_GE(loop.size(), 2u);
    for (std::size_t i = 0; i < loop.size(); ++i) {
        EXPECT_EQ(loop[i], i + 1);
    }
    ASSERT_FALSE(fm.frames.empty());
    EXPECT_TRUE(rows_all_colour_0(fm.frames.back(), 0, 199));
}

// The map builds up on the page being shown, column by column: every frame
// during draw_map shows the cells in column order up to some cell complete,
// at most that one cell part drawn, and the rest still black.
TEST_F(StartUp, MapBuildsUpOnScreenColumnByColumn) {
    auto fm = with_keys("x space", true);
    EXPECT_EQ(run_program(), 0);
    const std::vector<std::uint8_t> finished = picture_at_the_top(fm.adapter());

    // The cells the 320x200 view at start address 0 shows whole: columns 0-9,
    // rows 0-5 (scan lines 8-199).
    enum State { complete, black, part_drawn };
    auto cell_state = [&](const vga::Frame& f, int c, int r) {
        bool all_final = true;
        bool all_black = true;
        for (int y = 32 * r + 8; y < 32 * r + 40; ++y) {
            for (int x = 32 * c; x < 32 * c + 32; ++x) {
                const std::uint8_t v = f.at(x, y);
                all_final = all_final && v == finished[static_cast<std::size_t>(y * 320 + x)];
                all_black = all_black && v == 0;
            }
        }
        return all_final ? complete : all_black ? black : part_drawn;
    };

    int frames_part_built = 0;
    int last_complete = -1;
    for (const vga::Frame& f : fm.frames) {
        ASSERT_EQ(f.start_address, 0u);  // "space": the loop's view stays at 0 too
        int complete_cells = 0;
        bool past_the_front = false;
        int part_drawn_cells = 0;
        for (int c = 0; c < 10; ++c) {
            for (int r = 0; r < 6; ++r) {
                const State s = cell_state(f, c, r);
                if (s == complete && !past_the_front) {
                    ++complete_cells;
                    continue;
                }
                past_the_front = true;
                EXPECT_NE(s, complete) << "cell " << c << "," << r << " of frame " << f.number
                                       << " drawn ahead of an earlier one";
                part_drawn_cells += s == part_drawn;
            }
        }
        EXPECT_LE(part_drawn_cells, 1) << "frame " << f.number;
        EXPECT_GE(complete_cells, last_complete) << "frame " << f.number;
        last_complete = complete_cells;
        frames_part_built += complete_cells > 0 && complete_cells < 60;
    }
    EXPECT_GE(frames_part_built, 2);  // the build-up is seen, not just the end
    EXPECT_EQ(last_complete, 60);
}

// Scan lines 0-7 and 392-399 frame the map in black, at the top and at the
// bottom of the virtual screen.
TEST_F(StartUp, BlackBandsAboveAndBelowTheMap) {
    auto fm = with_keys("x space down +90", true);
    EXPECT_EQ(run_program(), 0);
    const auto top = std::find_if(fm.frames.rbegin(), fm.frames.rend(),
                                  [](const vga::Frame& f) { return f.start_address == 0; });
    ASSERT_NE(top, fm.frames.rend());
    const vga::Frame& bottom = fm.frames.back();
    ASSERT_EQ(bottom.start_address, 32000u);
    EXPECT_EQ(top->palette[0], (vga::Rgb{0, 0, 0}));
    EXPECT_EQ(bottom.palette[0], (vga::Rgb{0, 0, 0}));
    EXPECT_TRUE(rows_all_colour_0(*top, 0, 7));
    EXPECT_FALSE(rows_all_colour_0(*top, 8, 8));  // the map starts on scan line 8
    EXPECT_TRUE(rows_all_colour_0(bottom, 192, 199));
    EXPECT_FALSE(rows_all_colour_0(bottom, 191, 191));  // and ends on 391
}

// The finished map where the loop starts, and the view on the right edge.
TEST_F(StartUp, GoldenFrames) {
    {
        auto fm = with_keys("x space", true);
        EXPECT_EQ(run_program(), 0);
        ASSERT_FALSE(fm.frames.empty());
        EXPECT_GOLDEN("tilepan-start", fm.frames.back());
    }
    std::copy(stored_map().begin(), stored_map().end(), scroll_map);
    std::copy(stored_palette().begin(), stored_palette().end(), tile_palette);
    display = display_state{};
    {
        auto fm = with_keys("x +100", true);
        EXPECT_EQ(run_program(), 0);
        const auto edge = std::find_if(fm.frames.begin(), fm.frames.end(),
                                       [](const vga::Frame& f) { return f.start_address == 80; });
        ASSERT_NE(edge, fm.frames.end());
        EXPECT_GOLDEN("tilepan-right-edge", *edge);
    }
}

}  // namespace

namespace {

// The banner as the adapter scans it out of the text screen, four retraces
// after it was printed (the cursor on, after the prompt's line end).
TEST_F(StartUp, BannerOnTheTextScreen) {
    auto fm = with_keys("+4 x", true);
    EXPECT_EQ(run_program(), 0);
    ASSERT_GE(fm.frames.size(), 4u);
    EXPECT_EQ(fm.frames[3].width, 720);
    EXPECT_GOLDEN("tilepan-banner", fm.frames[3]);
}

}  // namespace
