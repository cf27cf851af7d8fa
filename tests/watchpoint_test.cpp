// Watchpoints and the look-back. What a watchpoint names and refuses; which
// writes meet it (a data port's byte is the register its index register
// selects: IBM VGA Technical Reference, "CRT Controller Registers": 3D4h
// holds the index of the register 3D5h reads and writes; the same pair for
// the sequencer at 3C4h/3C5h and the graphics controller at 3CEh/3CFh; the
// attribute controller's 3C0h takes index and data in turn, bits 0-4 of the
// index naming the register); that warpfield stops just after the write, mid
// frame, and that a step goes on; that the run a program sees is the same
// with watchpoints and the look-back as without; and that the look-back
// gives back each frame as it was.
#include <gtest/gtest.h>

#include <deque>
#include <memory>
#include <vector>

#include "display/display.hpp"
#include "display/program.hpp"
#include "host/inspection.hpp"
#include "platform/frame_history.hpp"
#include "platform/key_script.hpp"
#include "platform/machine.hpp"
#include "platform/watchpoints.hpp"
#include "tests/support/machine_fixture.hpp"

namespace {

using platform::ByteWrite;
using platform::parse_watchpoint;
using platform::Watchpoint;
using platform::Watchpoints;

TEST(Watchpoint, ReadsRegistersPortsAndVideoMemory) {
    struct Case {
        const char* text;
        Watchpoint::Kind kind;
        std::uint16_t port;
        int index;
        std::uint32_t first, last;
        int value;  // -1: any
        const char* shown;
    };
    const Case cases[] = {
        {"CR0C", Watchpoint::Kind::reg, 0x3D5, 0x0C, 0, 0, -1, "CR0C"},
        {"cr0d=4b", Watchpoint::Kind::reg, 0x3D5, 0x0D, 0, 0, 0x4B, "CR0D=4Bh"},
        {"SR02=0Fh", Watchpoint::Kind::reg, 0x3C5, 0x02, 0, 0, 0x0F, "SR02=0Fh"},
        {"GR08", Watchpoint::Kind::reg, 0x3CF, 0x08, 0, 0, -1, "GR08"},
        {"AR10", Watchpoint::Kind::reg, 0x3C0, 0x10, 0, 0, -1, "AR10"},
        {"3C9h", Watchpoint::Kind::port, 0x3C9, -1, 0, 0, -1, "3C9h"},
        {"3c2=e3", Watchpoint::Kind::port, 0x3C2, -1, 0, 0, 0xE3, "3C2h=E3h"},
        {"mem:0-3E7F", Watchpoint::Kind::memory, 0, -1, 0, 0x3E7F, -1, "mem:0000-3E7Fh"},
        {"MEM:4B00", Watchpoint::Kind::memory, 0, -1, 0x4B00, 0x4B00, -1, "mem:4B00-4B00h"},
        {"mem:0-FFFFh=0F", Watchpoint::Kind::memory, 0, -1, 0, 0xFFFF, 0x0F, "mem:0000-FFFFh=0Fh"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        Watchpoint w;
        std::string error;
        ASSERT_TRUE(parse_watchpoint(c.text, &w, &error)) << error;
        EXPECT_EQ(w.kind, c.kind);
        EXPECT_EQ(w.text, c.shown);
        EXPECT_EQ(w.value.has_value(), c.value >= 0);
        if (c.value >= 0) {
            EXPECT_EQ(*w.value, c.value);
        }
        if (c.kind == Watchpoint::Kind::memory) {
            EXPECT_EQ(w.first, c.first);
            EXPECT_EQ(w.last, c.last);
        } else {
            EXPECT_EQ(w.port, c.port);
            EXPECT_EQ(w.index, c.index);
        }
    }
}

TEST(Watchpoint, RefusesWhatIsNoWriteWithTheReason) {
    struct Case {
        const char* text;
        const char* said;
    };
    const Case cases[] = {
        {"CR19", "CR has indices 00 to 18"},  // CR00-CR18 exist
        {"SR05", "SR has indices 00 to 04"},
        {"CR0C=100", "one byte in hex"},
        {"CR0C=", "one byte in hex"},
        {"mem:3E7F-0", "first to last"},
        {"mem:0-10000", "0000-FFFF"},
        {"60h", "use a register"},  // the keyboard's port: not the VGA's
        {"start", "use a register"},
        {"", "use a register"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        Watchpoint w;
        std::string error;
        EXPECT_FALSE(parse_watchpoint(c.text, &w, &error));
        EXPECT_NE(error.find(c.said), std::string::npos) << error;
        EXPECT_EQ(error.find('\n'), std::string::npos);
    }
}

Watchpoints watching(std::initializer_list<const char*> texts) {
    std::vector<Watchpoint> list;
    for (const char* t : texts) {
        Watchpoint w;
        std::string error;
        EXPECT_TRUE(parse_watchpoint(t, &w, &error)) << error;
        list.push_back(w);
    }
    Watchpoints ws;
    ws.set(list);
    return ws;
}

TEST(Watchpoint, MeetsTheWritesItNames) {
    const Watchpoints ws = watching({"CR0C", "SR02=0F", "3C9h", "AR10"});
    struct Case {
        ByteWrite write;
        const char* met;  // nullptr: none
    };
    const Case cases[] = {
        {{0x3D5, 0x0C, 0x4B}, "CR0C"},
        {{0x3D5, 0x0D, 0x4B}, nullptr},  // the other half of the start address
        {{0x3D4, -1, 0x0C}, nullptr},    // the index alone writes no register
        {{0x3C5, 0x02, 0x0F}, "SR02=0Fh"},
        {{0x3C5, 0x02, 0x01}, nullptr},  // another value
        {{0x3C9, -1, 0x3F}, "3C9h"},
        {{0x3C8, -1, 0x00}, nullptr},
        {{0x3C0, 0x10, 0x41}, "AR10"},
        {{0x3C0, -1, 0x10}, nullptr},  // 3C0h taking the index
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.write.port << " " << c.write.index);
        const Watchpoint* w = ws.port_hit(c.write);
        if (c.met == nullptr) {
            EXPECT_EQ(w, nullptr);
        } else {
            ASSERT_NE(w, nullptr);
            EXPECT_EQ(w->text, c.met);
        }
    }
}

TEST(Watchpoint, MeetsStoresInItsRange) {
    const Watchpoints any = watching({"mem:1000-10FF"});
    const Watchpoints valued = watching({"mem:1000-10FF=0F"});
    const std::uint8_t bytes[4] = {1, 2, 0x0F, 3};
    EXPECT_NE(any.store_hit(0x10FF, 1, bytes, 0), nullptr);        // the last byte is in
    EXPECT_EQ(any.store_hit(0x1100, 1, bytes, 0), nullptr);        // one past it
    EXPECT_NE(any.store_hit(0x0F00, 0x101, nullptr, 0), nullptr);  // a fill reaching 1000h
    EXPECT_EQ(any.store_hit(0x0F00, 0x100, nullptr, 0), nullptr);  // ending at 0FFFh
    // With a value, only a byte of that value inside the range.
    EXPECT_NE(valued.store_hit(0x0FFE, 4, bytes, 0), nullptr);  // 0Fh lands at 1000h
    EXPECT_EQ(valued.store_hit(0x0FFD, 4, bytes, 0), nullptr);  // 0Fh lands at 0FFFh
    EXPECT_NE(valued.store_hit(0x1080, 64, nullptr, 0x0F), nullptr);
    EXPECT_EQ(valued.store_hit(0x1080, 64, nullptr, 0x0E), nullptr);
}

// ---- the machine at a watchpoint ----------------------------------------------

// A host whose inspector is open: each inspection it is handed is noted; at
// each pause it answers from a script, and quits when the script is done.
class InspectingHost final : public host::Host {
public:
    struct Seen {
        std::optional<host::Inspection::Stop> stop;
        int beam_line = 0;
        std::uint8_t cr0c = 0;
        std::uint64_t retraces = 0;
        std::uint64_t displayed = 0;
        bool paused = false;
        host::Inspection::LookBack look_back;
        std::uint64_t picture_number = 0;
        std::uint32_t latched_start = 0;
        std::vector<vga::PortWrite> writes;
        // A frame of the look-back: its memory scanned out again gives its
        // picture (warpfield draws only the page not on show).
        bool memory_gives_picture = false;
    };
    explicit InspectingHost(std::deque<host::Events> script, int pause_at_pump = 0)
        : script_(std::move(script)), pause_at_(pause_at_pump) {}
    void console_write(std::string_view) override {}
    bool begin_graphics(std::string*) override { return true; }
    void present(const vga::Frame&) override {}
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
    bool inspecting() const override { return true; }
    bool inspection_due() const override { return false; }  // only those of the pauses
    void inspect(const host::Inspection& in) override {
        Seen s;
        s.stop = in.stop;
        s.beam_line = in.adapter.beam_line();
        s.cr0c = in.adapter.crtc().regs[0x0C];
        s.retraces = in.adapter.retrace_count();
        s.displayed = in.displayed_frames;
        s.paused = in.time.paused;
        s.look_back = in.look_back;
        s.picture_number = in.picture.number;
        s.latched_start = in.adapter.latched_start();
        s.writes = in.log.writes;
        if (in.look_back.shown) {
            vga::Frame again;
            in.adapter.scan_out(again);
            s.memory_gives_picture = again.pixels == in.picture.pixels && !again.pixels.empty();
        }
        seen->push_back(std::move(s));
    }
    void shutdown() override {}
    const host::PresentLog& present_log() const override { return log_; }

    std::vector<Seen>* seen = nullptr;

private:
    std::deque<host::Events> script_;
    int pause_at_;
    int pumps_ = 0;
    host::PresentLog log_;
};

struct WatchedRun {
    std::vector<InspectingHost::Seen> seen;
    std::vector<vga::Frame> displayed;
    std::uint64_t loop_frames = 0;
    std::uint64_t hits = 0;
    std::size_t history_frames = 0;
};

// warpfield for `frames` displayed frames, past its title with a space; with
// no host, headless and uninspected.
WatchedRun run_warpfield(std::unique_ptr<InspectingHost> host, std::vector<std::string> watch,
                         std::uint64_t frames) {
    test_support::reset_runtime_state();
    display = display_state{};
    WatchedRun run;
    platform::MachineConfig config;
    config.exit_throws = true;
    config.frames = frames;
    if (host) {
        host->seen = &run.seen;
        config.host = std::move(host);
    }
    for (const std::string& t : watch) {
        Watchpoint w;
        std::string error;
        EXPECT_TRUE(parse_watchpoint(t, &w, &error)) << error;
        config.watchpoints.push_back(w);
    }
    platform::KeyScript keys;
    std::string error;
    EXPECT_TRUE(platform::parse_key_script("space", &keys, &error)) << error;
    config.keys = keys;
    platform::install_machine(std::make_unique<platform::Machine>(std::move(config)));
    platform::machine().set_displayed_sink(&run.displayed);
    testing::internal::CaptureStdout();
    try {
        this_program.main_routine();
    } catch (const platform::RunEnded&) {
    }
    testing::internal::GetCapturedStdout();
    run.loop_frames = platform::machine().key_polls();
    run.hits = platform::machine().watch_hits();
    run.history_frames = platform::machine().history().size();
    platform::install_machine(nullptr);
    return run;
}

host::Events step() {
    host::Events e;
    e.step = true;
    return e;
}
host::Events resume() {
    host::Events e;
    e.toggle_pause = true;
    return e;
}
host::Events look(int back) {
    host::Events e;
    e.look_back = back;
    return e;
}

// warpfield sets its start address at CR0C/CR0D once a loop frame.
TEST(WatchpointStop, PausesJustAfterTheWriteWithTheBeamWhereItWas) {
    const WatchedRun run = run_warpfield(
        std::make_unique<InspectingHost>(std::deque<host::Events>{step(), step(), step()}),
        {"CR0C=4B"}, 60);
    ASSERT_GE(run.seen.size(), 2u);
    const InspectingHost::Seen& hit = run.seen[0];
    ASSERT_TRUE(hit.stop.has_value());
    EXPECT_EQ(hit.stop->watchpoint, "CR0C=4Bh");
    EXPECT_EQ(hit.stop->write, "CR0C = 4Bh");
    EXPECT_TRUE(hit.paused);
    EXPECT_EQ(hit.cr0c, 0x4B);                 // the registers just after the write
    EXPECT_EQ(hit.stop->line, hit.beam_line);  // the beam where the write left it
    ASSERT_FALSE(hit.writes.empty());          // the beam frame up to the write
    EXPECT_EQ(hit.writes.back().port, 0x3D5);
    EXPECT_EQ(hit.writes.back().index, 0x0C);
    EXPECT_EQ(hit.writes.back().line, hit.stop->line);
    // Each step goes on to the next hit or the next retrace, whichever first,
    // and never moves backwards.
    for (std::size_t i = 1; i < run.seen.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_GE(run.seen[i].retraces, run.seen[i - 1].retraces);
        EXPECT_LE(run.seen[i].retraces, run.seen[i - 1].retraces + 1);
    }
}

// Nothing the program sees changes: the same frames, the same loop count.
TEST(WatchpointStop, TheProgramRunsAsWithoutThem) {
    const WatchedRun plain = run_warpfield(nullptr, {}, 40);
    // Resumed at each hit (warpfield's palette alone is 768 bytes to 3C9h).
    std::deque<host::Events> resumes(20000, resume());
    const WatchedRun watched = run_warpfield(std::make_unique<InspectingHost>(std::move(resumes)),
                                             {"CR0D", "mem:0-FFFF=0F", "3C9h"}, 40);
    EXPECT_GT(watched.hits, 3u);
    EXPECT_GT(watched.history_frames, 30u);
    EXPECT_EQ(watched.loop_frames, plain.loop_frames);
    ASSERT_EQ(watched.displayed.size(), plain.displayed.size());
    for (std::size_t i = 0; i < plain.displayed.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(watched.displayed[i].pixels, plain.displayed[i].pixels);
        EXPECT_EQ(watched.displayed[i].time_ps, plain.displayed[i].time_ps);
    }
}

// Paused at frame 40, the look-back shows the frames before, each as it was
// at its display end, and "now" again; the machine itself does not move.
TEST(LookBack, ShowsEachFrameAsItWasAndTheProgramStaysWhereItIs) {
    const WatchedRun run = run_warpfield(
        std::make_unique<InspectingHost>(
            std::deque<host::Events>{look(1), look(5), look(30), look(0), step()}, 60),
        {}, 80);
    ASSERT_GE(run.seen.size(), 6u);
    const InspectingHost::Seen& paused = run.seen[0];
    ASSERT_GT(paused.look_back.frames, 30u);
    std::size_t i = 1;
    for (int back : {1, 5, 30}) {
        SCOPED_TRACE(back);
        const InspectingHost::Seen& s = run.seen[i++];
        EXPECT_TRUE(s.look_back.shown);
        EXPECT_EQ(s.look_back.back, static_cast<std::size_t>(back));
        // The frame `back` before the newest: its own number, picture and start.
        const vga::Frame* shown = nullptr;
        for (const vga::Frame& f : run.displayed) {
            if (f.number == s.picture_number) {
                shown = &f;
            }
        }
        ASSERT_NE(shown, nullptr);
        EXPECT_EQ(s.latched_start, shown->start_address);
        EXPECT_EQ(s.retraces, shown->number);
        EXPECT_TRUE(s.memory_gives_picture);
    }
    // Back to now: the machine as it stood paused.
    EXPECT_FALSE(run.seen[i].look_back.shown);
    EXPECT_EQ(run.seen[i].retraces, paused.retraces);
    EXPECT_EQ(run.seen[i].displayed, paused.displayed);
    // Newest first: one frame back is newer than five back.
    EXPECT_GT(run.seen[1].retraces, run.seen[2].retraces);
    EXPECT_EQ(run.seen[1].retraces, run.seen[2].retraces + 4);
}

// The look-back's blocks: each frame gives back its own bytes, and a frame
// that changed one byte costs one block more.
TEST(LookBack, KeepsFramesAsSharedBlocks) {
    platform::FrameHistory history(8);
    vga::Adapter a;
    a.set_mode_13h();
    vga::Frame picture;
    a.scan_out(picture);
    history.push(a, {}, picture, 1, 1);
    const std::size_t first = history.bytes();
    for (std::uint8_t n = 1; n <= 10; ++n) {
        a.cpu_write(n * 1000u, n);  // chain-4: plane n & 3
        history.push(a, {}, picture, 1u + n, 1u + n);
    }
    EXPECT_EQ(history.size(), 8u);  // its length
    // Each later frame added one block of 1 KiB and its own part (its
    // registers, its log, its block pointers), not 256 KiB.
    EXPECT_LT(history.bytes(), first + 7 * 16384);
    for (std::size_t back = 0; back < 8; ++back) {
        SCOPED_TRACE(back);
        vga::Adapter copy;
        host::Inspection in{.adapter = copy, .log = {}};
        history.restore(back, &in.adapter, &in);
        const unsigned last = 10 - static_cast<unsigned>(back);
        EXPECT_EQ(in.displayed_frames, 1u + last);
        for (unsigned n = 1; n <= 10; ++n) {
            const std::uint32_t offset = n * 1000u;
            EXPECT_EQ(in.adapter.planes().at(offset & 3, offset & ~3u), n <= last ? n : 0)
                << "byte " << n;
        }
    }
}

}  // namespace
