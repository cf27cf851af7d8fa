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

// Reads of one port in a row with no other port access or video store between
// them: a wait loop on input status 1 (3DAh) is one of these, from the line of its first
// read to the line of the read that saw the bit change.
struct PortReadSpan {
    int first_line = 0;
    int last_line = 0;
    std::uint16_t port = 0;
    std::uint8_t first_value = 0;
    std::uint8_t last_value = 0;
    std::uint32_t count = 0;
    bool operator==(const PortReadSpan&) const = default;
};

// One bit for each plane offset a store reached in the frame (64 Ki bits):
// an inspector marks the rows they fall in, range by range.
inline constexpr std::uint32_t stored_words = 0x10000 / 64;

struct FrameLog {
    std::int64_t frame_start_ps = -1;  // the beam frame's line 0
    std::vector<PortWrite> writes;
    std::vector<std::uint32_t> stores;  // video stores a line, one entry a scan line
    std::vector<PortReadSpan> reads;    // port reads, joined into spans
    bool read_span_open = false;        // the next read of the same port joins the last span
    std::vector<std::uint64_t> stored;  // stored_words words: bit n of word w is offset 64w+n
    // The plane offsets the stores reached, lowest and highest (none when
    // lowest > highest).
    std::uint32_t lowest_store = 0xFFFFFFFF;
    std::uint32_t highest_store = 0;

    void begin(std::int64_t start_ps, int total_lines) {
        frame_start_ps = start_ps;
        writes.clear();
        reads.clear();
        read_span_open = false;
        stored.assign(stored_words, 0);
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
        if (stored.size() != stored_words) {
            stored.assign(stored_words, 0);
        }
        // The bits from offset to offset + count - 1, a word at a time.
        const std::uint32_t end = std::min<std::uint32_t>(offset + count, 0x10000);
        for (std::uint32_t at = std::min<std::uint32_t>(offset, 0x10000); at < end;) {
            const std::uint32_t bit = at % 64;
            const std::uint32_t n = std::min<std::uint32_t>(64 - bit, end - at);
            const std::uint64_t ones = n == 64 ? ~0ull : ((1ull << n) - 1) << bit;
            stored[at / 64] |= ones;
            at += n;
        }
    }
    bool stored_at(std::uint32_t offset) const {
        return offset < 0x10000 && stored.size() == stored_words &&
               (stored[offset / 64] >> (offset % 64) & 1) != 0;
    }
    // A read of `port` during `line` that gave `value`.
    void read(int line, std::uint16_t port, std::uint8_t value) {
        if (read_span_open && !reads.empty() && reads.back().port == port) {
            PortReadSpan& span = reads.back();
            span.last_line = line;
            span.last_value = value;
            ++span.count;
            return;
        }
        reads.push_back({line, line, port, value, value, 1});
        read_span_open = true;
    }
    // Any other port access, or a video store, ends a span of reads.
    void other_access() { read_span_open = false; }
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
