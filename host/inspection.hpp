// What an inspector is given while it is open: a copy of the adapter as it
// stood at a display end (or where the machine stands paused), the frame it
// scanned out, the writes of the beam frame whose retrace latched that
// frame's start address, the keyboard buffer and where the run's time
// stands. A value: the machine makes one only when an inspector will show it.
// New panels take what they need from new fields here.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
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
    vga::Frame frame{};
    struct Key {
        std::uint8_t character = 0;
        std::uint8_t scan = 0;
    };
    std::vector<Key> key_buffer{};  // oldest first
    std::uint64_t displayed_frames = 0;
    std::uint64_t loop_frames = 0;
    TimeState time{};
    // Where the pointer stands in --inspect-frames' pictures (--inspect-point).
    InspectorPoint point{};

    // The watchpoints set (as shown: "CR0C=4Bh"), and the last one the
    // inspector's editor was refused, with why.
    std::vector<std::string> watchpoints{};
    std::string watch_error{};
    // The machine stopped at a watchpoint's write, mid-frame: the adapter is
    // as it stood just after it, `log` the beam frame up to it.
    struct Stop {
        std::string watchpoint;  // which one
        std::string write;       // "CR0C = 4Bh", "mem 1F40h = 0Fh"
        int line = 0;            // the beam's line
        std::uint64_t hit = 0;   // hits since the run began
    };
    std::optional<Stop> stop{};
    // The look-back (while paused): how many frames it holds, which one this
    // is (frames before the newest; 0 the newest) and its memory.
    struct LookBack {
        std::size_t frames = 0;
        std::size_t back = 0;
        std::size_t bytes = 0;
        bool shown = false;  // this inspection is a frame of the look-back
    };
    LookBack look_back{};
    // That frame's picture as displayed (empty when live).
    vga::Frame picture{};
};

}  // namespace host
