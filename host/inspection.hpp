// What an inspector is given while it is open: a copy of the adapter as it
// stood at a display end (or where the machine stands paused), the frame it
// scanned out, the writes of the beam frame whose retrace latched that
// frame's start address, the keyboard buffer and where the run's time
// stands. A value: the machine makes one only when an inspector will show it.
// New panels take what they need from new fields here.
#pragma once

#include <cstdint>
#include <vector>

#include "host/inspector_point.hpp"
#include "vga/adapter.hpp"
#include "vga/frame.hpp"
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
    // The picture as the beam scanned it out, row by row with the palette
    // each row met (a program that sets the DAC mid-frame changes it).
    vga::Frame frame;
    struct Key {
        std::uint8_t character = 0;
        std::uint8_t scan = 0;
    };
    std::vector<Key> key_buffer;  // oldest first
    std::uint64_t displayed_frames = 0;
    std::uint64_t loop_frames = 0;
    TimeState time;
    // Where the pointer stands in --inspect-frames' pictures (--inspect-point).
    InspectorPoint point;
};

}  // namespace host
