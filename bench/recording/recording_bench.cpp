// Recording tilepan headless, as whole processes: how many emulated frames a second each kind
// of recording takes (the virtual clock runs as fast as the recording lets it), at the raw
// 320x200 and at --output-scale 4 (1280x960). The run glides right, so every frame differs from
// the one before; "none" is the run without a recording.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <iterator>
#include <string>
#include <vector>

#include "bench/support/run_process.hpp"

namespace {

constexpr int frames = 600;

struct Case {
    const char* kind;   // the recording's extension, or "none"
    const char* scale;  // --output-scale
};
const Case cases[] = {{"none", "raw"}, {"gif", "raw"}, {"gif", "4"},   {"mp4", "raw"}, {"mp4", "4"},
                      {"webm", "raw"}, {"webm", "4"},  {"mkv", "raw"}, {"mkv", "4"}};

void BM_TilepanRecording(benchmark::State& state) {
    const Case& c = cases[state.range(0)];
    const std::string kind = c.kind;
    const std::string out = (std::filesystem::temp_directory_path() /
                             ("recording_bench_" + std::to_string(getpid()) + "." + kind))
                                .string();
    std::vector<std::string> args = {
        TILEPAN_PATH,           "--display",      "none", "--keys", "x +1 right right", "--frames",
        std::to_string(frames), "--output-scale", c.scale};
    if (kind != "none") {
        args.insert(args.end(), {"--record", out});
    }
    for (auto _ : state) {
        const auto r = bench_support::run_process(args);
        std::filesystem::remove(out);
        if (r.status != 0) {
            state.SkipWithError(("tilepan failed recording " + kind).c_str());
            return;
        }
    }
    state.SetLabel(kind +
                   (c.scale == std::string("raw") ? "" : std::string(" at ") + c.scale + "x"));
    state.counters["frames_per_second"] =
        benchmark::Counter(static_cast<double>(frames) * static_cast<double>(state.iterations()),
                           benchmark::Counter::kIsRate);
}
BENCHMARK(BM_TilepanRecording)
    ->DenseRange(0, static_cast<int>(std::size(cases)) - 1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(2);

}  // namespace
