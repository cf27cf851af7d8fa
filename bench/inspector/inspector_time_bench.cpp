// The inspector's watchpoints and look-back, in-process, on the program's own
// loop with the virtual clock, built once for each demo:
// - LookBackMemory: the demo runs 400 displayed frames with an inspector
//   open (a host that says so, and takes each frame's picture as the
//   window does); the look-back's frames and MiB at its default length.
// - LookBackPush: what keeping one frame costs the program's thread: a
//   320x240 page of the four planes redrawn and the frame pushed.
// - WatchpointToPausedPicture: a watchpoint on the start address (CR0C); at
//   each stop, the time from the machine's pause to the inspector's picture
//   of it drawn by the inspector's own view through SDL's software
//   renderer, as the window draws it without a GPU (the copy of the adapter
//   handed over included; the X server's copy to the screen not).
#include <SDL.h>
#include <benchmark/benchmark.h>
#include <imgui.h>

#include <chrono>
#include <deque>
#include <memory>
#include <vector>

#include "display/display.hpp"
#include "display/program.hpp"
#include "host/inspection.hpp"
#include "host/inspector/imgui_sdl_renderer.hpp"
#include "host/inspector/inspector_view.hpp"
#include "platform/frame_history.hpp"
#include "platform/key_script.hpp"
#include "platform/machine.hpp"
#include "platform/watchpoints.hpp"

namespace {

using Clock = std::chrono::steady_clock;

// The inspector's view on a surface, as --inspect-frames and a window
// without a GPU draw it.
class SoftwareView {
public:
    SoftwareView() {
        surface_ = SDL_CreateRGBSurfaceWithFormat(0, host::inspector_width, host::inspector_height,
                                                  32, SDL_PIXELFORMAT_RGBA32);
        renderer_ = SDL_CreateSoftwareRenderer(surface_);
        context_ = ImGui::CreateContext();
        ImGui::SetCurrentContext(context_);
        ImGuiIO& io = ImGui::GetIO();
        io.IniFilename = nullptr;
        io.DisplaySize = ImVec2(host::inspector_width, host::inspector_height);
        io.DeltaTime = 1.0f / 60;
        host::use_inspector_style();
        out_.open(renderer_);
        view_ = std::make_unique<host::InspectorView>(renderer_);
    }
    ~SoftwareView() {
        view_.reset();
        ImGui::DestroyContext(context_);
        SDL_DestroyRenderer(renderer_);
        SDL_FreeSurface(surface_);
    }
    void draw(const host::Inspection& in) { view_->render(in, out_); }

private:
    SDL_Surface* surface_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
    ImGuiContext* context_ = nullptr;
    host::ImGuiSdlRenderer out_;
    std::unique_ptr<host::InspectorView> view_;
};

// An open inspector: every pause is resumed at once; with a view, each stop
// is drawn and timed from the pause.
class BenchHost final : public host::Host {
public:
    explicit BenchHost(SoftwareView* view, bool open = true) : view_(view), open_(open) {}
    void console_write(std::string_view) override {}
    bool begin_graphics(std::string*) override { return true; }
    void present(const vga::Frame&) override {}
    host::Events pump() override { return {}; }
    host::Events wait(std::int64_t) override {
        host::Events e;
        e.toggle_pause = true;
        return e;
    }
    bool inspecting() const override { return open_; }
    bool inspection_due() const override { return false; }
    void set_paused(bool paused) override {
        if (paused) {
            paused_at_ = Clock::now();
        }
    }
    void inspect(const host::Inspection& in) override {
        if (view_ && in.stop) {
            host::Inspection copy = in;  // the window host keeps its own copy
            view_->draw(copy);
            stops_us->push_back(
                std::chrono::duration<double, std::micro>(Clock::now() - paused_at_).count());
        }
    }
    void shutdown() override {}
    const host::PresentLog& present_log() const override { return log_; }

