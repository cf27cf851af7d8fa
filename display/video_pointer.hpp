// `frame_buffer` as the programs hold it. On the real machine it was a flat
// pointer to the VGA window at A0000h; a store there went through the
// sequencer's map mask to up to four planes at once. A host pointer can't do
// that, so this is a small value handle: pointer arithmetic works as before,
// and every store goes to the adapter. A store outside the 64 KiB window, or
// through a handle never set, is dropped and counted, never made to host memory.
#pragma once

#include <cstdint>

class video_pointer {
public:
    constexpr video_pointer() = default;  // null: what the record holds at load
    static constexpr video_pointer window(std::int32_t offset = 0) {
        video_pointer p;
        p.offset_ = offset;
        p.valid_ = true;
        return p;
    }

    class byte_ref;
    byte_ref operator*() const;
    byte_ref operator[](std::int32_t i) const;
    friend video_pointer operator+(video_pointer p, std::int32_t n) {
        p.offset_ += n;
        return p;
    }
    explicit operator bool() const { return valid_; }
    std::int32_t offset() const { return offset_; }
    bool operator==(const video_pointer&) const = default;

    // Implemented by the platform: one CPU byte store into the window.
    static void store(video_pointer p, std::uint8_t value);

private:
    std::int32_t offset_ = 0;
    bool valid_ = false;
};

// What *p and p[i] give: a byte of the window that can be stored to.
class video_pointer::byte_ref {
public:
    explicit byte_ref(video_pointer p) : p_(p) {}
    byte_ref& operator=(std::uint8_t value) {
        store(p_, value);
        return *this;
    }

private:
    video_pointer p_;
};

inline video_pointer::byte_ref video_pointer::operator*() const {
    return byte_ref(*this);
}
inline video_pointer::byte_ref video_pointer::operator[](std::int32_t i) const {
    return byte_ref(*this + i);
}
