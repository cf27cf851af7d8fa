// How far the real clock slips behind the wall clock when an output is slower than the machine,
// as whole processes: a run of 120 displayed frames with --clock real and one heavy output
// (mkv at --output-scale 8, the inspector's pictures), its --stats line read for the time the
// beam was held for the outputs. `speed` is the emulated rate over full speed (1: the output
// kept up); "none" is the same run without an output.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "bench/support/run_process.hpp"

namespace {

constexpr int frames = 120;

struct Case {
    const char* label;
    const char* program;
    const char* options;  // the output, where OUT is the path it writes
};
const Case cases[] = {
    {"warpfield, none", WARPFIELD_PATH, ""},
    {"warpfield, mkv at 8x", WARPFIELD_PATH, "--output-scale 8 --record OUT.mkv"},
    {"tilepan, none", TILEPAN_PATH, ""},
    {"tilepan, --inspect-frames", TILEPAN_PATH, "--inspect-frames OUT"},
};

// The seconds --stats says the beam was held for the outputs (0 when it says none).
double held_seconds(const std::string& stats) {
    static const std::regex held(R"(held ([0-9.]+) s for the outputs)");
    std::smatch m;
    return std::regex_search(stats, m, held) ? std::atof(m[1].str().c_str()) : 0.0;
}

void BM_RealClockSlip(benchmark::State& state) {
    const Case& c = cases[state.range(0)];
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("slip_bench_" + std::to_string(getpid()));
    const std::string out = (dir / "out").string();
    const std::string err = (dir / "stderr").string();
    std::string options = c.options;
    if (const auto at = options.find("OUT"); at != std::string::npos) {
        options.replace(at, 3, out);
    }
    const std::string command = std::string("exec ") + c.program +
                                " --display none --clock real --keys x --frames " +
                                std::to_string(frames) + " --stats " + options + " 2>" + err;
    double held = 0, wall = 0;
    for (auto _ : state) {
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
        const auto start = std::chrono::steady_clock::now();
        const auto r = bench_support::run_process({"/bin/sh", "-c", command});
        wall += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        if (r.status != 0) {
            state.SkipWithError((std::string(c.label) + " failed").c_str());
            break;
        }
        std::ifstream in(err);
        held += held_seconds({std::istreambuf_iterator<char>(in), {}});
    }
    std::filesystem::remove_all(dir);
    state.SetLabel(c.label);
    state.counters["held_s"] = held / static_cast<double>(state.iterations());
    state.counters["speed"] = wall > 0 ? 1.0 - held / wall : 0;
}
BENCHMARK(BM_RealClockSlip)
    ->DenseRange(0, static_cast<int>(std::size(cases)) - 1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(1);

}  // namespace