    std::vector<double>* stops_us = nullptr;

private:
    SoftwareView* view_;
    bool open_;
    Clock::time_point paused_at_{};
    host::PresentLog log_;
};

struct Ran {
    std::size_t history_frames = 0;
    std::size_t history_bytes = 0;
    std::uint64_t displayed = 0;
};

Ran run_program(SoftwareView* view, const char* watch, std::uint64_t frames,
                std::vector<double>* stops_us, bool open = true) {
    display = display_state{};
    platform::MachineConfig config;
    config.exit_throws = true;
    config.frames = frames;
    auto host = std::make_unique<BenchHost>(view, open);
    host->stops_us = stops_us;
    config.host = std::move(host);
    if (watch) {
        platform::Watchpoint w;
        std::string error;
        platform::parse_watchpoint(watch, &w, &error);
        config.watchpoints.push_back(w);
    }
    platform::KeyScript keys;
    std::string error;
    platform::parse_key_script("x +10 right", &keys, &error);
    config.keys = keys;
    platform::install_machine(std::make_unique<platform::Machine>(std::move(config)));
    try {
        this_program.main_routine();
    } catch (const platform::RunEnded&) {
    }
    Ran ran{platform::machine().history().size(), platform::machine().history().bytes(),
            platform::machine().displayed_frames()};
    platform::install_machine(nullptr);
    return ran;
}

void BM_LookBackMemory(benchmark::State& state) {
    Ran ran;
    for (auto _ : state) {
        ran = run_program(nullptr, nullptr, 400, nullptr);
    }
    state.counters["frames_kept"] = static_cast<double>(ran.history_frames);
    state.counters["MiB"] = static_cast<double>(ran.history_bytes) / (1 << 20);
    state.counters["KiB_a_frame"] =
        static_cast<double>(ran.history_bytes) / 1024 / static_cast<double>(ran.history_frames);
}
BENCHMARK(BM_LookBackMemory)->Unit(benchmark::kMillisecond)->Iterations(1);

// The program's thread a frame, the inspector open (its log and the
// look-back kept, no inspection due) against closed.
void BM_ProgramFrames(benchmark::State& state) {
    const bool open = state.range(0) != 0;
    double seconds = 0;
    std::uint64_t frames = 0;
    for (auto _ : state) {
        const auto start = Clock::now();
        frames += run_program(nullptr, nullptr, 400, nullptr, open).displayed;
        seconds += std::chrono::duration<double>(Clock::now() - start).count();
    }
    state.counters["us_a_frame"] = seconds * 1e6 / static_cast<double>(frames);
}
BENCHMARK(BM_ProgramFrames)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->MinTime(2);

void BM_LookBackPush(benchmark::State& state) {
    platform::FrameHistory history;
    vga::Adapter a;
    a.set_mode_13h();
    a.out16(vga::port::sequencer_index, 0x0604);  // unchained
    a.out16(vga::port::sequencer_index, 0x0F02);  // all planes
    vga::Frame picture;
    a.scan_out(picture);
    std::uint8_t colour = 0;
    std::uint64_t n = 0;
    for (auto _ : state) {
        state.PauseTiming();
        a.cpu_fill((n & 1) ? 0x4B00 : 0, ++colour, 19200);  // one page, every plane
        picture.pixels.assign(picture.pixels.size(), colour);
        ++picture.number;
        state.ResumeTiming();
        history.push(a, {}, picture, n, n);
        ++n;
    }
    state.counters["MiB_at_length"] = static_cast<double>(history.bytes()) / (1 << 20);
}
BENCHMARK(BM_LookBackPush)->Unit(benchmark::kMicrosecond);

void BM_WatchpointToPausedPicture(benchmark::State& state) {
    SoftwareView view;
    std::vector<double> stops_us;
    for (auto _ : state) {
        run_program(&view, "CR0C", 60, &stops_us);
    }
    std::sort(stops_us.begin(), stops_us.end());
    state.counters["stops"] = static_cast<double>(stops_us.size());
    if (!stops_us.empty()) {
        state.counters["median_ms"] = stops_us[stops_us.size() / 2] / 1000;
        state.counters["worst_ms"] = stops_us.back() / 1000;
    }
}
BENCHMARK(BM_WatchpointToPausedPicture)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
