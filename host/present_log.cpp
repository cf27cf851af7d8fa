// The present log's intervals: the histogram and its percentile.
#include "host/present_log.hpp"

#include <algorithm>

namespace host {

void PresentLog::presented(std::int64_t time_ns) {
    if (presented_++ > 0 && !after_pause_) {
        const std::int64_t interval = std::max<std::int64_t>(time_ns - last_ns_, 0);
        ++intervals_;
        interval_sum_ns_ += static_cast<double>(interval);
        longest_ns_ = std::max(longest_ns_, interval);
        const auto bin = std::min<std::int64_t>(interval / bin_ns, bins - 1);
        ++histogram_[static_cast<std::size_t>(bin)];
    }
    last_ns_ = time_ns;
    after_pause_ = false;
}

double PresentLog::mean_interval_ms() const {
    return intervals_ == 0 ? 0.0 : interval_sum_ns_ / static_cast<double>(intervals_) / 1e6;
}

double PresentLog::p99_interval_ms() const {
    if (intervals_ == 0) {
        return 0.0;
    }
    // The smallest interval that at least 99% of intervals do not exceed.
    const std::uint64_t wanted = (intervals_ * 99 + 99) / 100;
    std::uint64_t seen = 0;
    for (std::size_t i = 0; i < bins; ++i) {
        seen += histogram_[i];
        if (seen >= wanted) {
            if (i == bins - 1) {
                return static_cast<double>(longest_ns_) / 1e6;
            }
            // The bin's upper edge, but never more than the longest seen.
            const auto edge = static_cast<std::int64_t>(i + 1) * bin_ns;
            return static_cast<double>(std::min(edge, longest_ns_)) / 1e6;
        }
    }
    return static_cast<double>(longest_ns_) / 1e6;
}

}  // namespace host
