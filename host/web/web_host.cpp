// The browser's host. The page (web/page.js) hands it to the module as
// Module.page; these few calls are all that passes between them:
//   frameReady(image, x, y, w, h, graphics)  a new frame, at its own size: the page puts the
//                               rectangle that changed (image null: nothing did) on its canvas
//   present(rgba, w, h, graphics)  virtual clock only: every frame at its own size, for the
//                               page's log of frames
//   takeKey() / takeRequests()  what the user typed or asked for since the last look
//   wait(ms), frameShown()      promises: a timeout cut short by a key, the next animation frame
//   paused(on), ended()         the machine's state, for the page's buttons
//   inspection(json)            while the page's inspector is open: the machine as it
//                               stands, a few times a second (host/web/web_inspection.hpp)
#include "host/web/web_host.hpp"

#include <emscripten.h>

#include <cstdint>

#include "host/inspection.hpp"
#include "host/key_record.hpp"
#include "host/pc_keys.hpp"
#include "host/web/web_inspection.hpp"
#include "host/web/web_screen.hpp"
#include "vga/inspect.hpp"

// clang-format off
EM_JS(void, web_frame_ready,
      (const std::uint8_t* rgba, int width, int height, int x, int y, int w, int h, int graphics), {
    const image = rgba ? new ImageData(new Uint8ClampedArray(HEAPU8.buffer, rgba, width * height * 4),
                                       width, height)
                       : null;
    Module.page.frameReady(image, x, y, w, h, graphics !== 0);
});
EM_JS(void, web_present, (const std::uint8_t* rgba, int width, int height, int graphics), {
    Module.page.present(HEAPU8.subarray(rgba, rgba + width * height * 4), width, height,
                        graphics !== 0);
});
EM_JS(int, web_take_key, (), { return Module.page.takeKey(); });
EM_JS(int, web_take_requests, (), { return Module.page.takeRequests(); });
EM_JS(void, web_paused, (int on), { Module.page.paused(on !== 0); });
EM_JS(void, web_ended, (), { Module.page.ended(); });
EM_JS(void, web_inspection, (const char* json, const std::uint8_t* memory, int bytes), {
    Module.page.inspection(UTF8ToString(json), HEAPU8.slice(memory, memory + bytes));
});
EM_ASYNC_JS(void, web_wait, (double ms), { await Module.page.wait(ms); });
EM_ASYNC_JS(void, web_frame_shown, (), { await Module.page.frameShown(); });
// clang-format on

namespace host {

namespace {

// What takeKey() packs: the keys held in bits 16-17 (Held), and either a
// named key (bit 8 set, PcKey in bits 0-7) or a character (bits 0-7).
constexpr int named_key_bit = 0x100;
// What takeRequests() packs.
constexpr int request_pause = 1;
constexpr int request_screenshot = 2;
constexpr int request_step = 4;    // run one frame and pause
constexpr int request_slower = 8;  // the next slower speed (after 1/16, full speed)

// The page's inspector draws five times a second (as often as a reader can
// follow a changing value, and within the 10 points of a core the open
// inspector may cost: docs/performance.md): a copy of the machine at
// every display end would be 60 to 70 a second for nothing.
constexpr double inspection_interval_ms = 200;

bool inspector_open = false;  // the page's inspector, set by web_set_inspecting()

std::optional<KeyRecord> decode_key(int packed) {
    const auto held = static_cast<Held>((packed >> 16) & 3);
    const int value = packed & 0xFF;
    if ((packed & named_key_bit) != 0) {
        if (value >= static_cast<int>(PcKey::count)) {
            return std::nullopt;
        }
        return key_record(static_cast<PcKey>(value), held);
    }
    const PcCode code = pc_code_for_char(static_cast<char>(value), held);
    if (code == 0) {
        return std::nullopt;
    }
    return key_record(code);
}

class WebHost final : public Host {
public:
    explicit WebHost(bool virtual_time) : virtual_(virtual_time) {}

    // The console stream writes the text (the page shows it below the
    // picture); the picture shows it on the text screen.
    void console_write(std::string_view) override {}
    bool begin_graphics(std::string*) override {
        graphics_ = true;
        return true;
    }
    bool shows_text() const override { return true; }

    // Each frame is put on the page's canvas as it comes, the rectangle that
    // changed only; the browser shows the canvas at its next display frame.
    void present(const vga::Frame& frame) override {
        log_.presented(static_cast<std::int64_t>(emscripten_get_now() * 1e6));
        const Rect r = screen_.show(frame);
        if (virtual_ && screen_.has_frame()) {
            // The canvas is this frame whole, as RGBA: the page logs it.
            web_present(screen_.canvas(), screen_.width(), screen_.height(), graphics_ ? 1 : 0);
        }
        web_frame_ready(r.width > 0 ? screen_.canvas() : nullptr, screen_.width(), screen_.height(),
                        r.x, r.y, r.width, r.height, graphics_ ? 1 : 0);
        if (virtual_) {
            // The virtual clock never waits: the page shows this frame, and
            // takes its events, for an animation frame before the next one
            // is made.
            web_frame_shown();
        }
    }

