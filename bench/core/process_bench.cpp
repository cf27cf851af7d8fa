// Whole-process runs of warpfield: what a user's start-up costs, and what a
// real-time run waiting on the retrace costs the host.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "bench/support/run_process.hpp"

namespace {

using bench_support::run_process;

// Headless start-up to exit: banner, mode switch, palette, stars, one frame.
void BM_WarpfieldHeadlessStartUpToExit(benchmark::State& state) {
    for (auto _ : state) {
        const auto u = run_process({WARPFIELD_PATH, "--display", "none", "--keys", "x esc"});
        if (u.status != 0) {
            state.SkipWithError("warpfield failed");
            return;
        }
    }
}
BENCHMARK(BM_WarpfieldHeadlessStartUpToExit)->Unit(benchmark::kMillisecond);

// 600 frames on the real clock (about ten seconds of the 240-line mode's
// refresh): the program spins on the retrace bit all along, and the host
// should hardly notice. Reported: CPU seconds the process used.
void BM_WarpfieldRealTime600Frames(benchmark::State& state) {
    double cpu = 0;
    for (auto _ : state) {
        const auto u = run_process(
            {WARPFIELD_PATH, "--display", "none", "--clock", "real", "--frames", "600"});
        if (u.status != 0) {
            state.SkipWithError("warpfield failed");
            return;
        }
        cpu += u.cpu_seconds;
    }
    state.counters["cpu_seconds_per_600_frames"] = cpu / static_cast<double>(state.iterations());
}
BENCHMARK(BM_WarpfieldRealTime600Frames)->Unit(benchmark::kSecond)->Iterations(1)->UseRealTime();

}  // namespace
