// The window's own scaler where there is no GPU: one whole frame enlarged to
// the default window, a whole multiple (warpfield's 320x240 at 4x) and not
// (tilepan's 320x200 at 4x across, 4.8x down, with a blended seam row for
// four source rows in five), and finding what changed between two frames.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "host/picture_change.hpp"
#include "host/sharp_scaler.hpp"

namespace {

std::vector<std::uint8_t> noise(int w, int h) {
    std::vector<std::uint8_t> p(static_cast<std::size_t>(w) * h);
    std::uint32_t seed = 1;
    for (auto& v : p) {
        seed = seed * 69069 + 5;
        v = static_cast<std::uint8_t>(seed >> 24);
    }
    return p;
}

void scale_whole_frame(benchmark::State& state, int src_w, int src_h) {
    const int dst_w = 1280, dst_h = 960;
    const auto indices = noise(src_w, src_h);
    std::vector<std::uint32_t> colours(256);
    for (std::uint32_t i = 0; i < 256; ++i) {
        colours[i] = i * 0x010305u;
    }
    std::vector<std::uint32_t> window(static_cast<std::size_t>(dst_w) * dst_h);
    host::SharpScaler scaler;
    scaler.configure(src_w, src_h, dst_w, dst_h);
    for (auto _ : state) {
        scaler.draw(indices.data(), colours.data(), {0, 0, src_w, src_h}, window.data(), dst_w);
        benchmark::DoNotOptimize(window.data());
    }
    state.SetItemsProcessed(state.iterations() * dst_w * dst_h);
}

void BM_Scale320x240To1280x960(benchmark::State& state) {
    scale_whole_frame(state, 320, 240);
}
void BM_Scale320x200To1280x960(benchmark::State& state) {
    scale_whole_frame(state, 320, 200);
}

void BM_ChangedPixelsOneStar(benchmark::State& state) {
    vga::Frame a;
    a.width = 320;
    a.height = 240;
    a.pixels = noise(320, 240);
    vga::Frame b = a;
    b.pixels[120 * 320 + 200] ^= 1;
    for (auto _ : state) {
        benchmark::DoNotOptimize(host::changed_pixels(a, b));
    }
}

BENCHMARK(BM_Scale320x240To1280x960);
BENCHMARK(BM_Scale320x200To1280x960);
BENCHMARK(BM_ChangedPixelsOneStar);

}  // namespace