    Events pump() override {
        Events events = requests();
        for (int packed = web_take_key(); packed >= 0; packed = web_take_key()) {
            if (const auto key = decode_key(packed)) {
                events.keys.push_back(*key);
            }
        }
        return events;
    }

    static Events requests() {
        Events events;
        const int requests = web_take_requests();
        events.toggle_pause = (requests & request_pause) != 0;
        events.screenshot = (requests & request_screenshot) != 0;
        events.step = (requests & request_step) != 0;
        if ((requests & request_slower) != 0) {
            events.slow_factor = slower_than_now;
        }
        return events;
    }

    // Keys go to the machine only at a retrace (its pump there), each after
    // the same loop frame (keyboard poll) in a run and in its replay: the
    // page notes the loop frame each key goes in at, and its shared link
    // hands the keys on at retraces after the same loop frames. A wait hands
    // on the page's requests only (pause, screenshot, step, speed).
    Events wait(std::int64_t timeout_ns) override {
        web_wait(static_cast<double>(timeout_ns) / 1e6);
        return requests();
    }

    // A browser has no precise sleep that does not hold its page, only its
    // timers: the clock waits for an instant in one wait(), a single yield
    // to the page, and reads the time on waking.
    void sleep_precisely(std::int64_t ns) override { web_wait(static_cast<double>(ns) / 1e6); }
    bool sleeps_precisely() const override { return false; }

    void set_paused(bool on) override { web_paused(on ? 1 : 0); }

    void shutdown() override {
        if (!shut_down_) {
            shut_down_ = true;
            web_ended();
        }
    }

    const PresentLog& present_log() const override { return log_; }

    // Closed, the inspector costs nothing: the machine logs no writes and
    // makes no copies while inspecting() is false.
    bool inspecting() const override { return inspector_open; }
    bool inspection_due() const override {
        return emscripten_get_now() - last_inspection_ms_ >= inspection_interval_ms;
    }
    // The registers and the rest as JSON, and video memory as the program
    // addresses it (vga::memory_view: colour indices, as the window's
    // inspector shows it) beside it.
    void inspect(const Inspection& inspection) override {
        last_inspection_ms_ = emscripten_get_now();
        vga::memory_view(inspection.adapter, memory_row_bytes(inspection.adapter), &memory_);
        web_inspection(inspection_json(inspection, memory_).c_str(), memory_.pixels.data(),
                       static_cast<int>(memory_.pixels.size()));
    }

    WebScreen& screen() { return screen_; }
    bool graphics() const { return graphics_; }

private:
    bool virtual_;
    bool graphics_ = false;  // after the mode switch every frame is a graphics frame
    bool shut_down_ = false;
    double last_inspection_ms_ = -inspection_interval_ms;
    vga::MemoryView memory_;
    WebScreen screen_;
    PresentLog log_;
};

WebHost* current_host = nullptr;

}  // namespace

std::unique_ptr<Host> make_web_host(bool virtual_time) {
    auto made = std::make_unique<WebHost>(virtual_time);
    current_host = made.get();
    return made;
}

}  // namespace host

// The page's inspector opened (1) or closed (0); the machine looks at each
// retrace.
extern "C" EMSCRIPTEN_KEEPALIVE void web_set_inspecting(int open) {
    host::inspector_open = open != 0;
}

// Where pixel (x, y) of the inspector's memory view lives (vga::pixel_place,
// as the window's inspector names it on hover): the CPU window offset in bits
// 0-15, the plane in bits 16-17, the plane offset from bit 18.
extern "C" EMSCRIPTEN_KEEPALIVE double web_pixel_place(int chained, int row_bytes, int x, int y) {
    const vga::PixelPlace p = vga::pixel_place(chained != 0, row_bytes, x, y);
    return static_cast<double>(p.window_offset) + static_cast<double>(p.plane) * 65536.0 +
           static_cast<double>(p.plane_offset) * 262144.0;
}

// The page's calls, for its tests; safe while the program waits.
//
// The frame on the page's screen at its own size, as RGBA;
// web_picture_size() gives width << 16 | height, 0 before the first frame.
extern "C" EMSCRIPTEN_KEEPALIVE const std::uint8_t* web_picture() {
    using host::current_host;
    if (!current_host || !current_host->screen().has_frame()) {
        return nullptr;
    }
    return current_host->screen().canvas();
}
extern "C" EMSCRIPTEN_KEEPALIVE int web_picture_size() {
    using host::current_host;
    if (!current_host || !current_host->screen().has_frame()) {
        return 0;
    }
    const vga::Frame& f = current_host->screen().shown();
    return f.width << 16 | f.height;
}
