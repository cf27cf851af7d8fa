// A fresh headless machine for each test.
#include "tests/support/machine_fixture.hpp"

#include <stdexcept>

namespace test_support {

// Here -1 means that no scan code is waiting, and 1 is the seed the random_int test counts from.
void reset_runtime_state() {
    pending_scan = -1;
    random_seed = 1;
}

FreshMachine::FreshMachine(const MachineOptions& o) {
    reset_runtime_state();
    platform::MachineConfig config;
    config.virtual_clock = true;
    config.headless = true;
    config.exit_throws = true;
    // has_keys lets an empty script count as given; without it, empty keys leave config.keys
    // unset.
    if (o.has_keys || !o.keys.empty()) {
        platform::KeyScript script;
        std::string error;
        if (!platform::parse_key_script(o.keys, &script, &error)) {
            throw std::invalid_argument(error);
        }
        config.keys = script;
    }
    if (o.frames) {
        config.frames = o.frames;
    }
    auto m = std::make_unique<platform::Machine>(std::move(config));
    machine_ = m.get();
    platform::install_machine(std::move(m));
    machine_->set_call_trace(&calls);
    if (o.keep_frames) {
        machine_->set_frame_sink(&frames);
        machine_->set_displayed_sink(&displayed);
    }
}

FreshMachine::~FreshMachine() {
    // If another machine has been installed since, that one is left in place.
    if (platform::current_machine() == machine_) {
        platform::install_machine(nullptr);
    }
}

std::vector<std::string> FreshMachine::trace_lines() const {
    std::vector<std::string> out;
    out.reserve(calls.size());
    for (const auto& c : calls) {
        out.push_back(platform::format_port_call(c));
    }
    return out;
}

FreshMachine with_keys(const std::string& script, bool keep_frames) {
    MachineOptions o;
    o.keys = script;
    o.has_keys = true;
    o.keep_frames = keep_frames;
    // Returned as a temporary, so it is built directly in the caller's object. The machine holds
    // pointers to its calls and frames, which a move to another address would leave dangling.
    return FreshMachine(o);
}

}  // namespace test_support
