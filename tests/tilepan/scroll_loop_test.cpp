// The scroll loop on its own: keys from a script, one step a frame, the
// bounce at the sides and the stop at the top and bottom. The loop runs on a
// fresh machine from power-on; the start addresses come from the port trace.
#include <gtest/gtest.h>

#include "tests/tilepan/tilepan_fixture.hpp"

namespace {

using tilepan_test::start_address_writes;
using tilepan_test::TilepanTest;
using Addresses = std::vector<std::uint32_t>;

struct LoopRun {
    Addresses addresses;         // start address written in each iteration
    std::uint64_t retraces = 0;  // vertical retraces while the loop ran
    std::uint32_t latched = 0;   // start address the CRTC took at the last one
};

LoopRun run_scroll_loop(const std::string& script) {
    auto fm = test_support::with_keys(script);
    scroll_loop();
    return {start_address_writes(fm.calls), fm.adapter().retrace_count(),
            fm.adapter().latched_start()};
}

// from, from +- 1, ..., to.
Addresses ramp(int from, int to) {
    Addresses out;
    for (int v = from;; v += from <= to ? 1 : -1) {
        out.push_back(static_cast<std::uint32_t>(v));
        if (v == to) {
            break;
        }
    }
    return out;
}

Addresses join(std::initializer_list<Addresses> parts) {
    Addresses out;
    for (const Addresses& p : parts) {
        out.insert(out.end(), p.begin(), p.end());
    }
    return out;
}

class ScrollLoop : public TilepanTest {};

// From the initial state; an arrow takes two polls, its leading 0 and then its
// scan code. "+N" lets N retraces pass before the next keys are typed, so the
// keys land on the frames of the example.
TEST_F(ScrollLoop, WorkedExample) {
    const LoopRun run = run_scroll_loop("+2 right +2 down +3 space up +5 esc");
    EXPECT_EQ(run.addresses, (Addresses{1, 2, 3, 5, 7, 649, 1291, 1291, 1291, 651, 11, 11, 11}));
    // One step a frame, each in place before the retrace that shows it.
    EXPECT_EQ(run.retraces, run.addresses.size());
    EXPECT_EQ(run.latched, 11u);
    EXPECT_EQ(display.view_start, 11u);
}

TEST_F(ScrollLoop, KeysEdgesAndBounces) {
    struct Case {
        const char* name;
        const char* script;      // the loop reads Escape once the script is done
        std::size_t from_frame;  // first frame compared, counted from 1
        Addresses expected;      // from that frame to the last one
    };
    const Case cases[] = {
        // No key: 4 pixels a frame to the right, two frames on the edge, back at
        // speed 1, two frames on the left edge, and off again.
        {"drift crosses and bounces", "+165", 1,
         join({ramp(1, 80), {80}, ramp(79, 0), {0}, ramp(1, 4)})},
        // Speed 3 (a third Right keeps it at 3): 75, 78, then 81 is clamped to 80
        // and the view leaves at speed 1.
        {"right edge at speed 3", "+1 right right right +30", 1, {1,  2,  4,  6,  9,  12, 15, 18,
                                                                  21, 24, 27, 30, 33, 36, 39, 42,
                                                                  45, 48, 51, 54, 57, 60, 63, 66,
                                                                  69, 72, 75, 78, 80, 79, 78, 77}},
        // Four capital K from speed 1 reach -3 and a fifth keeps it there; the
        // step to -1 is clamped to 0 and the view leaves at speed 1.
        {"left at speed -3 and off the left edge",
         "+20 K K K K K +10",
         20,
         {20, 20, 19, 17, 14, 11, 8, 5, 2, 0, 1, 2}},
        // Left twice lands exactly on 0 (kept at -1), Space rests there, and one
        // more Left bounces off the edge: -1 is clamped to 0 and it leaves at 1.
        {"left at rest on the left edge",
         "left left space left +8",
         1,
         {1, 1, 1, 0, 0, 0, 0, 1, 2}},
        // Down from rest: 4 lines a frame, 32000 reached exactly (still moving),
        // then the step past it stops there. Up afterwards moves at once, so the
        // stop really set the speed to 0.
        {"bottom edge",
         "space down +55 up +3",
         50,
         {30720, 31360, 32000, 32000, 32000, 32000, 32000, 31360, 30720, 30080}},
        // Three downs: 1920 a frame, and the step that would pass 32000 lands on it.
        {"bottom edge passed at speed 3",
         "space down down down +22",
         19,
         {28800, 30720, 32000, 32000, 32000}},
        // Up at the top is clamped away and leaves the speed 0: Down then moves.
        {"up at the top", "space up +2 down +3", 1, {0, 0, 0, 0, 640, 1280}},
        // Up from below lands exactly on 0 (still moving), the next step stops
        // there, and a Down afterwards moves at once.
        {"top edge from below",
         "space P +3 H H +4 P +2",
         1,
         {0, 640, 1280, 1280, 640, 0, 0, 640, 1280, 1920}},
        // The vertical speed has no limit.
        {"no vertical limit", "space P P P P P", 1, {0, 640, 1920, 3840, 6400, 9600, 12800}},
        // Keys typed faster than frames come one a frame, in order; Right stops at 3.
        {"keys queue one a frame", "M M M M", 1, {2, 5, 8, 11, 14}},
        {"space freezes a moving view at once", "+3 space +2", 1, {1, 2, 3, 3, 3, 3}},
        {"space at rest changes nothing", "space space", 1, {0, 0, 0}},
        // Escape still moves the view once; keys after it are never read.
        {"escape applies one last step", "M M esc M M", 1, {2, 5, 8}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const LoopRun run = run_scroll_loop(c.script);
        ASSERT_GE(run.addresses.size(), c.from_frame - 1 + c.expected.size());
        const Addresses tail(run.addresses.begin() + static_cast<long>(c.from_frame - 1),
                             run.addresses.end());
        EXPECT_EQ(tail, c.expected);
        EXPECT_EQ(run.retraces, run.addresses.size());
        EXPECT_EQ(run.latched, run.addresses.back());
    }
}

// Each key from rest: the arrows act one frame after their leading 0, the
// capitals that share their scan codes act at once, and other keys do nothing.
TEST_F(ScrollLoop, KeyTable) {
    struct Case {
        const char* key;
        Addresses expected;  // Space, the key, then what follows until Escape
    };
    const Case cases[] = {
        {"right", {0, 0, 1, 2}},
        {"M", {0, 1, 2}},
        {"left", {0, 0, 0, 1}},
        {"K", {0, 0, 1}},  // -1 at the edge bounces to +1
        {"down", {0, 0, 640, 1280}},
        {"P", {0, 640, 1280}},
        {"up", {0, 0, 0, 0}},
        {"H", {0, 0, 0}},  // clamped at the top
        {"kp-right", {0, 0, 1, 2}},
        {"kp-down", {0, 0, 640, 1280}},
        {"m", {0, 0, 0}},
        {"k", {0, 0, 0}},
        {"p", {0, 0, 0}},
        {"h", {0, 0, 0}},
        {"enter", {0, 0, 0}},
        {"5", {0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        EXPECT_EQ(run_scroll_loop(std::string("space ") + c.key).addresses, c.expected);
    }
}

// However hard it is pushed, the view start stays within 0..32080: pan_x
// 0..80 plus pan_y 0..32000.
TEST_F(ScrollLoop, ViewStartStaysInsideTheVirtualScreen) {
    const LoopRun run = run_scroll_loop("M M M P P P P P P P P +120 H H H H H H H H H H H H +60");
    ASSERT_FALSE(run.addresses.empty());
    std::uint32_t highest = 0;
    for (std::uint32_t a : run.addresses) {
        highest = std::max(highest, a);
        EXPECT_LE(a % 160, 80u) << a;
        EXPECT_EQ((a - a % 160) % 640, 0u) << a;
    }
    EXPECT_EQ(highest, 32080u);  // the bottom-right corner is reached, not passed
    EXPECT_EQ(run.addresses.back() - run.addresses.back() % 160, 0u);  // back at the top
}

}  // namespace
