// `frame_buffer` as the programs hold it. On the real machine it was a flat
// pointer to the VGA window at A0000h; a store there went through the
// sequencer's map mask to up to four planes at once. A host pointer can't do
// that, so this is a small value handle: pointer arithmetic works as before,
// and every load and store goes to the adapter, which loads its latches on a
// read and routes a write through its write mode. A store outside the 64 KiB
// window, or through a handle never set, is dropped and counted, never made to
// host memory; a load there reads FFh, as a bus that nothing drives.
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
    friend video_pointer operator-(video_pointer p, std::int32_t n) { return p + -n; }
    friend std::int32_t operator-(video_pointer a, video_pointer b) {
        return a.offset_ - b.offset_;
    }
    video_pointer& operator+=(std::int32_t n) {
        offset_ += n;
        return *this;
    }
    video_pointer& operator-=(std::int32_t n) { return *this += -n; }
    video_pointer& operator++() { return *this += 1; }
    video_pointer operator++(int) {
        const video_pointer before = *this;
        *this += 1;
        return before;
    }
    explicit operator bool() const { return valid_; }
    std::int32_t offset() const { return offset_; }
    bool operator==(const video_pointer&) const = default;

    // Implemented by the platform: one CPU byte store into the window, and
    // one CPU byte read from it.
    static void store(video_pointer p, std::uint8_t value);
    static std::uint8_t load(video_pointer p);

private:
    std::int32_t offset_ = 0;
    bool valid_ = false;
};

// What *p and p[i] give: a byte of the window, read and stored to as through
// a pointer. `*d = *s` reads the source byte (loading the latches) and then
// stores to the destination, as the CPU's move does.
class video_pointer::byte_ref {
public:
    explicit byte_ref(video_pointer p) : p_(p) {}
    byte_ref(const byte_ref&) = default;
    byte_ref& operator=(std::uint8_t value) {
        store(p_, value);
        return *this;
    }
    byte_ref& operator=(const byte_ref& other) { return *this = static_cast<std::uint8_t>(other); }
    operator std::uint8_t() const { return load(p_); }

private:
    video_pointer p_;
};

inline video_pointer::byte_ref video_pointer::operator*() const {
    return byte_ref(*this);
}
inline video_pointer::byte_ref video_pointer::operator[](std::int32_t i) const {
    return byte_ref(*this + i);
}
