// The platform: command line, key scripts, the clock and its spin handling,
// the keyboard buffer, the headless key rules and the video services.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <thread>
#include <utility>

#include "display/os2.hpp"
#include "display/port_io.hpp"
#include "platform/clock.hpp"
#include "platform/options.hpp"
#include "platform/settings.hpp"
#include "tests/support/machine_fixture.hpp"

namespace {

using platform::parse_options;
using test_support::FreshMachine;

TEST(Options, GoodCommandLines) {
    using platform::ClockKind;
    using platform::DisplayKind;
    const auto none = parse_options({"--display", "none", "--clock=real", "--frames", "12",
                                     "--keys", "up +3 x", "--record", "a.gif", "--frames-dir", "d",
                                     "--screenshot=s.png", "--trace-io", "t.txt"});
    ASSERT_EQ(none.error, "");
    EXPECT_EQ(none.options.display, DisplayKind::none);
    EXPECT_EQ(none.options.clock, ClockKind::real);
    EXPECT_EQ(none.options.frames, 12u);
    ASSERT_TRUE(none.options.keys);
    EXPECT_EQ(none.options.keys->steps.size(), 3u);
    EXPECT_EQ(none.options.outputs[platform::Output::record], "a.gif");
    // The extension chooses between the outputs that share --record: both may be written.
    const auto both = parse_options({"--record", "a.gif", "--record", "v.mkv"});
    EXPECT_EQ(both.options.outputs[platform::Output::record], "a.gif");
    EXPECT_EQ(both.options.outputs[platform::Output::video], "v.mkv");
    EXPECT_EQ(none.options.outputs[platform::Output::frames_dir], "d");
    EXPECT_EQ(none.options.outputs[platform::Output::screenshot], "s.png");
    EXPECT_EQ(none.options.outputs[platform::Output::trace_io], "t.txt");
    const auto plain = parse_options({});
    EXPECT_EQ(plain.error, "");
    EXPECT_EQ(plain.options.display, DisplayKind::automatic);
    EXPECT_FALSE(plain.options.keys);
    EXPECT_TRUE(parse_options({"--help"}).options.help);
    EXPECT_TRUE(parse_options({"--keys", ""}).options.keys);  // an empty script is a script
}

TEST(Options, BadCommandLinesNameTheWordAtFault) {
    struct Case {
        std::vector<std::string> args;
        std::string must_mention;
    };
    const Case cases[] = {
        {{"--bogus"}, "'--bogus'"},
        {{"extra"}, "'extra'"},
        {{"--display", "tv"}, "'tv'"},
        {{"--display"}, "--display needs a value"},
        {{"--clock", "fast"}, "'fast'"},
        {{"--frames", "0"}, "'0'"},
        {{"--frames", "10x"}, "'10x'"},
        {{"--frames", "-3"}, "'-3'"},
        {{"--record", "out.png"}, "'out.png'"},
        {{"--screenshot", "shot.gif"}, "'shot.gif'"},
        {{"--keys", "up sideways"}, "'sideways'"},
        {{"--keys", "+x"}, "'+x'"},
        {{"--keys", "+5junk"}, "'+5junk'"},
        {{"--frames-dir", ""}, "--frames-dir needs a value"},
        {{"--help=yes"}, "--help takes no value"},
    };
    for (const Case& c : cases) {
        const auto r = parse_options(c.args);
        EXPECT_NE(r.error.find(c.must_mention), std::string::npos)
            << "error: '" << r.error << "' should mention " << c.must_mention;
        EXPECT_EQ(r.error.find('\n'), std::string::npos) << "one line";
    }
}

TEST(KeyScript, WordsBecomeKeysAndPauses) {
    platform::KeyScript s;
    std::string error;
    ASSERT_TRUE(platform::parse_key_script("  a  esc +10 kp-left M space ", &s, &error));
    ASSERT_EQ(s.steps.size(), 6u);
    EXPECT_EQ(std::get<host::KeyRecord>(s.steps[0]).ch, 'a');
    EXPECT_EQ(std::get<host::KeyRecord>(s.steps[1]), host::keys::escape);
    EXPECT_EQ(std::get<platform::Pause>(s.steps[2]).retraces, 10u);
    EXPECT_EQ(std::get<host::KeyRecord>(s.steps[3]), host::keys::kp_left);
    EXPECT_EQ(std::get<host::KeyRecord>(s.steps[4]), (host::KeyRecord{'M', 0x32, 0x40}));
    EXPECT_EQ(std::get<host::KeyRecord>(s.steps[5]), host::keys::space);
}

// Each word and the PC code (AH scan, AL character) it types: names in any case, held keys,
// function keys; a single character keeps its case.
TEST(KeyScript, NamesInAnyCaseHeldKeysAndFunctionKeys) {
    const std::vector<std::pair<std::string, host::PcCode>> cases = {
        {"ESC", 0x011B},       {"Right", 0x4DE0},      {"escape", 0x011B},
        {"ctrl-x", 0x2D18},    {"Ctrl-X", 0x2D18},     {"alt-x", 0x2D00},
        {"alt-1", 0x7800},     {"shift-tab", 0x0F00},  {"ctrl-right", 0x74E0},
        {"f1", 0x3B00},        {"F12", 0x8600},        {"alt-f4", 0x6B00},
        {"shift-f10", 0x5D00}, {"ctrl-enter", 0x1C0A}, {"page-down", 0x51E0},
        {"X", 0x2D58},         {"x", 0x2D78},
    };
    for (const auto& [word, code] : cases) {
        platform::KeyScript s;
        std::string error;
        ASSERT_TRUE(platform::parse_key_script(word, &s, &error)) << word << ": " << error;
        ASSERT_EQ(s.steps.size(), 1u) << word;
        EXPECT_EQ(std::get<host::KeyRecord>(s.steps[0]), host::key_record(code)) << word;
    }
}

TEST(KeyScript, ANearMissNamesTheWordMeantAndNoKeyIsRefused) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"rigth", "unknown key 'rigth' in the key script: did you mean 'right'?"},
        {"Escpe", "did you mean 'escape'?"},
        {"ctrl-etner", "did you mean 'ctrl-enter'?"},
        {"f13", "did you mean 'f1'?"},
        {"sideways", "use one printable character"},
        {"ctrl-1", "'ctrl-1' in the key script is no key on a PC"},
    };
    for (const auto& [word, expected] : cases) {
        platform::KeyScript s;
        std::string error;
        EXPECT_FALSE(platform::parse_key_script("x " + word, &s, &error)) << word;
        EXPECT_NE(error.find(expected), std::string::npos) << word << ": " << error;
    }
}

