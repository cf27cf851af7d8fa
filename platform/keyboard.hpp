// The keyboard subsystem: a buffer of 16 key records, filled by the host and
// key scripts, emptied by KbdCharIn. A full buffer drops the new key, as the
// keyboard device driver does (and beeps, which we spare the user).
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>

#include "host/key_record.hpp"

namespace platform {

class Keyboard {
public:
    static constexpr std::size_t capacity = 16;

    bool push(const host::KeyRecord& key) {
        if (buffer_.size() >= capacity) {
            ++dropped_;
            return false;
        }
        buffer_.push_back(key);
        return true;
    }
    bool empty() const { return buffer_.empty(); }
    host::KeyRecord pop() {
        const host::KeyRecord k = buffer_.front();
        buffer_.pop_front();
        return k;
    }
    std::uint64_t dropped() const { return dropped_; }
    // The records waiting, oldest first.
    const std::deque<host::KeyRecord>& waiting() const { return buffer_; }

    // The keyboard mode KbdGetStatus reports and KbdSetStatus changes.
    std::uint16_t mode_mask = 0x0001 | 0x0008;  // echo on, ASCII mode

    // Faults a test can ask for: the next n calls fail.
    int fail_get_status = 0;
    int fail_char_in = 0;

private:
    std::deque<host::KeyRecord> buffer_;
    std::uint64_t dropped_ = 0;
};

}  // namespace platform
