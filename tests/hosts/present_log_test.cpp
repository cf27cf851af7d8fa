// Tests of the present log: counts, intervals, pauses.
#include "host/present_log.hpp"

#include <gtest/gtest.h>

namespace host {
namespace {

TEST(PresentLog, MeanAndNinetyNinthPercentileOfTheIntervals) {
    PresentLog log;
    std::int64_t t = 0;
    log.presented(t);
    // 99 intervals of 16.75 ms and one of 40 ms.
    for (int i = 0; i < 99; ++i) {
        t += 16'750'000;
        log.presented(t);
    }
    t += 40'000'000;
    log.presented(t);
    log.dropped(3);
    EXPECT_EQ(log.presented_count(), 101u);
    EXPECT_EQ(log.dropped_count(), 3u);
    EXPECT_NEAR(log.mean_interval_ms(), (99 * 16.75 + 40) / 100, 1e-9);
    EXPECT_NEAR(log.p99_interval_ms(), 16.75, 0.011);  // 10 µs bins; 99 of 100 are no longer

    t += 40'000'000;  // a second long one: now more than 1% are 40 ms
    log.presented(t);
    EXPECT_NEAR(log.p99_interval_ms(), 40.0, 0.011);
}

TEST(PresentLog, EdgeCases) {
    PresentLog none;
    EXPECT_EQ(none.mean_interval_ms(), 0.0);
    EXPECT_EQ(none.p99_interval_ms(), 0.0);
    PresentLog one;
    one.presented(5);
    EXPECT_EQ(one.p99_interval_ms(), 0.0);
    // Beyond the histogram (a window that hung): the longest is reported exactly.
    PresentLog hang;
    hang.presented(0);
    hang.presented(3'000'000'000);
    EXPECT_NEAR(hang.p99_interval_ms(), 3000.0, 1e-9);
    EXPECT_NEAR(hang.mean_interval_ms(), 3000.0, 1e-9);
}

// A paused machine presents nothing for as long as it is paused: that time is
// no interval between presents, or --stats would report the pause.
TEST(PresentLog, TheTimePausedIsNoInterval) {
    PresentLog log;
    log.presented(0);
    log.presented(16'000'000);
    log.resumed();
    log.presented(5'016'000'000);  // five seconds paused
    log.presented(5'032'000'000);
    EXPECT_EQ(log.presented_count(), 4u);
    EXPECT_NEAR(log.mean_interval_ms(), 16.0, 1e-9);
    EXPECT_NEAR(log.p99_interval_ms(), 16.0, 0.011);
}

}  // namespace
}  // namespace host
