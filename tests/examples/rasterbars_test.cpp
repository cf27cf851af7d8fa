// rasterbars on a fresh headless machine: the bars' table, the DAC writes
// timed by input status 1 (one at each horizontal blank, 400 a frame), and a
// golden frame.
#include "examples/rasterbars/rasterbars.hpp"

#include <gtest/gtest.h>

#include <algorithm>

#include "platform/port_call.hpp"
#include "tests/examples/run_program.hpp"
#include "tests/support/golden.hpp"
#include "tests/support/machine_fixture.hpp"

namespace {

using examples_test::run_program;
using platform::PortCall;
using test_support::with_keys;

using Rgb = std::array<int, 3>;
Rgb colour_of(int line) {
    return {line_colours[line][0], line_colours[line][1], line_colours[line][2]};
}

// Bars 31 lines tall, the middle at full strength and 1/16 less a line away;
// the middles at 200 + 168 * sin(phase + bar * spread) / 127 (sine 0, 127, 0,
// -127 at table steps 0, 64, 128, 192); overlapping bars keep the brighter
// component.
TEST(Rasterbars, BarsTable) {
    auto fm = with_keys("x +1");  // the sine table is made at start-up
    ASSERT_EQ(run_program(), 0);
    struct Case {
        int phase, spread;
        int line;
        Rgb colour;
    };
    const Case cases[] = {
        {0, 0, 200, {63, 63, 63}},  // all four bars on one line: red, yellow, green, blue
        {0, 0, 201, {59, 59, 59}},  // 63 * 15 / 16
        {0, 0, 215, {3, 3, 3}},     // the last line of the bars
        {0, 0, 216, {0, 0, 0}},
        {0, 64, 200, {63, 63, 0}},  // red and green (bars 0 and 2)
        {0, 64, 368, {63, 63, 0}},  // yellow, at the bottom of the swing
        {0, 64, 32, {0, 0, 63}},    // blue, at the top
        {0, 64, 16, {0, 0, 0}},
        {64, 64, 368, {63, 0, 0}},   // a quarter turn on: red at the bottom
        {192, 0, 32, {63, 63, 63}},  // everything at the top
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << "phase " << c.phase << " spread " << c.spread << " line " << c.line);
        motion.phase = c.phase;
        motion.spread = c.spread;
        make_bars();
        EXPECT_EQ(colour_of(c.line), c.colour);
    }
}

// Each frame: the wait for the vertical retrace (3DAh bit 3 set), line 0's
// colour, then for each line a read with bit 0 clear (the line drawn) and the
// DAC index 0 given, and a read with bit 0 set (its horizontal blank) before
// the next line's three bytes go to 3C9h; after line 399, black (FreeVGA,
// Input Status #1: bit 0 "Display Disabled"). 401 colours a frame.
TEST(Rasterbars, ColourZeroIsWrittenInEveryHorizontalBlank) {
    auto fm = with_keys("x +10");
    ASSERT_EQ(run_program(), 0);
    const std::vector<PortCall>& calls = fm.calls;
    auto is_out = [&](std::size_t i, std::uint16_t port) {
        return calls[i].kind == PortCall::out8 && calls[i].port == port;
    };
    // Per colour written: the 3DAh reads since the previous one, and the
    // last index given to 3C8h.
    struct Write {
        std::vector<std::uint32_t> reads;
        std::uint32_t index;
        Rgb colour;
    };
    std::vector<Write> writes;
    std::vector<std::uint32_t> reads;
    std::uint32_t index = 0xFFFF;
    bool in_loop = false;  // from the first colour on
    for (std::size_t i = 0; i < calls.size(); ++i) {
        if (calls[i].kind == PortCall::in8 && calls[i].port == 0x3DA) {
            reads.push_back(calls[i].value);
        } else if (is_out(i, 0x3C8)) {
            index = calls[i].value;
        } else if (i + 2 < calls.size() && is_out(i, 0x3C9) && is_out(i + 1, 0x3C9) &&
                   is_out(i + 2, 0x3C9)) {
            if (in_loop) {
                writes.push_back(Write{
                    reads, index,
                    Rgb{static_cast<int>(calls[i].value), static_cast<int>(calls[i + 1].value),
                        static_cast<int>(calls[i + 2].value)}});
            }
            in_loop = true;
            reads.clear();
            i += 2;
        }
    }
    ASSERT_GE(writes.size(), 5 * 401u);  // several frames of the loop
    int frame_starts = 0;
    std::size_t since_start = 0;
    for (std::size_t w = 0; w < writes.size(); ++w) {
        const auto& r = writes[w].reads;
        ASSERT_FALSE(r.empty()) << "write " << w;
        EXPECT_EQ(writes[w].index, 0u) << "write " << w;
        if (r.back() & 8) {
            // A frame's first colour, in the vertical retrace, after 400
            // lines and the black since the previous frame's.
            if (frame_starts++ > 0) {
                EXPECT_EQ(since_start, 401u) << "write " << w;
            }
            since_start = 1;
            continue;
        }
        ++since_start;
        EXPECT_EQ(r.back() & 1, 1u) << "write " << w << ": not in a blank";
        EXPECT_TRUE(std::any_of(r.begin(), r.end(), [](auto v) { return (v & 1) == 0; }))
            << "write " << w << ": no line drawn since the previous write";
    }
    EXPECT_GE(frame_starts, 5);

    // The last frame's colours are its table's, line by line, then black.
    ASSERT_GE(writes.size(), 401u);
    const std::size_t first = writes.size() - 401;
    ASSERT_TRUE(writes[first].reads.back() & 8);
    for (int line = 0; line < scan_lines; ++line) {
        EXPECT_EQ(writes[first + static_cast<std::size_t>(line)].colour, colour_of(line))
            << "line " << line;
    }
    EXPECT_EQ(writes.back().colour, (Rgb{0, 0, 0}));
}

// The pillars over colour 0 with the bars behind them, line by line.
TEST(RasterbarsGolden, BarsBehindThePillars) {
    auto fm = with_keys("x +20", true);
    ASSERT_EQ(run_program(), 0);
    ASSERT_FALSE(fm.displayed.empty());
    EXPECT_GOLDEN("rasterbars-bars", fm.displayed.back());
}

}  // namespace
