// The writes of one beam frame, line by line: each port write with the scan
// line the beam was on, and how many video stores landed on each line. An
// inspector fills it while it looks; nothing fills it otherwise.
#pragma once

#include <algorithm>
#include <cstdint>
#include <vector>

namespace vga {

struct PortWrite {
    int line = 0;
    std::uint16_t port = 0;
    std::uint8_t value = 0;
    // For a data port (3C5h, 3CFh, 3D5h, 3C0h's data): the index written
    // before it; -1 for the rest.
    int index = -1;
    std::uint32_t count = 1;  // bytes, for a block of DAC data
    bool operator==(const PortWrite&) const = default;
};

struct FrameLog {
    std::int64_t frame_start_ps = -1;  // the beam frame's line 0
    std::vector<PortWrite> writes;
    std::vector<std::uint32_t> stores;  // video stores a line, one entry a scan line
    // The plane offsets the stores reached, lowest and highest (none when
    // lowest > highest).
    std::uint32_t lowest_store = 0xFFFFFFFF;
    std::uint32_t highest_store = 0;

    void begin(std::int64_t start_ps, int total_lines) {
        frame_start_ps = start_ps;
        writes.clear();
        stores.assign(static_cast<std::size_t>(std::max(total_lines, 1)), 0);
        lowest_store = 0xFFFFFFFF;
        highest_store = 0;
    }
    // `count` stores (at least one) from `offset` on, during `line`.
    void store(int line, std::uint32_t offset, std::uint32_t count) {
        if (line >= 0 && static_cast<std::size_t>(line) < stores.size()) {
            stores[static_cast<std::size_t>(line)] += count;
        }
        lowest_store = std::min(lowest_store, offset);
        highest_store = std::max(highest_store, offset + count - 1);
    }
    bool any_store() const { return lowest_store <= highest_store; }
    std::uint64_t store_count() const {
        std::uint64_t n = 0;
        for (std::uint32_t s : stores) {
            n += s;
        }
        return n;
    }
};

}  // namespace vga
