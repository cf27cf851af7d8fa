// The keyboard buffer's sources: host keys, the key script and the headless
// rules.
#include "platform/key_feed.hpp"

#include <utility>

namespace platform {

KeyFeed::KeyFeed(std::optional<KeyScript> script, std::optional<std::uint64_t> escape_after_frames,
                 bool headless)
    : script_(std::move(script)), escape_after_frames_(escape_after_frames), headless_(headless) {}

void KeyFeed::retrace_started() {
    if (pause_left_ > 0) {
        --pause_left_;
    }
    pump_script();
}

void KeyFeed::retrace_ended(bool graphics, std::uint64_t displayed_frames) {
    if (graphics && escape_after_frames_ && displayed_frames >= *escape_after_frames_) {
        escape_due_ = true;
    }
    if (escape_due_ && keyboard_.push(host::keys::escape)) {
        escape_due_ = false;
        escape_after_frames_.reset();  // typed once
    }
}

void KeyFeed::host_keys(const std::vector<host::KeyRecord>& keys) {
    for (const host::KeyRecord& k : keys) {
        keyboard_.push(k);
    }
}

void KeyFeed::pump_script() {
    if (!script_) {
        return;
    }
    const auto& steps = script_->steps;
    while (script_pos_ < steps.size() && pause_left_ == 0) {
        if (const auto* pause = std::get_if<Pause>(&steps[script_pos_])) {
            pause_left_ = pause->retraces;
        } else if (!keyboard_.push(std::get<host::KeyRecord>(steps[script_pos_]))) {
            return;  // buffer full: a script never loses keys, it waits
        }
        ++script_pos_;
    }
}

bool KeyFeed::script_running() const {
    return script_ && (script_pos_ < script_->steps.size() || pause_left_ > 0);
}

std::optional<host::KeyRecord> KeyFeed::take(bool wait) {
    pump_script();
    if (!keyboard_.empty()) {
        return keyboard_.pop();
    }
    if (headless_ && !script_running()) {
        // Headless, nothing more will be typed: a scripted run ends with
        // Escape once its script is done; otherwise a wait gets Enter.
        if (script_ && !escape_after_frames_ && !escape_due_) {
            return host::keys::escape;
        }
        if (wait && !escape_due_) {
            return host::keys::enter;
        }
    }
    return std::nullopt;
}

}  // namespace platform
