// Headless frames a second of the example programs, run as whole processes as
// a user would (PROGRAM --display none --frames N [--keys ...]): start-up and
// exit included, the virtual clock, so the figure is host time alone.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "bench/support/run_process.hpp"

#ifndef RASTERBARS_PROGRAM
#error "RASTERBARS_PROGRAM must name the rasterbars program to run"
#endif
#ifndef LATCHCOPY_PROGRAM
#error "LATCHCOPY_PROGRAM must name the latchcopy program to run"
#endif

namespace {

void headless_run(benchmark::State& state, const char* program, const std::string& keys) {
    const std::uint64_t frames = static_cast<std::uint64_t>(state.range(0));
    std::vector<std::string> args = {program, "--display", "none", "--frames",
                                     std::to_string(frames)};
    if (!keys.empty()) {
        args.insert(args.end(), {"--keys", keys});
    }
    for (auto _ : state) {
        if (bench_support::run_process(args).status != 0) {
            state.SkipWithError("the program failed");
            return;
        }
    }
    state.counters["frames_per_second"] = benchmark::Counter(
        static_cast<double>(frames), benchmark::Counter::kIsIterationInvariantRate);
}

// 400 colour writes a frame, each after two waits on 3DAh bit 0.
void BM_Rasterbars(benchmark::State& state) {
    headless_run(state, RASTERBARS_PROGRAM, "");
}
BENCHMARK(BM_Rasterbars)->Arg(2000)->Unit(benchmark::kMillisecond)->UseRealTime();

// Four balls, as it starts: each ball and the place it left some 550 latch
// copies a frame.
void BM_Latchcopy(benchmark::State& state) {
    headless_run(state, LATCHCOPY_PROGRAM, "");
}
BENCHMARK(BM_Latchcopy)->Arg(2000)->Unit(benchmark::kMillisecond)->UseRealTime();

// Sixteen balls, the most it shows: four times the copies.
void BM_LatchcopySixteenBalls(benchmark::State& state) {
    std::string keys = "x";
    for (int i = 0; i < 12; ++i) {
        keys += " space";
    }
    headless_run(state, LATCHCOPY_PROGRAM, keys);
}
BENCHMARK(BM_LatchcopySixteenBalls)->Arg(2000)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
