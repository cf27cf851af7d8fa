// A fresh headless machine for each test: virtual clock, an optional key
// script, every port-library call and displayed frame kept, and the end of a
// run thrown as platform::RunEnded instead of ending the test process.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "display/runtime.hpp"
#include "platform/machine.hpp"

namespace test_support {

struct MachineOptions {
    std::string keys;          // key script; empty: none given
    bool has_keys = false;     // true with an empty script means "--keys ''"
    std::uint64_t frames = 0;  // 0: no --frames
    bool keep_frames = false;
};

class FreshMachine {
public:
    explicit FreshMachine(const MachineOptions& o = {});
    ~FreshMachine();

    platform::Machine& machine() { return *machine_; }
    vga::Adapter& adapter() { return machine_->adapter(); }
    std::vector<platform::PortCall> calls;  // port-library calls, in order
    // When keep_frames: video memory scanned whole at each retrace (what a
    // program's logic left there), and the frames as displayed, complete at
    // their display end (mid-frame changes included: the picture itself).
    std::vector<vga::Frame> frames;
    std::vector<vga::Frame> displayed;
    // The trace formatted as --trace-io writes it.
    std::vector<std::string> trace_lines() const;

private:
    platform::Machine* machine_ = nullptr;
};

// Shorthand: a machine with a key script, keeping frames.
FreshMachine with_keys(const std::string& script, bool keep_frames = false);

// Resets the runtime state every program shares to its value at load.
void reset_runtime_state();

}  // namespace test_support
