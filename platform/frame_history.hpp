// The look-back: the last frames an open inspector saw, each as it stood at
// its display end (its registers, video memory, the writes of the beam
// frame that made it and its picture), so that a paused machine can be
// looked at as it was up to a few seconds before. The program never goes
// back; only the view does.
//
// Memory: each frame keeps its registers (about 3 KiB) and its log, and
// refers to its planes and its picture in blocks of chunk_bytes; a block
// that is the same as the frame before's is shared, so a frame costs the
// blocks its program changed. At most budget_bytes are held, the oldest
// frames given up first (a frame that changes every byte of 256 KiB of
// planes and a 320x240 picture costs 333 KiB: the budget still keeps 300 of
// them).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <vector>

#include "host/inspection.hpp"
#include "vga/adapter.hpp"
#include "vga/frame.hpp"
#include "vga/frame_log.hpp"

namespace platform {

class FrameHistory {
public:
    static constexpr std::size_t default_length = 300;  // 5 s at 60 Hz, 4.3 s at 70 Hz
    static constexpr std::size_t budget_bytes = std::size_t{112} << 20;
    static constexpr std::size_t chunk_bytes = 1024;

    explicit FrameHistory(std::size_t length = default_length) : length_(length) {}
    ~FrameHistory();
    FrameHistory(const FrameHistory&) = delete;
    FrameHistory& operator=(const FrameHistory&) = delete;

    // The frame that has just ended: the adapter, the log of its beam frame,
    // its picture (may be empty) and the counters. Only plane offsets from
    // `changed_from` to `changed_to` can differ from the frame before (the
    // machine's store log says which); the rest is shared unread.
    void push(const vga::Adapter& adapter, const vga::FrameLog& log, const vga::Frame& picture,
              std::uint64_t displayed_frames, std::uint64_t loop_frames,
              std::uint32_t changed_from = 0, std::uint32_t changed_to = vga::plane_bytes - 1);
    // The same in two halves: stage() at the display end copies only what
    // changed (the program's thread is between two of its beam frames, and
    // every microsecond it is held there it makes up for by reading the
    // status register); keep_staged() makes it a frame of the look-back
    // later, when the program waits anyway. A second stage() keeps the one
    // before first.
    void stage(const vga::Adapter& adapter, const vga::FrameLog& log, const vga::Frame& picture,
               std::uint64_t displayed_frames, std::uint64_t loop_frames,
               std::uint32_t changed_from, std::uint32_t changed_to);
    void keep_staged();
    bool staged() const { return staged_.pending; }
    std::size_t size() const { return frames_.size(); }
    // Gives every frame up, and their memory back.
    void clear();
    // The memory held: every block once, and each frame's own part.
    std::size_t bytes() const { return bytes_; }

    // The frame `back` frames before the newest (0: the newest), as an
    // inspection: `copy` is a copy of an adapter (any), put back to it.
    void restore(std::size_t back, vga::Adapter* copy, host::Inspection* out) const;

private:
    struct Chunk {
        std::array<std::uint8_t, chunk_bytes> bytes;
    };
    using Chunks = std::vector<std::shared_ptr<const Chunk>>;
    struct Entry {
        vga::Adapter::Registers registers;
        std::array<Chunks, 4> planes;
        vga::Frame picture;  // without its pixels
        Chunks pixels;
        vga::FrameLog log;
        std::uint64_t displayed_frames = 0;
        std::uint64_t loop_frames = 0;
    };
    // The blocks of `bytes`, sharing those equal to `before`'s.
    Chunks chunk(const std::uint8_t* bytes, std::size_t size, const Chunks* before,
                 std::size_t changed_from = 0, std::size_t changed_to = ~std::size_t{0});
    // A block from the pool: those of the frames given up are used again, so
    // that a full look-back neither allocates nor touches new pages.
    std::shared_ptr<Chunk> new_chunk();
    static void unchunk(const Chunks& chunks, std::uint8_t* out, std::size_t size);
    static std::size_t entry_bytes(const Entry& e);
    static std::size_t own_chunks(const Entry& e, const Entry* next);
    void pop_oldest();
    // A block with its shared pointer's control block (two counts, the
    // pointer and the deleter's pool).
    static constexpr std::size_t chunk_cost = sizeof(Chunk) + 48;

    // The frame staged and not yet kept. Its planes hold the frame's bytes
    // from changed_from to changed_to (the rest is the frame before's); its
    // buffers are used again for each.
    struct Staged {
        bool pending = false;
        vga::Adapter::Registers registers;
        std::array<std::vector<std::uint8_t>, 4> planes;
        vga::Frame picture;
        vga::FrameLog log;
        std::uint64_t displayed_frames = 0;
        std::uint64_t loop_frames = 0;
        std::uint32_t changed_from = 0, changed_to = 0;
    };

    std::size_t length_;
    std::size_t bytes_ = 0;
    Staged staged_;
    // Declared before the frames, so destroyed after them: their blocks
    // come back to it.
    std::shared_ptr<std::vector<Chunk*>> pool_ = std::make_shared<std::vector<Chunk*>>();
    std::deque<Entry> frames_;  // oldest first
};

}  // namespace platform
