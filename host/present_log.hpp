// What became of the frames a host was given: how many reached the screen,
// how many a newer frame replaced before they could, and how evenly spaced
// the ones that reached it were. Fixed size, however long the run.
#pragma once

#include <array>
#include <cstdint>

namespace host {

class PresentLog {
public:
    // A frame reached the screen at time_ns (any clock, as long as it is one).
    void presented(std::int64_t time_ns);
    // The machine was paused: the time until the next present is no
    // interval between presents.
    void resumed() { after_pause_ = true; }
    // A frame was replaced by a newer one before it was shown.
    void dropped(std::uint64_t count = 1) { dropped_ += count; }

    std::uint64_t presented_count() const { return presented_; }
    std::uint64_t dropped_count() const { return dropped_; }
    // Over the intervals between consecutive presents; 0 with fewer than two.
    double mean_interval_ms() const;
    double p99_interval_ms() const;

private:
    // Intervals are kept as a histogram of 10 microsecond bins up to 250 ms;
    // longer ones land in the last bin, which reports the longest seen.
    static constexpr std::int64_t bin_ns = 10'000;
    static constexpr std::size_t bins = 25'000;

    std::uint64_t presented_ = 0;
    std::uint64_t dropped_ = 0;
    std::int64_t last_ns_ = 0;
    bool after_pause_ = false;
    std::uint64_t intervals_ = 0;
    double interval_sum_ns_ = 0;
    std::int64_t longest_ns_ = 0;
    std::array<std::uint32_t, bins> histogram_{};
};

}  // namespace host
