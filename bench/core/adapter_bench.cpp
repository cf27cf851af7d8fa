// The adapter and the port path, in-process.
#include <benchmark/benchmark.h>

#include "display/display.hpp"
#include "display/program.hpp"
#include "platform/machine.hpp"
#include "vga/adapter.hpp"
#include "warpfield/layout.hpp"

// The display layer works in the running program's layout: here warpfield's, the
// program that draws with put_pixel. No program runs.
const program_info this_program = {"adapter_bench", "", nullptr, warpfield_layout};

namespace {

// Scan-out of a 320x240 planar frame (warpfield's layout, page 1), per pixel.
void BM_ScanOut320x240Planar(benchmark::State& state) {
    vga::Adapter a;
    a.set_mode_13h();
    a.out16(0x3C4, 0x0604);
    a.out16(0x3D4, 0xE317);
    a.out16(0x3D4, 0x0014);
    a.out8(0x3C2, 0xE3);
    for (std::uint16_t w :
         {0x2C11, 0x0D06, 0x3E07, 0xEA10, 0xAC11, 0xDF12, 0xE715, 0x0616, 0x4B0C}) {
        a.out16(0x3D4, w);
    }
    a.out16(0x3C4, 0x0F02);
    for (std::uint32_t o = 0; o < 0x10000; ++o) {
        a.cpu_write(o, static_cast<std::uint8_t>(o * 13));
    }
    a.advance_to(a.next_retrace_start_ps());
    vga::Frame f;
    for (auto _ : state) {
        a.scan_out(f);
        benchmark::DoNotOptimize(f.pixels.data());
    }
    state.SetItemsProcessed(state.iterations() * f.width * f.height);
    // Pixels per second, inverted: seconds per pixel; counted in billions it reads as ns.
    state.counters["ns_per_pixel"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * f.width * f.height / 1e9,
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_ScanOut320x240Planar);

// Scan-out of the 80x25 text screen, 720x400 with 9-dot characters, per
// pixel: every cell a different character and attribute, blinking ones
// included, the cursor on.
void BM_ScanOut720x400Text(benchmark::State& state) {
    vga::Adapter a;
    a.set_mode_03h();
    for (std::uint32_t cell = 0; cell < 80 * 25; ++cell) {
        a.bus_write(0xB8000 + cell * 2, static_cast<std::uint8_t>(cell * 7));
        a.bus_write(0xB8000 + cell * 2 + 1, static_cast<std::uint8_t>(cell * 13));
    }
    a.advance_to(a.next_retrace_start_ps());
    vga::Frame f;
    for (auto _ : state) {
        a.scan_out(f);
        benchmark::DoNotOptimize(f.pixels.data());
    }
    state.SetItemsProcessed(state.iterations() * f.width * f.height);
    state.counters["ns_per_pixel"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * f.width * f.height / 1e9,
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_ScanOut720x400Text);

// One put_pixel through the whole port path: two port-library calls and a
// store through the window handle, each charged to the virtual clock.
void BM_PutPixelThroughPorts(benchmark::State& state) {
    platform::MachineConfig config;
    platform::install_machine(std::make_unique<platform::Machine>(std::move(config)));
    platform::machine().set_mode_13h();
    display = display_state{};
    display.frame_buffer = video_pointer::window();
    planar_mode_on();
    timing_320x240();
    set_draw_page(1);
    std::int32_t i = 0;
    for (auto _ : state) {
        put_pixel(i % 320, (i / 320) % 240, i);
        ++i;
    }
    platform::install_machine(nullptr);
}
BENCHMARK(BM_PutPixelThroughPorts);

}  // namespace
