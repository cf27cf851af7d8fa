// The run's time in the user's hands: paused, each frame step runs the
// program exactly one frame (one loop iteration, one displayed frame) and
// pauses again; a step while running pauses at the next retrace; the slow
// motion's speeds, as a host asks for them.
#include <gtest/gtest.h>

#include <deque>
#include <memory>
#include <vector>

#include "display/display.hpp"
#include "display/program.hpp"
#include "host/key_record.hpp"
#include "platform/key_script.hpp"
#include "platform/machine.hpp"
#include "tests/support/machine_fixture.hpp"

namespace {

// A host that asks for a pause at one retrace, then hands out a script of
// requests while the machine is paused, and notes where each pause began.
class ScriptedHost final : public host::Host {
public:
    struct Moment {
        std::uint64_t displayed;
        std::uint64_t loop_frames;
        std::uint64_t retraces;
    };
    ScriptedHost(int pause_at_pump, std::deque<host::Events> paused_script)
        : pause_at_(pause_at_pump), script_(std::move(paused_script)) {}
    void console_write(std::string_view) override {}
    bool begin_graphics(std::string*) override { return true; }
    void present(const vga::Frame&) override {}
    bool wants_frames() const override { return false; }
    host::Events pump() override {
        host::Events e;
        e.toggle_pause = ++pumps_ == pause_at_;
        return e;
    }
    host::Events wait(std::int64_t) override {
        host::Events e;
        if (script_.empty()) {
            e.quit = true;
            return e;
        }
        e = script_.front();
        script_.pop_front();
        return e;
    }
    void set_paused(bool paused) override {
        if (paused) {
            platform::Machine& m = platform::machine();
            pauses->push_back({m.displayed_frames(), m.key_polls(), m.adapter().retrace_count()});
        }
    }
    void shutdown() override {}
    const host::PresentLog& present_log() const override { return log_; }

    std::vector<Moment>* pauses = nullptr;

private:
    int pause_at_;
    std::deque<host::Events> script_;
    int pumps_ = 0;
    host::PresentLog log_;
};

std::vector<ScriptedHost::Moment> run_warpfield(int pause_at, std::deque<host::Events> script,
                                                std::uint64_t* loop_frames = nullptr) {
    test_support::reset_runtime_state();
    display = display_state{};
    std::vector<ScriptedHost::Moment> pauses;
    auto host = std::make_unique<ScriptedHost>(pause_at, std::move(script));
    host->pauses = &pauses;
    platform::MachineConfig config;
    config.exit_throws = true;
    config.frames = 1000;
    config.host = std::move(host);
    platform::KeyScript keys;
    std::string error;
    EXPECT_TRUE(platform::parse_key_script("space", &keys, &error)) << error;
    config.keys = keys;
    platform::install_machine(std::make_unique<platform::Machine>(std::move(config)));
    testing::internal::CaptureStdout();
    try {
        this_program.main_routine();
    } catch (const platform::RunEnded&) {
    }
    if (loop_frames) {
        *loop_frames = platform::machine().key_polls();
    }
    testing::internal::GetCapturedStdout();
    platform::install_machine(nullptr);
    return pauses;
}

host::Events step() {
    host::Events e;
    e.step = true;
    return e;
}

TEST(TimeControl, EachStepRunsExactlyOneFrameAndPausesAgain) {
    const auto pauses = run_warpfield(40, {step(), step(), step()});
    ASSERT_EQ(pauses.size(), 4u);  // the pause, and one after each step
    for (std::size_t i = 1; i < pauses.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(pauses[i].retraces, pauses[i - 1].retraces + 1);
        EXPECT_EQ(pauses[i].displayed, pauses[i - 1].displayed + 1);
        EXPECT_EQ(pauses[i].loop_frames, pauses[i - 1].loop_frames + 1);
    }
}

TEST(TimeControl, ResumingAfterStepsRunsOnUntilPausedAgain) {
    host::Events resume;
    resume.toggle_pause = true;
    // Resumed, the run goes on to --frames: no pause comes after it.
    const auto pauses = run_warpfield(40, {step(), resume});
    EXPECT_EQ(pauses.size(), 2u);
}

// One batch of host events can hold keys typed on both sides of the pause
// key (Alt+P and Escape pressed together, a busy machine): what was typed
// paused is dropped, what was typed after resuming is the program's.
TEST(TimeControl, KeysInTheResumingBatchCountFromThePressOn) {
    struct Case {
        const char* name;
        bool escape_after_the_press;
        bool run_ends_at_once;
    };
    for (const Case c : {Case{"Escape typed after the resuming press", true, true},
                         Case{"Escape typed before it, while paused", false, false}}) {
        SCOPED_TRACE(c.name);
        host::Events resume;
        if (!c.escape_after_the_press) {
            resume.keys.push_back(host::keys::escape);
        }
        resume.press_pause();
        if (c.escape_after_the_press) {
            resume.keys.push_back(host::keys::escape);
        }
        std::uint64_t loop_frames = 0;
        run_warpfield(40, {resume}, &loop_frames);
        if (c.run_ends_at_once) {
            EXPECT_LT(loop_frames, 50u);
        } else {
            EXPECT_GT(loop_frames, 900u);  // on to --frames 1000
        }
    }
}

TEST(TimeControl, MergedBatchesKeepWhereThePausePressFell) {
    host::Events first;
    first.keys.push_back(host::keys::escape);
    host::Events second;
    second.keys.push_back(host::keys::enter);
    second.press_pause();
    second.keys.push_back(host::keys::escape);
    first.merge(second);
    EXPECT_TRUE(first.toggle_pause);
    EXPECT_EQ(first.keys_before_pause, 2u);
    host::Events unknown;  // a host that cannot tell: every key came before
    unknown.keys.push_back(host::keys::enter);
    unknown.toggle_pause = true;
    host::Events merged;
    merged.keys.push_back(host::keys::escape);
    merged.merge(unknown);
    EXPECT_EQ(merged.keys_before_pause, 2u);
}

}  // namespace
