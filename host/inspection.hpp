// What an inspector is given while it is open: a copy of the adapter as it
// stood at a display end (or where the machine stands paused), the writes of
// the last whole beam frame, the keyboard buffer and where the run's time
// stands. A value: the machine makes one only when an inspector will show it.
#pragma once

#include <cstdint>
#include <vector>

#include "vga/adapter.hpp"
#include "vga/frame_log.hpp"

namespace host {

// How the run's time is going: the pause, the step and the slow motion.
struct TimeState {
    bool paused = false;
    int slow_factor = 1;  // 1 full speed, 2, 4, 8 or 16: that many times slower
};

struct Inspection {
    vga::Adapter adapter;
    vga::FrameLog log;
    struct Key {
        std::uint8_t character = 0;
        std::uint8_t scan = 0;
    };
    std::vector<Key> key_buffer;  // oldest first
    std::uint64_t displayed_frames = 0;
    std::uint64_t loop_frames = 0;
    TimeState time;
};

}  // namespace host