TEST(KeyScript, AtFileReadsTheScriptFromAFileWithCommentsAndLineNumbers) {
    const std::string path = ::testing::TempDir() + "/keys.txt";
    {
        std::ofstream f(path);
        f << "# start, then turn\nspace +2   # wait two frames\n\nRIGHT\n";
    }
    platform::KeyScript s;
    std::string error;
    ASSERT_TRUE(platform::parse_key_script("@" + path, &s, &error)) << error;
    ASSERT_EQ(s.steps.size(), 3u);
    EXPECT_EQ(std::get<host::KeyRecord>(s.steps[0]), host::keys::space);
    EXPECT_EQ(std::get<platform::Pause>(s.steps[1]).retraces, 2u);
    EXPECT_EQ(std::get<host::KeyRecord>(s.steps[2]), host::keys::right);
    {
        std::ofstream f(path);
        f << "space\nup rihgt\n";
    }
    EXPECT_FALSE(platform::parse_key_script("@" + path, &s, &error));
    EXPECT_EQ(error, "unknown key 'rihgt' in " + path + " line 2: did you mean 'right'?");
    EXPECT_FALSE(platform::parse_key_script("@" + path + ".missing", &s, &error));
    EXPECT_NE(error.find("cannot read the key script"), std::string::npos) << error;
}

