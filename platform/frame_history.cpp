// The look-back's frames, their blocks shared between neighbours.
#include "platform/frame_history.hpp"

#include <algorithm>
#include <cstring>

namespace platform {

FrameHistory::Chunks FrameHistory::chunk(const std::uint8_t* bytes, std::size_t size,
                                         const Chunks* before, std::size_t changed_from,
                                         std::size_t changed_to) {
    const std::size_t n = (size + chunk_bytes - 1) / chunk_bytes;
    Chunks out(n);
    for (std::size_t i = 0; i < n; ++i) {
        const std::size_t from = i * chunk_bytes;
        const std::size_t len = std::min(chunk_bytes, size - from);
        const bool untouched = from + len - 1 < changed_from || from > changed_to;
        if (before && i < before->size() &&
            (untouched || std::memcmp((*before)[i]->bytes.data(), bytes + from, len) == 0)) {
            out[i] = (*before)[i];
            continue;
        }
        std::shared_ptr<Chunk> c = new_chunk();
        std::memcpy(c->bytes.data(), bytes + from, len);
        std::memset(c->bytes.data() + len, 0, chunk_bytes - len);
        out[i] = std::move(c);
    }
    return out;
}

FrameHistory::~FrameHistory() {
    clear();
}

void FrameHistory::clear() {
    staged_.pending = false;
    frames_.clear();  // their blocks back to the pool, then the pool's freed
    for (Chunk* c : *pool_) {
        delete c;
    }
    pool_->clear();
    bytes_ = 0;
}

std::shared_ptr<FrameHistory::Chunk> FrameHistory::new_chunk() {
    Chunk* c = nullptr;
    if (pool_->empty()) {
        c = new Chunk;
    } else {
        c = pool_->back();
        pool_->pop_back();
    }
    // The pool outlives every block: a block dropped after the history
    // (none is handed out) would still find it.
    std::weak_ptr<std::vector<Chunk*>> pool = pool_;
    return std::shared_ptr<Chunk>(c, [pool](Chunk* p) {
        if (const auto live = pool.lock()) {
            live->push_back(p);
        } else {
            delete p;
        }
    });
}

void FrameHistory::unchunk(const Chunks& chunks, std::uint8_t* out, std::size_t size) {
    for (std::size_t i = 0; i < chunks.size(); ++i) {
        const std::size_t from = i * chunk_bytes;
        std::memcpy(out + from, chunks[i]->bytes.data(), std::min(chunk_bytes, size - from));
    }
}

void FrameHistory::push(const vga::Adapter& adapter, const vga::FrameLog& log,
                        const vga::Frame& picture, std::uint64_t displayed_frames,
                        std::uint64_t loop_frames, std::uint32_t changed_from,
                        std::uint32_t changed_to) {
    stage(adapter, log, picture, displayed_frames, loop_frames, changed_from, changed_to);
    keep_staged();
}

void FrameHistory::stage(const vga::Adapter& adapter, const vga::FrameLog& log,
                         const vga::Frame& picture, std::uint64_t displayed_frames,
                         std::uint64_t loop_frames, std::uint32_t changed_from,
                         std::uint32_t changed_to) {
    keep_staged();
    Staged& st = staged_;
    if (frames_.empty()) {
        changed_from = 0;  // nothing to share with: all of it
        changed_to = vga::plane_bytes - 1;
    }
    if (changed_from <= changed_to) {
        // Whole blocks: a block the range reaches is read whole when kept.
        changed_from &= ~static_cast<std::uint32_t>(chunk_bytes - 1);
        changed_to |= static_cast<std::uint32_t>(chunk_bytes - 1);
    }
    st.registers = adapter.registers();
    for (unsigned p = 0; p < 4; ++p) {
        st.planes[p].resize(vga::plane_bytes);
        if (changed_from <= changed_to) {
            std::memcpy(st.planes[p].data() + changed_from,
                        adapter.planes().plane(p) + changed_from, changed_to - changed_from + 1);
        }
    }
    st.picture = picture;  // into the buffers of the last one staged
    st.log = log;
    st.displayed_frames = displayed_frames;
    st.loop_frames = loop_frames;
    st.changed_from = changed_from;
    st.changed_to = changed_to;
    st.pending = true;
}

void FrameHistory::keep_staged() {
    if (!staged_.pending) {
        return;
    }
    Staged& st = staged_;
    st.pending = false;
    const Entry* before = frames_.empty() ? nullptr : &frames_.back();
    const vga::Frame& picture = st.picture;
    Entry e;
    e.registers = st.registers;
    for (unsigned p = 0; p < 4; ++p) {
        e.planes[p] = chunk(st.planes[p].data(), vga::plane_bytes,
                            before ? &before->planes[p] : nullptr, st.changed_from, st.changed_to);
    }
    e.picture.width = picture.width;
    e.picture.height = picture.height;
    e.picture.dac6 = picture.dac6;
    e.picture.palette = picture.palette;
    e.picture.palette_changes = picture.palette_changes;
    e.picture.aspect_x = picture.aspect_x;
    e.picture.aspect_y = picture.aspect_y;
    e.picture.number = picture.number;
    e.picture.time_ps = picture.time_ps;
    e.picture.start_address = picture.start_address;
    e.picture.refresh_hz = picture.refresh_hz;
    e.picture.dot_clock_hz = picture.dot_clock_hz;
    e.picture.frame_dots = picture.frame_dots;
    const bool same_shape = before && before->picture.width == picture.width &&
                            before->picture.height == picture.height;
    e.pixels =
        chunk(picture.pixels.data(), picture.pixels.size(), same_shape ? &before->pixels : nullptr);
    e.log = st.log;
    e.displayed_frames = st.displayed_frames;
    e.loop_frames = st.loop_frames;
    // What this frame adds: its own part and the blocks it does not share
    // with the one before (before shares none of its blocks with later ones).
    bytes_ += entry_bytes(e) + own_chunks(e, before) * chunk_cost;
    frames_.push_back(std::move(e));
    while (frames_.size() > length_) {
        pop_oldest();
    }
    // The budget: only a run of frames that each change nearly everything
    // (text frames, 720x400, among them) reaches it.
    while (frames_.size() > 1 && bytes_ > budget_bytes) {
        pop_oldest();
    }
}

std::size_t FrameHistory::entry_bytes(const Entry& e) {
    return sizeof(Entry) + e.log.writes.capacity() * sizeof(vga::PortWrite) +
           e.log.stores.capacity() * sizeof(std::uint32_t) +
           e.picture.palette_changes.capacity() * sizeof(vga::PaletteChange) +
           (e.pixels.capacity() + 4 * e.planes[0].capacity()) * sizeof(Chunks::value_type);
}

// A block is shared only by neighbours, at the same place: a frame's blocks
// that its neighbour (the next frame, or the one before as it is kept) does
// not share are its own.
std::size_t FrameHistory::own_chunks(const Entry& e, const Entry* next) {
    std::size_t n = 0;
    const auto count = [&](const Chunks& mine, const Chunks* theirs) {
        for (std::size_t i = 0; i < mine.size(); ++i) {
            n += !theirs || i >= theirs->size() || (*theirs)[i] != mine[i];
        }
    };
    for (unsigned p = 0; p < 4; ++p) {
        count(e.planes[p], next ? &next->planes[p] : nullptr);
    }
    count(e.pixels, next ? &next->pixels : nullptr);
    return n;
}

void FrameHistory::pop_oldest() {
    const Entry& e = frames_.front();
    const Entry* next = frames_.size() > 1 ? &frames_[1] : nullptr;
    bytes_ -= entry_bytes(e) + own_chunks(e, next) * chunk_cost;
    frames_.pop_front();
}

void FrameHistory::restore(std::size_t back, vga::Adapter* copy, host::Inspection* out) const {
    const Entry& e = frames_[frames_.size() - 1 - std::min(back, frames_.size() - 1)];
    copy->restore_registers(e.registers);
    vga::Planes& planes = copy->planes_to_restore();
    for (unsigned p = 0; p < 4; ++p) {
        unchunk(e.planes[p], planes.plane_to_restore(p), vga::plane_bytes);
    }
    out->log = e.log;
    out->displayed_frames = e.displayed_frames;
    out->loop_frames = e.loop_frames;
    out->picture = e.picture;
    out->picture.pixels.resize(static_cast<std::size_t>(e.picture.width) * e.picture.height);
    unchunk(e.pixels, out->picture.pixels.data(), out->picture.pixels.size());
}

}  // namespace platform
