// Where the program's keys come from: the keyboard buffer that KbdCharIn
// empties, filled by the host's keys and by a key script, and the rules that
// make a headless run end by itself.
//
// - A full buffer drops a host's key; a script's key waits for room (a
//   script never loses keys).
// - A script's `+N` lets N vertical retraces pass (before the mode switch
//   these are the text screen's retraces, so `+N` at the prompt works too).
// - After `--frames N` displayed frames, Escape is typed, once.
// - Headless, once nothing more will be typed: a scripted run without
//   `--frames` gets Escape at every read; a blocking read gets Enter.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "host/key_record.hpp"
#include "platform/key_script.hpp"
#include "platform/keyboard.hpp"

namespace platform {

class KeyFeed {
public:
    KeyFeed(std::optional<KeyScript> script, std::optional<std::uint64_t> escape_after_frames,
            bool headless);

    Keyboard& keyboard() { return keyboard_; }

    // At each vertical retrace, before the frame is handed on: a script
    // pause counts down and the script types what is due.
    void retrace_started();
    // After the frame of a retrace is handed on: Escape once the displayed
    // graphics frames reach `--frames`.
    void retrace_ended(bool graphics, std::uint64_t displayed_frames);
    // Keys the host saw, in the order typed.
    void host_keys(const std::vector<host::KeyRecord>& keys);

    // What one KbdCharIn finds now: a key (a real one, or a headless rule's),
    // or nothing yet. `wait`: the caller will wait if nothing is there.
    std::optional<host::KeyRecord> take(bool wait);

private:
    void pump_script();
    bool script_running() const;

    Keyboard keyboard_;
    std::optional<KeyScript> script_;
    std::optional<std::uint64_t> escape_after_frames_;
    bool headless_ = true;
    std::size_t script_pos_ = 0;
    std::uint64_t pause_left_ = 0;
    bool escape_due_ = false;
};

}  // namespace platform