TEST(Options, ChafasSpellingsAreTakenForTheSameChoices) {
    EXPECT_EQ(parse_options({"--colors", "full"}).options.colours,
              host::TerminalColours::truecolor);
    EXPECT_EQ(parse_options({"--pixels", "sixels"}).options.pixels, host::TerminalPixels::sixel);
    EXPECT_EQ(parse_options({"--pixels", "symbols"}).options.pixels, host::TerminalPixels::cells);
    // Spellings that mean something else stay refused: chafa's 240 is not our 256.
    EXPECT_FALSE(parse_options({"--colors", "240"}).error.empty());
}

// A flag's --no- form turns it off again, so that the command line can undo
// what the settings file set; the last word wins, as for any option. Only a
// flag that can be undone has one.
TEST(Options, NoFormsTurnFlagsOffAndTheLastWordWins) {
    struct Case {
        std::vector<std::string> args;
        bool fullscreen, stats;
    };
    const Case cases[] = {
        {{"--fullscreen", "--no-fullscreen"}, false, false},
        {{"--no-fullscreen", "--fullscreen"}, true, false},
        {{"--stats", "--fullscreen", "--no-stats"}, true, false},
        {{"--no-stats"}, false, false},
    };
    for (const Case& c : cases) {
        const auto r = parse_options(c.args);
        ASSERT_EQ(r.error, "") << c.args.back();
        EXPECT_EQ(r.options.fullscreen, c.fullscreen) << c.args.back();
        EXPECT_EQ(r.options.stats, c.stats) << c.args.back();
    }
    for (const char* refused : {"--no-scale", "--no-help", "--no-display", "--no-"}) {
        EXPECT_NE(parse_options({refused}).error.find("unknown option"), std::string::npos)
            << refused;
    }
    EXPECT_EQ(parse_options({"--no-fullscreen=yes"}).error,
              "option --no-fullscreen takes no value");
}

// "fullscreen = no" in a program's section turns off what the lines for
// every program turned on, and the command line still has the last word.
TEST(Settings, AFlagSetForEveryProgramIsTurnedOffForOne) {
    const std::string path = testing::TempDir() + "settings-no-flag";
    {
        std::ofstream out(path);
        out << "fullscreen\nscale = 2\n[tilepan]\nfullscreen = no\n";
    }
    for (const auto& [program, fullscreen] :
         std::vector<std::pair<std::string, bool>>{{"tilepan", false}, {"warpfield", true}}) {
        std::vector<std::string> args;
        std::string error;
        ASSERT_TRUE(platform::read_settings(path, program, &args, &error)) << error;
        EXPECT_EQ(parse_options(args).options.fullscreen, fullscreen) << program;
        EXPECT_EQ(parse_options(args).options.scale, 2) << program;
        args.push_back(fullscreen ? "--no-fullscreen" : "--fullscreen");
        EXPECT_EQ(parse_options(args).options.fullscreen, !fullscreen) << program;
    }
    std::remove(path.c_str());
}

// A machine in mode 13h at the start of a frame's display period.
struct Clock : testing::Test {
    FreshMachine m;
    std::vector<vga::IoEvent> adapter_io;
    void SetUp() override {
        m.machine().set_mode_13h();
        m.adapter().set_trace(&adapter_io);
    }
    int status_reads() const {
        return static_cast<int>(
            std::count_if(adapter_io.begin(), adapter_io.end(),
                          [](const auto& e) { return e.port == 0x3DA && !e.write; }));
    }
};

TEST_F(Clock, WaitingForRetraceJumpsToItsStartInsteadOfSpinning) {
    m.adapter().advance_to(m.adapter().next_retrace_start_ps() +
                           m.adapter().timing().frame_ps() / 2);
    const auto frames = m.machine().displayed_frames();
    while ((port_in8(0x3DA) & 8) == 0) {
    }
    EXPECT_TRUE(m.adapter().in_vertical_retrace());
    EXPECT_EQ(m.machine().displayed_frames(), frames + 1);
    // Not one read per microsecond of waiting: one for each edge of bit 0 or
    // bit 3 passed (two horizontal blank edges a line), and the first two.
    const vga::Timing& t = m.adapter().timing();
    EXPECT_LE(status_reads(), 2 + 2 * (t.total_lines / 2 + 1));
    // The retrace start itself is where it stopped, give or take one port access.
    EXPECT_LT(m.adapter().now_ps() -
                  (m.adapter().next_retrace_start_ps() - m.adapter().timing().frame_ps()),
              2 * platform::port_access_ps);
}

