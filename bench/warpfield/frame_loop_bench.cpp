// warpfield's frame loop. In-process: the loop itself on a fresh headless
// machine with the virtual clock, every star plotted with put_pixel through
// the port library into the adapter, as the program runs. Whole process: the
// program as a user runs it headless, frames per second of wall time.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "bench/support/run_process.hpp"
#include "display/display.hpp"
#include "platform/machine.hpp"
#include "tests/warpfield/two_page_mode.hpp"
#include "warpfield/warpfield.hpp"

namespace {

// A fresh headless machine, Escape typed after `frames` displayed frames,
// and the display as start-up leaves it: 320x240, page 1 drawn and shown.
void set_up_machine(std::uint64_t frames) {
    platform::MachineConfig config;
    config.frames = frames;
    platform::install_machine(std::make_unique<platform::Machine>(std::move(config)));
    pending_scan = -1;
    random_seed = 1;
    display = display_state{};
    enter_two_page_mode();
}

// Every star in the depth window and on the page at every travel of the
// cycle at speed 4 (depths 87..99, |x| <= 190, |y| <= 143 even at dz -9):
// each frame plots 500 stars and erases 500.
void place_all_stars_in_view() {
    for (int i = 0; i < star_count; ++i) {
        star_x[i] = (i * 37) % 381 - 190;
        star_y[i] = (i * 53) % 287 - 143;
        star_z[i] = 87 + i % 13;
    }
}

// Runs the loop for about `frames` frames per benchmark iteration and
// reports the time per frame. The machine set-up is not timed.
void run_frames(benchmark::State& state, bool all_in_view) {
    const std::uint64_t frames = 1000;
    std::uint64_t total = 0;
    double loop_seconds = 0;
    for (auto _ : state) {
        state.PauseTiming();
        set_up_machine(frames);
        if (all_in_view) {
            place_all_stars_in_view();
        } else {
            make_stars();
        }
        const std::uint64_t before = platform::machine().displayed_frames();
        state.ResumeTiming();
        const auto start = std::chrono::steady_clock::now();
        frame_loop();
        loop_seconds +=
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        state.PauseTiming();
        // One iteration per displayed frame, and the one that read Escape.
        total += platform::machine().displayed_frames() - before + 1;
        platform::install_machine(nullptr);
        state.ResumeTiming();
    }
    state.counters["frames"] = static_cast<double>(total);
    state.counters["us_per_frame"] = loop_seconds * 1e6 / static_cast<double>(total);
}

// The program's own field: about 220 of the 500 stars are plotted a frame.
void BM_FrameLoop_StarField(benchmark::State& state) {
    run_frames(state, false);
}
BENCHMARK(BM_FrameLoop_StarField)->Unit(benchmark::kMillisecond)->UseRealTime();

// The worst case: 500 stars projected and plotted, 500 erased, every frame.
void BM_FrameLoop_AllStarsInView(benchmark::State& state) {
    run_frames(state, true);
}
BENCHMARK(BM_FrameLoop_AllStarsInView)->Unit(benchmark::kMillisecond)->UseRealTime();

// ---- whole runs of the program ----------------------------------------------

// warpfield --display none --frames N [--record FILE.gif]: displayed frames
// per second of wall time, start-up and exit included.
void headless_run(benchmark::State& state, bool record) {
    const std::uint64_t frames = static_cast<std::uint64_t>(state.range(0));
    const std::string gif =
        (std::filesystem::temp_directory_path() / "warpfield-bench.gif").string();
    std::vector<std::string> args = {WARPFIELD_PROGRAM, "--display", "none", "--frames",
                                     std::to_string(frames)};
    if (record) {
        args.insert(args.end(), {"--record", gif});
    }
    for (auto _ : state) {
        if (bench_support::run_process(args).status != 0) {
            state.SkipWithError("warpfield failed");
            return;
        }
    }
    std::filesystem::remove(gif);
    state.counters["frames_per_second"] = benchmark::Counter(
        static_cast<double>(frames), benchmark::Counter::kIsIterationInvariantRate);
}

void BM_HeadlessRun(benchmark::State& state) {
    headless_run(state, false);
}
BENCHMARK(BM_HeadlessRun)->Arg(10000)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_HeadlessRunRecordingGif(benchmark::State& state) {
    headless_run(state, true);
}
BENCHMARK(BM_HeadlessRunRecordingGif)->Arg(2000)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
