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

// warpfield's 320x240 planar layout on page 1, every byte written.
void set_up_320x240_planar(vga::Adapter& a) {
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
}

void scan_out_per_pixel(benchmark::State& state, vga::Adapter& a) {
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

// Scan-out of a 320x240 planar frame (warpfield's layout, page 1), per pixel.
void BM_ScanOut320x240Planar(benchmark::State& state) {
    vga::Adapter a;
    set_up_320x240_planar(a);
    scan_out_per_pixel(state, a);
}
BENCHMARK(BM_ScanOut320x240Planar);

// The same frame split at line 300 (the status bar of a split-screen
// program) and panned by one pixel: the line-by-line path.
void BM_ScanOut320x240SplitAndPanned(benchmark::State& state) {
    vga::Adapter a;
    set_up_320x240_planar(a);
    a.out16(0x3D4, 0x2C18);  // line compare 12Ch = 300 (bit 8 in CR07 already)
    a.out16(0x3D4, 0x0109);  // two lines a row, line compare bit 9 clear
    (void)a.in8(0x3DA);
    a.out8(0x3C0, 0x33);
    a.out8(0x3C0, 0x02);
    scan_out_per_pixel(state, a);
}
BENCHMARK(BM_ScanOut320x240SplitAndPanned);

// Whole frames as the machine takes them, line capture on, from one display
// end to the next: the adapter's own frame handler takes each. `writes` runs
// in the horizontal blank of every displayed line.
template <typename Writes>
void frames_through_display_end(benchmark::State& state, vga::Adapter& a, Writes writes) {
    a.set_line_capture(true);
    vga::Frame f;
    a.set_frame_handler([&f](vga::Adapter& adapter) { adapter.take_frame(f); });
    a.advance_to(a.next_retrace_start_ps() + 1);
    const vga::Timing& t = a.timing();
    for (auto _ : state) {
        const std::int64_t line0 = a.next_retrace_start_ps() - t.retrace_start_line * t.line_ps;
        for (int l = 0; l < t.display_lines; ++l) {
            a.advance_to(line0 + l * t.line_ps + t.line_ps * 9 / 10);
            writes(a, l);
        }
        a.advance_to(line0 + t.retrace_start_line * t.line_ps + 1);
        benchmark::DoNotOptimize(f.pixels.data());
    }
    state.SetItemsProcessed(state.iterations() * f.width * f.height);
}

// A frame with no change while it is displayed, taken at its display end:
// what a frame cost when it was scanned whole at the retrace.
void BM_FrameUnchanged320x240(benchmark::State& state) {
    vga::Adapter a;
    set_up_320x240_planar(a);
    frames_through_display_end(state, a, [](vga::Adapter&, int) {});
}
BENCHMARK(BM_FrameUnchanged320x240);

// The same with a store to the hidden page in every line: nothing visible
// changes, but every store after a line's end catches the lines up.
void BM_FrameStoresEveryLine320x240(benchmark::State& state) {
    vga::Adapter a;
    set_up_320x240_planar(a);
    a.out16(0x3D4, 0x000C);  // page 0 on view; page 1 (from 4B00h) hidden
    frames_through_display_end(state, a, [](vga::Adapter& adapter, int l) {
        adapter.cpu_write(0x4B00 + static_cast<std::uint32_t>(l) * 40, 1);
    });
}
BENCHMARK(BM_FrameStoresEveryLine320x240);

// Raster bars: a DAC colour written in the horizontal blank of every line,
// so every frame row has a palette of its own.
void BM_FrameDacChangeEveryLine320x240(benchmark::State& state) {
    vga::Adapter a;
    set_up_320x240_planar(a);
    frames_through_display_end(state, a, [](vga::Adapter& adapter, int l) {
        adapter.out8(0x3C8, 0);
        adapter.out8(0x3C9, static_cast<std::uint8_t>(l & 63));
        adapter.out8(0x3C9, 0);
        adapter.out8(0x3C9, 0);
    });
}
BENCHMARK(BM_FrameDacChangeEveryLine320x240);

// A latch copy, per byte: a read that loads the latches and a store in write
// mode 1, the way a Mode X program copies tiles kept off screen (four pixels
// a byte).
void BM_LatchCopyByte(benchmark::State& state) {
    vga::Adapter a;
    set_up_320x240_planar(a);
    a.out16(0x3CE, 0x4105);
    std::uint32_t i = 0;
    for (auto _ : state) {
        (void)a.cpu_read(0xC000 + (i & 0x3FFF));
        a.cpu_write(i & 0x3FFF, 0);
        ++i;
    }
    benchmark::DoNotOptimize(a.planes().at(0, 0));
}
BENCHMARK(BM_LatchCopyByte);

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

// Fixed counts, for counting instructions with callgrind: a path's cost a
// call is the difference between the two runs of a pair over the smaller
// count, the set-up cancelling out (docs/performance.md, "Instructions on
// the hot paths").
BENCHMARK(BM_PutPixelThroughPorts)->Iterations(100000);
BENCHMARK(BM_PutPixelThroughPorts)->Iterations(200000);
BENCHMARK(BM_ScanOut320x240Planar)->Iterations(200);
BENCHMARK(BM_ScanOut320x240Planar)->Iterations(400);
BENCHMARK(BM_ScanOut320x240SplitAndPanned)->Iterations(200);
BENCHMARK(BM_ScanOut320x240SplitAndPanned)->Iterations(400);
BENCHMARK(BM_ScanOut720x400Text)->Iterations(20);
BENCHMARK(BM_ScanOut720x400Text)->Iterations(40);

}  // namespace