// A loop that reads 3DAh until a bit changes returns when the beam changes
// it, wherever the beam was. FreeVGA, "Input Status #1 Register": bit 0
// (Display Disabled) is set in a horizontal or vertical blanking interval,
// that is from the display end of each line (CR01) and from the vertical
// display end (CR12) to the frame's end; bit 3 (Vertical Retrace) from the
// retrace start (CR10) to its end (CR11).
TEST_F(Clock, AStatusLoopReturnsAtTheEdgeItWaitsFor) {
    const vga::Timing t = m.adapter().timing();
    const std::int64_t hblank_ps =
        (std::int64_t{t.display_chars} * t.line_ps + t.chars_per_line - 1) /
        t.chars_per_line;  // into each line
    struct Case {
        const char* what;
        int line;
        double into_line;
        std::uint8_t bit;
        bool until_set;
        std::int64_t (*expected)(const vga::Timing&, std::int64_t hblank_ps);
    };
    const Case cases[] = {
        {"retrace from mid-display", 100, 0.5, 8, true,
         [](const vga::Timing& g, std::int64_t) { return g.retrace_start_line * g.line_ps; }},
        {"retrace end from inside it", 0, 0.1, 8, false,
         [](const vga::Timing& g, std::int64_t) { return g.retrace_end_line * g.line_ps; }},
        {"horizontal blank from a line's display", 100, 0.1, 1, true,
         [](const vga::Timing& g, std::int64_t h) { return 100 * g.line_ps + h; }},
        {"display from a horizontal blank", 100, 0.9, 1, false,
         [](const vga::Timing& g, std::int64_t) { return 101 * g.line_ps; }},
        {"display from the vertical blank", -1, 0.5, 1, false,
         [](const vga::Timing& g, std::int64_t) { return g.frame_ps(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The start of a frame at or after now; the beam placed in it.
        std::int64_t frame =
            m.adapter().next_retrace_start_ps() - std::int64_t{t.retrace_start_line} * t.line_ps;
        while (frame < m.adapter().now_ps()) {
            frame += t.frame_ps();
        }
        const int line = c.line >= 0 ? c.line : t.display_lines + 5;
        const int at_line = c.line == 0 && !c.until_set ? t.retrace_start_line : line;
        m.adapter().advance_to(
            frame + at_line * t.line_ps +
            static_cast<std::int64_t>(c.into_line * static_cast<double>(t.line_ps)));
        port_out8(0x3D4, 0x0C);  // the loop starts afresh
        while (((port_in8(0x3DA) & c.bit) != 0) != c.until_set) {
        }
        const std::int64_t want = frame + c.expected(t, hblank_ps);
        EXPECT_GE(m.adapter().now_ps(), want);
        EXPECT_LT(m.adapter().now_ps() - want, 3 * platform::port_access_ps);
    }
}

// Lines counted on bit 0 alone, loop after loop with nothing between, as
// raster code waits for line N: every horizontal blank is seen (FreeVGA,
// "Input Status #1 Register", bit 0 set in each horizontal blank).
TEST_F(Clock, BackToBackLoopsOnBitZeroCountEveryLine) {
    const vga::Timing t = m.adapter().timing();
    std::int64_t frame =
        m.adapter().next_retrace_start_ps() - std::int64_t{t.retrace_start_line} * t.line_ps;
    while (frame < m.adapter().now_ps()) {
        frame += t.frame_ps();
    }
    m.adapter().advance_to(frame + 100 * t.line_ps + t.line_ps / 10);  // line 100, displaying
    port_out8(0x3D4, 0x0C);
    for (int line = 0; line < 10; ++line) {
        while ((port_in8(0x3DA) & 1) == 0) {  // until this line's blank
        }
        while ((port_in8(0x3DA) & 1) != 0) {  // until the next line's display
        }
    }
    const std::int64_t want = frame + 110 * t.line_ps;
    EXPECT_GE(m.adapter().now_ps(), want);
    EXPECT_LT(m.adapter().now_ps() - want, 3 * platform::port_access_ps);
}

TEST_F(Clock, AFirstReadIsNeverASpin) {
    // Outside the retrace, "wait until no retrace" must return at once, not
    // wait for the next retrace to end: that would lose a frame.
    port_out8(0x3D4, 0x0C);
    const auto before = m.adapter().retrace_count();
    EXPECT_EQ(port_in8(0x3DA) & 8, 0);
    EXPECT_EQ(m.adapter().retrace_count(), before);
}

TEST_F(Clock, WaitRetraceServiceReturnsAtTheRetrace) {
    port_wait_retrace(0x3DA, 8);
    EXPECT_TRUE(m.adapter().in_vertical_retrace());
    EXPECT_EQ(m.trace_lines(), std::vector<std::string>{"wait 3da 08"});
}

TEST_F(Clock, EveryAccessMovesVirtualTime) {
    const auto t0 = m.adapter().now_ps();
    port_out8(0x3C4, 2);
    EXPECT_EQ(m.adapter().now_ps() - t0, platform::port_access_ps);
    const auto t1 = m.adapter().now_ps();
    fill_bytes(video_pointer::window(), 0, 100);
    EXPECT_EQ(m.adapter().now_ps() - t1, 100 * platform::video_byte_ps);
}

// The real clock over a host that sleeps as asked (never less, and `late_ns`
// more, as a busy machine wakes a thread) and counts how.
struct RealClockWaits : platform::Waiting {
    bool precise = true;
    std::int64_t late_ns = 0;
    int event_waits = 0, precise_sleeps = 0;
    void wait_for_events(std::int64_t ns) override {
        ++event_waits;
        std::this_thread::sleep_for(std::chrono::nanoseconds(ns + late_ns));
    }
    void sleep_precisely(std::int64_t ns) override {
        ++precise_sleeps;
        std::this_thread::sleep_for(std::chrono::nanoseconds(ns + late_ns));
    }
    bool sleeps_precisely() const override { return precise; }
};

vga::Adapter& in_mode_13h(vga::Adapter& adapter) {
    adapter.set_mode_13h();
    return adapter;
}

// Mode 13h's adapter under the real clock, over such a host.
struct RealClockRig {
    vga::Adapter adapter;
    RealClockWaits waits;
    platform::Clock clock;
    explicit RealClockRig(bool precise) : clock(in_mode_13h(adapter), false, waits) {
        waits.precise = precise;
    }
};

TEST(RealClock, AHostWithoutAPreciseSleepIsWokenOncePerWaitAtTheInstant) {
    for (const bool precise : {true, false}) {
        RealClockRig rig(precise);
        auto& [adapter, waits, clock] = rig;
        const std::int64_t instant = adapter.now_ps() + 10'000'000'000;  // 10 ms on
        clock.wait_until(instant);
        EXPECT_EQ(adapter.now_ps(), instant) << "precise " << precise;
        // Precisely: the events until shortly before, then the last stretch
        // (none if a busy machine woke the thread late). Otherwise one wait
        // of the whole time: one yield of a browser's page.
        EXPECT_EQ(waits.event_waits, 1) << "precise " << precise;
        EXPECT_LE(waits.precise_sleeps, precise ? 1 : 0);
    }
}

// Waiting out the vertical retrace (about 64 us in mode 13h) from its start,
// the beam already 0.9 ms ahead of the wall clock: a spin takes the beam to
// its end at once, in a few reads and without a sleep, whatever the host's
// clock (the beam may lead by a few milliseconds).
TEST(RealClock, ANearEdgeIsGoneToAtOnce) {
    for (const bool precise : {true, false}) {
        RealClockRig rig(precise);
        auto& [adapter, waits, clock] = rig;
        // The beam at the retrace start, the wall clock 0.9 ms before it (a
        // pause of minus that long moves the clock's origin back).
        const std::int64_t start = adapter.next_retrace_start_ps();
        adapter.advance_to(start);
        clock.hold_for(-std::chrono::nanoseconds((start - 900'000'000) / 1000));
        ASSERT_TRUE(adapter.in_vertical_retrace());
        int reads = 0;
        while (clock.read_input_status_1() & vga::status_vertical_retrace) {
            ++reads;
        }
        // Read up to, the end would take the 0.9 ms of reads; a machine too
        // busy to give the thread a turn within them may find the edge passed
        // without a sleep.
        EXPECT_LE(reads, 3) << "precise " << precise;
        EXPECT_EQ(waits.precise_sleeps + waits.event_waits, 0) << "precise " << precise;
        EXPECT_FALSE(adapter.in_vertical_retrace());
    }
}

// A horizontal blank (a few microseconds in mode 13h, display inactive while
// the picture is drawn) is gone to without a sleep: a sleep that short costs
// what the reads do, and may wake later than the edge.
TEST(RealClock, AHorizontalBlankIsGoneToWithoutASleep) {
    RealClockRig rig(true);
    auto& [adapter, waits, clock] = rig;
    // From the end of a retrace, a hundred edges of bit 0 on: in the picture,
    // at the start of a horizontal blank.
    adapter.advance_to(adapter.next_retrace_start_ps());
    adapter.advance_to(*adapter.next_status_edge_ps(vga::status_vertical_retrace));
    for (int i = 0; i < 100 || !(adapter.input_status_1_bits() & vga::status_display_inactive);
         ++i) {
        adapter.advance_to(*adapter.next_status_edge_ps(vga::status_display_inactive));
    }
    const std::int64_t blank_end = *adapter.next_status_edge_ps(vga::status_display_inactive);
    ASSERT_LT(blank_end - adapter.now_ps(), 50'000'000) << "a horizontal blank, under 50 us";
    // The wall clock where the beam is.
    clock.hold_for(-std::chrono::nanoseconds(adapter.now_ps() / 1000));
    while (clock.read_input_status_1() & vga::status_display_inactive) {
    }
    EXPECT_EQ(waits.precise_sleeps + waits.event_waits, 0) << "gone to, not slept to";
    EXPECT_GE(adapter.now_ps(), blank_end);
}

// rasterbars' frame: wait for the vertical retrace (3DAh bit 3), then count
// the 400 displayed lines of mode 13h by bit 0 (display inactive: clear while
// a line is drawn, set in the horizontal blank at its end), with a DAC write
// between the two waits of each line. The loop has the 12 lines before the
// next retrace (line 412 of 449) to spare: on a VGA it runs one loop frame
// per displayed frame, every blank on its line (IBM VGA technical reference,
// input status register 1; FreeVGA, CRTC vertical timing). Under the real
// clock a wake-up that comes late, or a turn the host takes from the thread
// in the middle of a spin, must not cost the program a line.
TEST(RealClock, ALineCountingLoopSeesEveryBlankHoweverLateTheHost) {
    struct Case {
        const char* name;
        std::int64_t late_wake_ns;  // every sleep of the host ends this much late
        int lose_turn_every_lines;  // a 150 us turn lost inside every nth line's spin
    };
    const Case cases[] = {
        {"a host that wakes on time", 0, 0},
        {"a host that wakes 150 us late", 150'000, 0},
        {"150 us turns lost inside the spins", 0, 37},
    };
    constexpr std::uint64_t frames = 12;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RealClockRig rig(true);
        auto& [adapter, waits, clock] = rig;
        waits.late_ns = c.late_wake_ns;
        const vga::Timing& timing = adapter.timing();
        ASSERT_EQ(timing.display_lines, 400);
        const auto line_now = [&] {
            return static_cast<int>(adapter.now_ps() % timing.frame_ps() / timing.line_ps);
        };
        const std::uint64_t first = adapter.retrace_count();
        std::uint64_t loop_frames = 0;
        int frames_with_a_blank_off_its_line = 0;
        while (adapter.retrace_count() - first < frames) {
            while (!(clock.read_input_status_1() & vga::status_vertical_retrace)) {
            }
            clock.other_access();  // line 0's colour
            bool off = false;
            for (int line = 1; line <= timing.display_lines; ++line) {
                bool lose_turn = c.lose_turn_every_lines > 0 && line % c.lose_turn_every_lines == 0;
                while (clock.read_input_status_1() & vga::status_display_inactive) {
                    if (lose_turn) {
                        std::this_thread::sleep_for(std::chrono::microseconds(150));
                        lose_turn = false;
                    }
                }
                clock.other_access();  // the DAC index
                while (!(clock.read_input_status_1() & vga::status_display_inactive)) {
                }
                off = off || line_now() != line - 1;  // the blank ending line `line - 1`
                clock.other_access();                 // the next line's colour
            }
            frames_with_a_blank_off_its_line += off ? 1 : 0;
            ++loop_frames;
        }
        // Within one: the frame under way when the count was reached. A
        // machine so busy that the thread loses a turn of milliseconds may
        // cost one frame its lines.
        EXPECT_GE(loop_frames + 1, frames);
        EXPECT_LE(frames_with_a_blank_off_its_line, 1);
    }
}

TEST(RealClock, StoresMoveTheBeamToTheWallClockOncePerStretchOfBusTime) {
    RealClockRig rig(true);
    auto& [adapter, waits, clock] = rig;
    clock.catch_up();
    const std::int64_t read = adapter.now_ps();
    const int bytes_per_read = static_cast<int>(platform::wall_read_ps / platform::video_byte_ps);
    std::this_thread::sleep_for(std::chrono::microseconds(50));
    for (int i = 1; i < bytes_per_read; ++i) {
        clock.charge(platform::video_byte_ps);
    }
    EXPECT_EQ(adapter.now_ps(), read) << "no reading of the wall clock for each byte";
    clock.charge(platform::video_byte_ps);
    EXPECT_GE(adapter.now_ps() - read, 50'000'000) << "the wall clock's time once per stretch";
    // A status read is the program watching the beam: always the wall's time.
    const std::int64_t before = adapter.now_ps();
    std::this_thread::sleep_for(std::chrono::microseconds(50));
    clock.read_input_status_1();
    EXPECT_GE(adapter.now_ps() - before, 50'000'000);
}

TEST(Keyboard, HostKeysBeyondSixteenAreDroppedScriptKeysWait) {
    FreshMachine m;
    for (int i = 0; i < 17; ++i) {
        m.machine().keyboard().push(host::key_for_char('a'));
    }
    EXPECT_EQ(m.machine().keyboard().dropped(), 1u);

    std::string script;
    for (char c = 'a'; c <= 't'; ++c) {  // 20 keys, no pause
        script += c;
        script += ' ';
    }
    FreshMachine s = test_support::with_keys(script);
    std::string got;
    for (int i = 0; i < 20; ++i) {
        got += static_cast<char>(read_key(0, 0, 0));
    }
    EXPECT_EQ(got, "abcdefghijklmnopqrst");
}

TEST(Keyboard, HeadlessRules) {
    struct Case {
        const char* name;
        test_support::MachineOptions options;
        bool wait;
        int expected;
    };
    const Case cases[] = {
        {"no script: a wait gets Enter", {}, true, 13},
        {"no script: a poll gets nothing", {}, false, -1},
        {"script done, no --frames: Escape", {"", true}, false, 27},
        {"script done, --frames: a wait gets Enter", {"", true, 50}, true, 13},
        {"script done, --frames: a poll gets nothing", {"", true, 50}, false, -1},
        {"a pause passes before the key", {"+3 x", true}, true, 'x'},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FreshMachine m(c.options);
        EXPECT_EQ(read_key(0, c.wait, 0), c.expected);
    }
}

TEST(Keyboard, PausesCountRetracesAndFramesTypeEscape) {
    FreshMachine m(test_support::MachineOptions{"+5 x", true, 0, false});
    EXPECT_EQ(read_key(0, 1, 0), 'x');
    EXPECT_EQ(m.adapter().retrace_count(), 5u);

    FreshMachine f(test_support::MachineOptions{"", false, 3, false});
    f.machine().set_mode_13h();
    int polls = 0;
    while (read_key(0, 0, 0) != 27) {
        port_wait_retrace(0x3DA, 8);
        while (port_in8(0x3DA) & 8) {
        }
        ++polls;
    }
    EXPECT_EQ(f.machine().displayed_frames(), 3u);
    EXPECT_LE(polls, 4);
}

TEST(VideoServices, ModeSwitchAndWindow) {
    FreshMachine m;
    VIOMODEINFO text{};
    text.cb = 12;
    text.fbType = 1;
    text.color = 4;
    text.hres = 720;
    text.vres = 400;
    EXPECT_NE(VioSetMode(&text, 0), 0u);
    EXPECT_FALSE(m.machine().in_graphics_mode());

    VIOMODEINFO mode{};
    mode.cb = 12;
    mode.fbType = 3;
    mode.color = 8;
    mode.col = 40;
    mode.row = 25;
    mode.hres = 320;
    mode.vres = 200;
    EXPECT_EQ(VioSetMode(&mode, 0), 0u);
    EXPECT_TRUE(m.machine().in_graphics_mode());
    EXPECT_TRUE(m.adapter().sequencer().chain4());

    VIOPHYSBUF bad{};
    bad.pBuf = 0x100000;
    bad.cb = 128000;
    EXPECT_NE(VioGetPhysBuf(&bad, 0), 0u);
    VIOPHYSBUF buffer{};
    buffer.pBuf = 0xA0000;
    buffer.cb = 128000;
    ASSERT_EQ(VioGetPhysBuf(&buffer, 0), 0u);
    const video_pointer window = DosSelToFlat(buffer.asel[0] * 65536u);
    ASSERT_TRUE(window);
    window[5] = 0x42;
    EXPECT_EQ(m.adapter().planes().at(1, 4), 0x42);  // chained: plane 5 & 3, offset 5 & ~3

    // Stores that miss the window are dropped and counted, never made.
    const auto dropped = m.adapter().planes().dropped_writes();
    DosSelToFlat(0x12340000u)[0] = 1;  // a selector nobody handed out
    window[-1] = 1;
    window[65536] = 1;
    fill_bytes(window + 65000, 7, 1000);
    EXPECT_EQ(m.adapter().planes().dropped_writes(), dropped + 3 + 464);
}

}  // namespace

// A speed chosen while the clock is held (a paused machine: F4, or the
// inspector's buttons) takes effect from where the beam stopped: resuming
// neither skips ahead (the held time counted at the old speed) nor stalls
// (the held time taken back at the new one).
TEST(RealClock, ASpeedChosenWhileHeldStartsWhereTheBeamStopped) {
    for (const auto& [before, after] : {std::pair{1, 2}, std::pair{16, 1}, std::pair{1, 16}}) {
        RealClockRig rig(true);
        auto& [adapter, waits, clock] = rig;
        clock.set_slow_factor(before);
        clock.catch_up();
        const std::int64_t stopped = adapter.now_ps();
        clock.hold();
        std::this_thread::sleep_for(std::chrono::milliseconds(150));
        clock.set_slow_factor(after);
        std::this_thread::sleep_for(std::chrono::milliseconds(150));
        clock.release();
        clock.catch_up();
        const std::int64_t moved = adapter.now_ps() - stopped;
        // Held 300 ms: a skip would be a hundred milliseconds or more of beam
        // time; a busy machine's few milliseconds are not.
        EXPECT_GE(moved, 0) << before << " to " << after;
        EXPECT_LT(moved, 20'000'000'000) << before << " to " << after;
        // And the new speed holds from there: a wait of one frame of beam
        // time takes `after` frames of the wall clock's.
        const std::int64_t frame_ps = adapter.timing().frame_ps();
        const auto t0 = std::chrono::steady_clock::now();
        clock.wait_until(adapter.now_ps() + frame_ps);
        const std::int64_t wall_ps = std::chrono::duration_cast<std::chrono::nanoseconds>(
                                         std::chrono::steady_clock::now() - t0)
                                         .count() *
                                     1000;
        EXPECT_GE(wall_ps, frame_ps * after * 9 / 10) << before << " to " << after;
        // A stall would first wait out the held time taken back (280 ms).
        EXPECT_LT(wall_ps, frame_ps * after + 150'000'000'000) << before << " to " << after;
    }
}
