// warpfield's frame loop, run whole on a fresh headless machine: what every
// displayed frame shows, when each key acts, the travel cycle, the page flip
// and the erasing, no-clear mode, blanking and Escape.
//
// Timing used throughout: a key typed at the retrace that shows loop frame j
// is read by the iteration shown as frame j + 1 (after it has drawn), so its
// effect shows from frame j + 2. An arrow key's scan code is read one
// iteration after its leading 0. With the script "enter +10 KEY", KEY is
// typed as loop frame 6 (travel 24) is shown.
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include "display/display.hpp"
#include "display/os2.hpp"
#include "tests/support/machine_fixture.hpp"
#include "tests/warpfield/star_pictures.hpp"
#include "tests/warpfield/two_page_mode.hpp"
#include "warpfield/warpfield.hpp"

namespace {

using namespace warpfield_test;
using platform::PortCall;

// The whole program on a fresh machine with this key script, to its end.
struct WarpfieldRun {
    explicit WarpfieldRun(const std::string& script) : m(test_support::with_keys(script, true)) {
        display = display_state{};
        testing::internal::CaptureStdout();  // the banner
        start_up();
        testing::internal::GetCapturedStdout();
        frames = loop_frames(m.frames);
    }
    test_support::FreshMachine m;
    std::vector<vga::Frame> frames;  // from the first flip on
};

std::string repeat(const std::string& word, int times) {
    std::string out;
    for (int i = 0; i < times; ++i) {
        out += " " + word;
    }
    return out;
}

std::string show(const std::vector<int>& v) {
    std::ostringstream out;
    for (int t : v) {
        out << t << ' ';
    }
    return out.str();
}

bool is_black(const vga::Frame& f) {
    return std::all_of(f.pixels.begin(), f.pixels.end(), [](std::uint8_t v) { return v == 0; });
}

// ---- clearing mode: every frame is one iteration's stars and nothing else --

TEST(ClearingRun, EveryFrameShowsOneIterationsStarsAndNothingElse) {
    const char* const scripts[] = {
        "enter +150",
        "enter +20 up +20 H H +40 down P P +30 P P P P P +40 up +10",
        "kp-up +10 kp-down kp-down +60 H",
    };
    for (const char* script : scripts) {
        SCOPED_TRACE(script);
        WarpfieldRun run(script);
        const TravelFinder finder;
        ASSERT_GE(run.frames.size(), 50u);
        const std::vector<int> travels = finder.travels(run.frames);
        EXPECT_EQ(std::count(travels.begin(), travels.end(), TravelFinder::none), 0)
            << show(travels);
        EXPECT_EQ(run.m.adapter().planes().dropped_writes(), 0u);
    }
}

TEST(ClearingRun, FlipsOncePerFrameBetweenThePages) {
    WarpfieldRun run("enter +40");
    // The first frame draws page 1, the one start-up left on view; from then
    // on the pages alternate, one flip per displayed frame.
    ASSERT_GE(run.frames.size(), 30u);
    for (std::size_t k = 0; k < run.frames.size(); ++k) {
        EXPECT_EQ(run.frames[k].start_address, k % 2 == 0 ? 19200u : 0u) << "frame " << k;
    }
    // One start-address write for start-up, one per displayed loop frame:
    // the iteration that reads Escape never flips.
    EXPECT_EQ(start_address_writes(run.m.calls).size(), 1 + run.frames.size());
}

// Idle, the spin rate is -2.98e-9 degrees a frame, not 0, and the angle
// drifts: -5.2e-11 radians a frame, summed in floats. Frame 203 is the first
// drawn at an angle past -1.054e-8, whose cosine in double is the number
// just below 1.0; times 256 that truncates to 255, and the field is drawn
// 1/256 smaller from then on.
TEST(ClearingRun, TheIdleDriftShrinksTheFieldByOneStepAtFrame203) {
    WarpfieldRun run("enter +210");
    ASSERT_GE(run.frames.size(), 205u);
    EXPECT_TRUE(picture_of(run.frames[202]) == star_picture(8, {256, 0}));  // 202 x 4 mod 100
    EXPECT_TRUE(picture_of(run.frames[203]) == star_picture(12, {255, 0}));
    EXPECT_TRUE(picture_of(run.frames[204]) == star_picture(16, {255, 0}));
}

// ---- the travel cycle -------------------------------------------------------

TEST(TravelCycle, AtEachSpeed) {
    struct Case {
        const char* what;
        std::string script;
        std::vector<int> first;  // the first frames' travels, exactly
        std::size_t settled;     // from this frame on the keys have all been read
        std::vector<int> cycle;  // from its first value on, this cycle to the end
    };
    const std::vector<int> down_to_minus_one = {0, 3, 5, 6, 6, 5, 4, 3, 2, 1};
    const Case cases[] = {
        {"speed 4 from the first frame", "enter +130", {0, 4, 8}, 0, travel_cycle(4)},
        {"four Downs: speed 0, only the rotation would move",
         "enter P P P P +40",
         {0, 3, 5, 6},
         3,
         {6}},
        {"Down at speed 0 gives -1", "enter P P P P P +260", down_to_minus_one, 10,
         travel_cycle(-1)},
        {"Down at -1 stays -1, never -2", "enter P P P P P P P +260", down_to_minus_one, 10,
         travel_cycle(-1)},
        {"speed 50: 0 and 50 in turn",
         "enter" + repeat("H", 46) + " +30",
         {0, 5, 11, 18},
         46,
         {0, 50}},
        {"speed 100: reset after every frame",
         "enter" + repeat("H", 96) + " +30",
         {0, 5, 11, 18},
         96,
         {0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WarpfieldRun run(c.script);
        const TravelFinder finder;
        const std::vector<int> travels = finder.travels(run.frames);
        ASSERT_GT(travels.size(), c.settled + 2 * c.cycle.size());
        EXPECT_EQ(std::vector<int>(travels.begin(), travels.begin() + c.first.size()), c.first)
            << show(travels);
        const auto start = std::find(travels.begin() + static_cast<long>(c.settled), travels.end(),
                                     c.cycle.front());
        ASSERT_NE(start, travels.end()) << show(travels);
        const std::size_t from = static_cast<std::size_t>(start - travels.begin());
        ASSERT_GE(travels.size() - from, 2 * c.cycle.size() + 1) << show(travels);
        for (std::size_t k = from; k < travels.size(); ++k) {
            ASSERT_EQ(travels[k], c.cycle[(k - from) % c.cycle.size()])
                << "frame " << k << ": " << show(travels);
        }
    }
}

// ---- keys -------------------------------------------------------------------

// Travel and rotation factors that a loop frame shows.
struct Shown {
    int travel;
    std::int32_t cos_fix, sin_fix;
};

// The key is typed as loop frame 6 is shown. Each turned step is 0.3 degrees
// in 3.14/180 radians: sin x 256 = 1.34, 2.68 and 4.02, truncated toward zero.
TEST(Keys, EachActsWhenItsCodeIsRead) {
    struct Case {
        const char* key;
        Shown frames_6_to_10[5];
    };
    const Case cases[] = {
        // Capitals act in the frame that reads them.
        {"M", {{24, 256, 0}, {28, 256, 0}, {32, 255, 1}, {36, 255, 2}, {40, 255, 4}}},
        {"K", {{24, 256, 0}, {28, 256, 0}, {32, 255, -1}, {36, 255, -2}, {40, 255, -4}}},
        {"H", {{24, 256, 0}, {28, 256, 0}, {33, 256, 0}, {38, 256, 0}, {43, 256, 0}}},
        {"P", {{24, 256, 0}, {28, 256, 0}, {31, 256, 0}, {34, 256, 0}, {37, 256, 0}}},
        // Arrows: the leading 0 does nothing, the scan code acts a frame later.
        {"right", {{24, 256, 0}, {28, 256, 0}, {32, 256, 0}, {36, 255, 1}, {40, 255, 2}}},
        {"left", {{24, 256, 0}, {28, 256, 0}, {32, 256, 0}, {36, 255, -1}, {40, 255, -2}}},
        {"up", {{24, 256, 0}, {28, 256, 0}, {32, 256, 0}, {37, 256, 0}, {42, 256, 0}}},
        {"down", {{24, 256, 0}, {28, 256, 0}, {32, 256, 0}, {35, 256, 0}, {38, 256, 0}}},
        {"kp-right", {{24, 256, 0}, {28, 256, 0}, {32, 256, 0}, {36, 255, 1}, {40, 255, 2}}},
        // Small letters and other keys change nothing.
        {"m", {{24, 256, 0}, {28, 256, 0}, {32, 256, 0}, {36, 256, 0}, {40, 256, 0}}},
        {"k", {{24, 256, 0}, {28, 256, 0}, {32, 256, 0}, {36, 256, 0}, {40, 256, 0}}},
        {"h", {{24, 256, 0}, {28, 256, 0}, {32, 256, 0}, {36, 256, 0}, {40, 256, 0}}},
        {"p", {{24, 256, 0}, {28, 256, 0}, {32, 256, 0}, {36, 256, 0}, {40, 256, 0}}},
        {"space", {{24, 256, 0}, {28, 256, 0}, {32, 256, 0}, {36, 256, 0}, {40, 256, 0}}},
        {"enter", {{24, 256, 0}, {28, 256, 0}, {32, 256, 0}, {36, 256, 0}, {40, 256, 0}}},
        {"C", {{24, 256, 0}, {28, 256, 0}, {32, 256, 0}, {36, 256, 0}, {40, 256, 0}}},
        {"B", {{24, 256, 0}, {28, 256, 0}, {32, 256, 0}, {36, 256, 0}, {40, 256, 0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        WarpfieldRun run(std::string("enter +10 ") + c.key + " +8");
        const TravelFinder finder;
        ASSERT_GE(run.frames.size(), 11u);
        for (std::size_t k = 0; k < 6; ++k) {
            EXPECT_EQ(finder.find(picture_of(run.frames[k])), static_cast<int>(4 * k));
        }
        for (std::size_t k = 6; k <= 10; ++k) {
            const Shown& s = c.frames_6_to_10[k - 6];
            EXPECT_TRUE(picture_of(run.frames[k]) == star_picture(s.travel, {s.cos_fix, s.sin_fix}))
                << "frame " << k << " should show travel " << s.travel << " turned by ("
                << s.cos_fix << ", " << s.sin_fix << ")";
        }
    }
}

// The key that ends the wait at the prompt: an arrow leaves its scan code for
// the first poll of the loop, so it acts in the very first frame.
TEST(Keys, AnArrowAtThePromptActsInTheFirstFrame) {
    struct Case {
        const char* key;
        Shown first_frames[3];
    };
    const Case cases[] = {
        {"up", {{0, 256, 0}, {5, 256, 0}, {10, 256, 0}}},  // the flight starts at speed 5
        {"kp-up", {{0, 256, 0}, {5, 256, 0}, {10, 256, 0}}},
        {"down", {{0, 256, 0}, {3, 256, 0}, {6, 256, 0}}},
        {"right", {{0, 256, 0}, {4, 255, 1}, {8, 255, 2}}},
        {"left", {{0, 256, 0}, {4, 255, -1}, {8, 255, -2}}},
        // A character at the prompt is taken by the wait and does nothing more.
        {"H", {{0, 256, 0}, {4, 256, 0}, {8, 256, 0}}},
        {"M", {{0, 256, 0}, {4, 256, 0}, {8, 256, 0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        WarpfieldRun run(std::string(c.key) + " +12");
        ASSERT_GE(run.frames.size(), 3u);
        for (std::size_t k = 0; k < 3; ++k) {
            const Shown& s = c.first_frames[k];
            EXPECT_TRUE(picture_of(run.frames[k]) == star_picture(s.travel, {s.cos_fix, s.sin_fix}))
                << "frame " << k << " should show travel " << s.travel << " turned by ("
                << s.cos_fix << ", " << s.sin_fix << ")";
        }
    }
}

TEST(Keys, DownStopsTheSpin) {
    // Speed 0 first, then two spin steps; then H and P: speed back to 0 and
    // the spin stopped, so every frame from P's on is the same picture.
    WarpfieldRun run("enter P P P P M M +10 H P +40");
    ASSERT_GE(run.frames.size(), 40u);
    const std::size_t p_read = 8;  // H is read by frame 7, P by frame 8
    for (std::size_t k = 5; k < p_read; ++k) {
        EXPECT_FALSE(run.frames[k].same_picture(run.frames[k + 1])) << "still turning at " << k;
    }
    for (std::size_t k = p_read + 1; k < run.frames.size(); ++k) {
        EXPECT_TRUE(run.frames[k].same_picture(run.frames[p_read])) << "frame " << k;
    }
}

// With 3.3 degrees a frame (eleven steps of 0.3) the angle passes one full
// turn every 110 frames (109 x 3.3 = 359.7, 110 x 3.3 = 363) and is set back
// to 0.0: that frame shows the field unturned. Anti-clockwise the same holds
// at minus one turn.
TEST(Keys, TheSpinWrapsAfterAFullTurnEitherWay) {
    for (const char* key : {"M", "K"}) {
        SCOPED_TRACE(key);
        WarpfieldRun run("enter +10" + repeat(key, 11) + " +300");
        const TravelFinder finder({{256, 0}});
        std::vector<std::size_t> unturned_frames;
        for (std::size_t k = 20; k < run.frames.size(); ++k) {
            if (finder.find(picture_of(run.frames[k]))) {
                unturned_frames.push_back(k);
            }
        }
        ASSERT_GE(unturned_frames.size(), 2u);
        for (std::size_t n = 1; n < unturned_frames.size(); ++n) {
            EXPECT_EQ(unturned_frames[n] - unturned_frames[n - 1], 110u);
        }
    }
}

TEST(Keys, BlankingInClearingModeShowsThatFrameEmpty) {
    WarpfieldRun run("enter +10 b +40");
    const TravelFinder finder;
    std::vector<int> shown;  // travels in order, -1 for a black frame
    for (const vga::Frame& f : run.frames) {
        const int t = is_black(f) ? -1 : finder.find(picture_of(f)).value_or(TravelFinder::none);
        ASSERT_NE(t, TravelFinder::none) << "a frame with something besides one frame's stars";
        // Clearing 64000 bytes takes about a frame's time, so the frame
        // before the blank one may be shown twice.
        if (shown.empty() || shown.back() != t) {
            shown.push_back(t);
        }
    }
    // b is read by the frame with travel 28, after its stars were drawn.
    const std::vector<int> expected = {0, 4, 8, 12, 16, 20, 24, -1, 32, 36, 40, 44};
    ASSERT_GE(shown.size(), expected.size());
    EXPECT_EQ(std::vector<int>(shown.begin(), shown.begin() + expected.size()), expected)
        << show(shown);
    EXPECT_EQ(std::count(shown.begin(), shown.end(), -1), 1);
}

TEST(Keys, EscapeLeavesBeforeTheFlip) {
    WarpfieldRun run("enter +10");
    const TravelFinder finder;
    const std::vector<int> travels = finder.travels(run.frames);
    ASSERT_FALSE(travels.empty());
    const int last_shown = travels.back();
    for (std::size_t k = 0; k < travels.size(); ++k) {
        EXPECT_EQ(travels[k], static_cast<int>(4 * k));
    }
    // The last iteration drew its stars into the hidden page and left.
    const int shown_page = run.frames.back().start_address == 0 ? 0 : 1;
    const vga::Adapter& a = run.m.adapter();
    EXPECT_TRUE(page_in_memory(a, 1 - shown_page) == star_picture(last_shown + 4, {256, 0}));
    EXPECT_TRUE(page_in_memory(a, shown_page) == star_picture(last_shown, {256, 0}));
    // Its page was never shown: the CRTC still holds the last flip's page.
    EXPECT_EQ(a.crtc().regs[0x0C] << 8 | a.crtc().regs[0x0D], shown_page * 19200);
    EXPECT_EQ(start_address_writes(run.m.calls).size(), 1 + run.frames.size());
    // And the run ended there: nothing after the last star was plotted.
    ASSERT_GE(run.m.calls.size(), 2u);
    EXPECT_EQ(run.m.calls.back().port, 0x3C5);
}

// ---- no-clear mode ----------------------------------------------------------

TEST(NoClear, NoWaitsNoFlipsNoErasingTrailsOnBothPages) {
    // c is read by frame 7's iteration, which then already skips the flip.
    WarpfieldRun run("enter +10 c +10");
    const std::vector<std::size_t> flips = start_address_writes(run.m.calls);
    ASSERT_EQ(flips.size(), 1u + 7u);  // start-up's, then frames 0 to 6
    // After the last flip: its retrace wait and erase pass, then only stars:
    // no status register, no start address.
    std::size_t last_status_read = 0;
    for (std::size_t i = flips.back(); i < run.m.calls.size(); ++i) {
        if (run.m.calls[i].port == 0x3DA) {
            last_status_read = i;
        }
    }
    std::size_t plotted = 0;
    for (std::size_t i = last_status_read + 1; i < run.m.calls.size(); ++i) {
        const PortCall& c = run.m.calls[i];
        ASSERT_TRUE(c.port == 0x3C4 || c.port == 0x3C5) << platform::format_port_call(c);
        plotted += c.port == 0x3C4;
    }
    // Unpaced: in the ten retraces left the loop plots far more than ten
    // frames' worth of stars (a frame plots at most 500, erases at most 500).
    EXPECT_GT(plotted, 20u * 1000u);
    // The page on view stays, and gathers trails.
    ASSERT_GE(run.frames.size(), 15u);
    for (std::size_t k = 6; k < run.frames.size(); ++k) {
        EXPECT_EQ(run.frames[k].start_address, run.frames[6].start_address) << k;
    }
    EXPECT_GT(lit_pixels(run.frames.back().pixels), 2000);
    // Both pages hold trails, not one frame's stars.
    for (int page : {0, 1}) {
        EXPECT_GT(lit_pixels(page_in_memory(run.m.adapter(), page)), 2000) << "page " << page;
    }
}

TEST(NoClear, BackToClearingOldTrailsStayUntilBlanked) {
    WarpfieldRun run("enter +10 c +10 c +20 b +20");
    const TravelFinder finder;
    const std::vector<int> travels = finder.travels(run.frames);
    const std::size_t n = run.frames.size();
    ASSERT_GE(n, 50u);
    for (std::size_t k = 0; k < 6; ++k) {
        EXPECT_NE(travels[k], TravelFinder::none) << k;
    }
    // The second c is typed as frame 16 is shown and read at once, the loop
    // being unpaced: from frame 17 on the pages flip again, but the trails
    // that no erase list holds any more stay.
    const auto blank = std::find_if(run.frames.begin() + 17, run.frames.end(), is_black);
    ASSERT_NE(blank, run.frames.end());
    const auto b_frame = static_cast<std::size_t>(blank - run.frames.begin());
    ASSERT_GE(b_frame, 30u);
    for (std::size_t k = 17; k + 2 < b_frame; ++k) {
        EXPECT_NE(run.frames[k].start_address, run.frames[k + 1].start_address) << k;
        EXPECT_EQ(travels[k], TravelFinder::none) << k;
        EXPECT_GT(lit_pixels(run.frames[k].pixels), 1000) << k;
    }
    // b blanks both pages: one frame's stars and nothing else, again.
    ASSERT_GE(n, b_frame + 10);
    for (std::size_t k = b_frame + 1; k < n; ++k) {
        EXPECT_NE(travels[k], TravelFinder::none) << k << ": " << show(travels);
    }
}

// ---- a small field of our own ------------------------------------------------

// Every star far beyond the depth window (never drawn) but those given.
struct PlacedStar {
    std::int32_t x, y, z;
};
void place_stars(std::initializer_list<PlacedStar> stars) {
    for (int i = 0; i < star_count; ++i) {
        star_x[i] = 0;
        star_y[i] = 0;
        star_z[i] = 1000;
    }
    int i = 0;
    for (const PlacedStar& s : stars) {
        star_x[i] = s.x;
        star_y[i] = s.y;
        star_z[i] = s.z;
        ++i;
    }
}

// Two stars at depth 5 land on the corners of the page in the first frame
// (5 x -640 / 20 = -160, 5 x 636 / 20 = 159) and are clipped in every later
// one. Page 1 is erased after the second frame; from then on the screen must
// stay black. Pixel (0, 0) is pixel number 0: it has to be erased too.
TEST(EraseList, EveryPlottedStarIsErasedCornersIncluded) {
    test_support::FreshMachine m = test_support::with_keys("+12", true);
    display = display_state{};
    enter_two_page_mode();
    place_stars({{-640, -480, 5}, {636, 476, 5}});
    frame_loop();
    const std::vector<vga::Frame> frames = loop_frames(m.frames);
    ASSERT_GE(frames.size(), 8u);
    EXPECT_EQ(frames[0].at(0, 0), star_colour(5));
    EXPECT_EQ(frames[0].at(319, 239), star_colour(5));
    EXPECT_EQ(lit_pixels(frames[0].pixels), 2);
    for (std::size_t k = 1; k < frames.size(); ++k) {
        EXPECT_TRUE(is_black(frames[k]))
            << "frame " << k << ": (0, 0) is " << int{frames[k].at(0, 0)};
    }
    EXPECT_EQ(lit_pixels(page_in_memory(m.adapter(), 0)), 0);
    EXPECT_EQ(lit_pixels(page_in_memory(m.adapter(), 1)), 0);
}

// ---- any key script runs to its end -----------------------------------------

TEST(AnyScript, RunsHeadlessToTheEnd) {
    std::vector<std::string> scripts = {
        "",
        "esc",
        "enter",
        "c",
        "b",
        "c c c",
        "enter +5 c +5 b +5 c +5 b",
        "enter" + repeat("up", 120) + " +20",
        "enter" + repeat("down", 8) + " +120",
        "enter" + repeat("left", 30) + " +400",
        "kp-left kp-right kp-up kp-down +20",
        "M K H P c b m k h p x space tab backspace enter +20",
        "enter +3 esc +50",
    };
    // And some made up from a fixed seed.
    const char* const words[] = {"up", "down", "left", "right", "M",  "K",  "H",     "P",
                                 "c",  "b",    "x",    "+1",    "+7", "+2", "space", "kp-down"};
    std::uint32_t seed = 12345;
    for (int s = 0; s < 8; ++s) {
        std::string script = "enter";
        for (int w = 0; w < 24; ++w) {
            seed = seed * 1103515245u + 12345u;
            script += std::string(" ") + words[(seed >> 16) % std::size(words)];
        }
        scripts.push_back(script);
    }
    for (const std::string& script : scripts) {
        SCOPED_TRACE(script);
        test_support::FreshMachine m = test_support::with_keys(script);
        display = display_state{};
        testing::internal::CaptureStdout();
        EXPECT_NO_THROW(start_up());
        testing::internal::GetCapturedStdout();
        EXPECT_EQ(m.adapter().planes().dropped_writes(), 0u);  // every pixel was on a page
    }
}

}  // namespace
