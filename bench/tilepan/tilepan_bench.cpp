// tilepan's own work, in-process on a headless machine with the virtual clock:
// the map drawn through the real port path, and the scroll loop per frame.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <memory>
#include <string>

#include "display/display.hpp"
#include "platform/machine.hpp"
#include "tilepan/assets/tile_assets.hpp"
#include "tilepan/tilepan.hpp"

namespace {

// A fresh headless machine with the virtual clock; a key script if given.
void install_fresh_machine(const std::string& keys = "") {
    platform::MachineConfig config;
    config.exit_throws = true;
    if (!keys.empty()) {
        platform::KeyScript script;
        std::string error;
        platform::parse_key_script(keys, &script, &error);
        config.keys = script;
    }
    platform::install_machine(std::make_unique<platform::Machine>(std::move(config)));
    pending_scan = -1;
    display = display_state{};
}

// The planar 640-pixel layout, as start-up leaves it before the map.
void enter_planar_mode() {
    platform::machine().set_mode_13h();
    display.frame_buffer = video_pointer::window();
    planar_mode_on();
}

// The whole map: 240 tiles, each four map-mask writes and 128 copies of 8
// bytes through the window handle. Virtual bus time per map: 960 port writes
// and 245760 video bytes, about 62 ms.
void BM_DrawMap(benchmark::State& state) {
    const std::array<unsigned char, 300> stored = [] {
        std::array<unsigned char, 300> a{};
        std::copy(scroll_map, scroll_map + 300, a.begin());
        return a;
    }();
    install_fresh_machine();
    enter_planar_mode();
    unscramble_map();
    for (auto _ : state) {
        draw_map();
    }
    state.SetBytesProcessed(state.iterations() * 240 * 1024);
    std::copy(stored.begin(), stored.end(), scroll_map);
    platform::install_machine(nullptr);
}
BENCHMARK(BM_DrawMap)->Unit(benchmark::kMicrosecond);

// One tile, the unit draw_map repeats.
void BM_DrawTile(benchmark::State& state) {
    install_fresh_machine();
    enter_planar_mode();
    int i = 0;
    for (auto _ : state) {
        draw_tile(32 * (i % 20), 32 * (i / 20 % 12) + 8, i % 36);
        ++i;
    }
    state.SetBytesProcessed(state.iterations() * 1024);
    platform::install_machine(nullptr);
}
BENCHMARK(BM_DrawTile);

// The scroll loop for state.range(0) displayed frames with no key, then
// Escape: per frame one keyboard poll, the two retrace waits (which the
// virtual clock turns into a jump to the next edge) and set_view's four
// port writes. The figure is host time per frame, all of it our own work:
// the virtual clock never sleeps.
void BM_ScrollLoopPerFrame(benchmark::State& state) {
    const auto frames = state.range(0);
    double frames_shown = 0;  // counted from the adapter's retraces, not assumed
    for (auto _ : state) {
        state.PauseTiming();
        install_fresh_machine("+" + std::to_string(frames - 1));
        enter_planar_mode();
        const std::uint64_t retraces_before = platform::machine().adapter().retrace_count();
        state.ResumeTiming();
        scroll_loop();
        frames_shown +=
            static_cast<double>(platform::machine().adapter().retrace_count() - retraces_before);
    }
    platform::install_machine(nullptr);
    state.counters["frames"] = frames_shown / static_cast<double>(state.iterations());
    state.counters["ns_per_frame"] = benchmark::Counter(
        frames_shown / 1e9, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_ScrollLoopPerFrame)->Arg(1000)->Unit(benchmark::kMicrosecond);

// The parts of one frame, each through the port path on its own.
void BM_ReadKeyPollNoKey(benchmark::State& state) {
    install_fresh_machine("+1000000000");  // a script that never types: polls find nothing
    for (auto _ : state) {
        benchmark::DoNotOptimize(read_key(0, 0, 0));
    }
    platform::install_machine(nullptr);
}
BENCHMARK(BM_ReadKeyPollNoKey);

void BM_SetView(benchmark::State& state) {
    install_fresh_machine();
    enter_planar_mode();
    std::int32_t i = 0;
    for (auto _ : state) {
        set_view(0, i % 81);
        ++i;
    }
    platform::install_machine(nullptr);
}
BENCHMARK(BM_SetView);

// The two waits of a frame: out of the retrace, then into the next one.
void BM_RetraceWaits(benchmark::State& state) {
    install_fresh_machine();
    enter_planar_mode();
    for (auto _ : state) {
        while (port_in8(0x3DA) & 8) {
        }
        while (!(port_in8(0x3DA) & 8)) {
        }
    }
    platform::install_machine(nullptr);
}
BENCHMARK(BM_RetraceWaits);

}  // namespace
