// The window host: one SDL2 window that is the whole screen of the emulated
// machine. It opens in the VGA's 80x25 text mode, showing what the program
// prints with the 8x16 VGA font and a blinking cursor, and turns to graphics
// at the mode switch. Either picture is shown at 4:3, as on a monitor.
#include <SDL.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "host/console_font.hpp"
#include "host/host.hpp"
#include "host/picture_fit.hpp"
#include "host/text_console.hpp"
#include "host/window/window_keys.hpp"

namespace host {
namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

// Text mode 03h with the 8x16 font: 640x400 pixels, shown at 4:3 like the
// 320x200 graphics mode it shares its timing with.
constexpr int text_width_px = TextConsole::columns * ConsoleFont::width_px;  // 640
constexpr int text_height_px = TextConsole::rows * 16;                       // 400

// Attribute 07h: light grey on black, through the default text palette.
constexpr std::uint32_t text_foreground = 0xFFAAAAAA;
constexpr std::uint32_t text_background = 0xFF000000;

// The BIOS sets the cursor to scan lines 13-14 of a 16-line cell (CR0A=0Dh,
// CR0B=0Eh). The VGA toggles it every 8 frames: at the text mode's 70 Hz that
// is every ~114 ms.
constexpr int cursor_first_line = 13;
constexpr int cursor_last_line = 14;
constexpr auto cursor_half_period = 114ms;

// Frames can come faster than the host's monitor shows them (70 Hz modes on a
// 60 Hz monitor, or a virtual clock running free): the window is redrawn at
// most once a refresh, always with the latest frame.
constexpr int assumed_refresh_hz = 60;

// Pixels are 0xFFRRGGBB; the format has no alpha, so nothing is blended.
SDL_Texture* new_texture(SDL_Renderer* renderer, int access, int width, int height,
                         SDL_ScaleMode scale) {
    SDL_Texture* texture =
        SDL_CreateTexture(renderer, SDL_PIXELFORMAT_RGB888, access, width, height);
    if (texture) {
        SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_NONE);
        SDL_SetTextureScaleMode(texture, scale);
    }
    return texture;
}

bool env_set(const char* name) {
    const char* value = std::getenv(name);
    return value && *value;
}

// Starts SDL's video on a real display. Without a choice from the user
// (SDL_VIDEODRIVER), only the display servers the environment names are tried,
// or the console's KMS when there is none; SDL would otherwise fall back to an
// invisible off-screen window, and probing Wayland without a compositor prints
// errors.
bool init_video(std::string* why) {
    // The platform owns SIGINT and SIGTERM; SDL must not turn them into quit events.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    const bool user_choice = env_set("SDL_VIDEODRIVER");
    if (!user_choice) {
        std::string drivers;
        if (env_set("DISPLAY")) {
            drivers = "x11";
        }
        if (env_set("WAYLAND_DISPLAY")) {
            drivers += drivers.empty() ? "wayland" : ",wayland";
        }
        SDL_SetHint(SDL_HINT_VIDEODRIVER, drivers.empty() ? "kmsdrm" : drivers.c_str());
    }
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        if (why) {
            *why = "cannot open a window";
            if (env_set("DISPLAY")) {
                *why += std::string(" on display ") + std::getenv("DISPLAY");
            }
            *why += std::string(": ") + SDL_GetError();
        }
        return false;
    }
    const std::string_view driver = SDL_GetCurrentVideoDriver();
    if (!user_choice && (driver == "offscreen" || driver == "dummy")) {
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        if (why) {
            *why = "cannot open a window: no display (DISPLAY and WAYLAND_DISPLAY are unset)";
        }
        return false;
    }
    return true;
}

class WindowHost final : public Host {
public:
    bool open(const HostOptions& options, std::string* why);
    ~WindowHost() override { close_window(); }

    void console_write(std::string_view text) override;
    bool begin_graphics(std::string* why) override;
    void present(const vga::Frame& frame) override;
    Events pump() override;
    Events wait(std::int64_t timeout_ns) override;
    void shutdown() override;

private:
    bool closed() const { return !window_ || shut_down_; }
    void close_window();
    void handle(const SDL_Event& event, Events& out);
    void toggle_fullscreen();
    bool cursor_visible(Clock::time_point now) const;
    Clock::time_point next_redraw(Clock::time_point now) const;
    void redraw_if_due(Clock::time_point now);
    void draw_text_screen(bool cursor);
    void draw(Clock::time_point now);
    void show(SDL_Texture* texture, int width, int height, int shape_w, int shape_h);
    SDL_Texture* frame_texture(int width, int height);

    SDL_Window* window_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
    SDL_Texture* text_texture_ = nullptr;
    SDL_Texture* frame_texture_ = nullptr;
    SDL_Texture* scaled_texture_ = nullptr;  // the nearest-neighbour enlargement
    int frame_texture_w_ = 0, frame_texture_h_ = 0;
    int scaled_w_ = 0, scaled_h_ = 0;
    bool video_initialised_ = false;
    bool shut_down_ = false;

    TextConsole console_;
    bool graphics_ = false;

    // What is on screen and what should be.
    std::uint64_t drawn_revision_ = ~std::uint64_t{0};
    bool drawn_cursor_ = false;
    bool frame_pending_ = false;  // a frame came that is not on screen yet
    bool expose_pending_ = true;  // the window needs repainting (resize, expose)

    // A keypad key types a digit with NumLock on and is a cursor key with it
    // off, and SDL's idea of NumLock can lag the display server's. So a keypad
    // key-down is held until the next event: if that is the text it typed,
    // the text is the key.
    std::optional<KeyRecord> held_keypad_;
    Clock::time_point last_draw_{};
    Clock::duration min_draw_interval_ = Clock::duration(1s) / assumed_refresh_hz;
    Clock::time_point cursor_epoch_ = Clock::now();

    // The latest frame, as 0xFFRRGGBB pixels.
    std::vector<std::uint32_t> argb_;
    int frame_w_ = 0, frame_h_ = 0;
    int frame_shape_w_ = 4, frame_shape_h_ = 3;
};

bool WindowHost::open(const HostOptions& options, std::string* why) {
    auto fail = [&](const char* what) {
        if (why) {
            *why = std::string(what) + ": " + SDL_GetError();
        }
        close_window();
        return false;
    };
    if (!init_video(why)) {
        return false;
    }
    video_initialised_ = true;

    SDL_Rect desktop{};
    if (SDL_GetDisplayUsableBounds(0, &desktop) != 0) {
        desktop = {};
    }
    const Size size = initial_window_size(desktop.w, desktop.h);
    window_ =
        SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                         size.width, size.height, SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    if (!window_) {
        return fail("cannot open a window");
    }
    // No vsync: the emulated retrace sets the pace, not the host's monitor.
    renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_ACCELERATED);
    if (!renderer_) {
        renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
    }
    if (!renderer_) {
        return fail("cannot draw in the window");
    }
    text_texture_ = new_texture(renderer_, SDL_TEXTUREACCESS_STREAMING, text_width_px,
                                text_height_px, SDL_ScaleModeNearest);
    if (!text_texture_) {
        return fail("cannot draw in the window");
    }
    SDL_DisplayMode mode{};
    const int display = SDL_GetWindowDisplayIndex(window_);
    if (display >= 0 && SDL_GetCurrentDisplayMode(display, &mode) == 0 && mode.refresh_rate > 0) {
        // A little under one refresh, so that no refresh goes without a picture.
        min_draw_interval_ = Clock::duration(1s) * 9 / (10 * mode.refresh_rate);
    }
    SDL_ShowCursor(SDL_DISABLE);  // a full-screen session has no mouse pointer
    SDL_StartTextInput();
    vga_text_font();  // fail now, not at the first print, if the build is broken
    draw(Clock::now());
    return true;
}

// Closes the window. A window needs nothing restored after a signal (the
// display server removes it when the process ends), so restore_from_signal()
// keeps the default, which does nothing: SDL and Xlib calls are not safe in a
// signal handler (one that interrupts Xlib deadlocks on its lock).
void WindowHost::shutdown() {
    shut_down_ = true;
    close_window();
}

void WindowHost::close_window() {
    for (SDL_Texture** t : {&scaled_texture_, &frame_texture_, &text_texture_}) {
        if (*t) {
            SDL_DestroyTexture(*t);
            *t = nullptr;
        }
    }
    if (renderer_) {
        SDL_DestroyRenderer(renderer_);
        renderer_ = nullptr;
    }
    if (window_) {
        SDL_DestroyWindow(window_);
        window_ = nullptr;
    }
    if (video_initialised_) {
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        video_initialised_ = false;
    }
}

void WindowHost::console_write(std::string_view text) {
    console_.write(text);
    cursor_epoch_ = Clock::now();  // a cursor that has just moved is shown at once
    if (!graphics_) {
        redraw_if_due(Clock::now());
    }
}

bool WindowHost::begin_graphics(std::string* why) {
    if (closed()) {
        if (why) {
            *why = "the window is closed";
        }
        return false;
    }
    graphics_ = true;
    argb_.clear();
    frame_w_ = frame_h_ = 0;
    draw(Clock::now());  // black until the first frame
    return true;
}

void WindowHost::present(const vga::Frame& frame) {
    if (closed() || !graphics_ || frame.width <= 0 || frame.height <= 0) {
        return;
    }
    std::array<std::uint32_t, 256> argb_of{};
    for (std::size_t i = 0; i < argb_of.size(); ++i) {
        const vga::Rgb& c = frame.palette[i];
        argb_of[i] = 0xFF000000u | std::uint32_t{c.r} << 16 | std::uint32_t{c.g} << 8 | c.b;
    }
    frame_w_ = frame.width;
    frame_h_ = frame.height;
    frame_shape_w_ = frame.width * std::max(frame.aspect_x, 1);
    frame_shape_h_ = frame.height * std::max(frame.aspect_y, 1);
    argb_.resize(frame.pixels.size());
    std::transform(frame.pixels.begin(), frame.pixels.end(), argb_.begin(),
                   [&](std::uint8_t index) { return argb_of[index]; });
    frame_pending_ = true;
    redraw_if_due(Clock::now());
}

Events WindowHost::pump() {
    Events out;
    if (closed()) {
        return out;
    }
    SDL_Event event;
    while (SDL_PollEvent(&event)) {
        handle(event, out);
    }
    if (held_keypad_) {  // no text came with it: a cursor key
        out.keys.push_back(*std::exchange(held_keypad_, std::nullopt));
    }
    redraw_if_due(Clock::now());
    return out;
}

Events WindowHost::wait(std::int64_t timeout_ns) {
    const auto deadline =
        Clock::now() + std::chrono::nanoseconds(std::max<std::int64_t>(timeout_ns, 0));
    for (;;) {
        Events out = pump();
        const auto now = Clock::now();
        if (closed() || !out.keys.empty() || out.quit || now >= deadline) {
            return out;
        }
        // Sleep in SDL until an event, the deadline or the next thing to draw
        // (cursor blink, a held-back frame), whichever comes first.
        const auto until = std::min(deadline, next_redraw(now));
        const auto ms = std::chrono::ceil<std::chrono::milliseconds>(until - now).count();
        SDL_Event event;
        if (SDL_WaitEventTimeout(&event, static_cast<int>(std::clamp<std::int64_t>(ms, 1, 1000)))) {
            handle(event, out);
            if (!out.keys.empty() || out.quit) {
                Events more = pump();
                out.keys.insert(out.keys.end(), more.keys.begin(), more.keys.end());
                out.quit = out.quit || more.quit;
                return out;
            }
        }
    }
}

void WindowHost::handle(const SDL_Event& event, Events& out) {
    if (held_keypad_ && event.type != SDL_TEXTINPUT) {
        out.keys.push_back(*std::exchange(held_keypad_, std::nullopt));
    }
    held_keypad_.reset();  // or the text that follows stands for it
    switch (event.type) {
        case SDL_QUIT:
            out.quit = true;
            break;
        case SDL_WINDOWEVENT:
            if (event.window.event == SDL_WINDOWEVENT_CLOSE) {
                out.quit = true;
            } else {
                expose_pending_ = true;  // resized, exposed, restored ...
            }
            break;
        case SDL_KEYDOWN: {
            const SDL_Keysym& key = event.key.keysym;
            if (key.scancode == SDL_SCANCODE_RETURN && (key.mod & KMOD_ALT)) {
                toggle_fullscreen();
            } else if (auto record = key_for_keydown(key)) {
                if (key.scancode >= SDL_SCANCODE_KP_1 && key.scancode <= SDL_SCANCODE_KP_PERIOD) {
                    held_keypad_ = record;
                } else {
                    out.keys.push_back(*record);
                }
            }
            break;
        }
        case SDL_TEXTINPUT: {
            const auto typed = keys_for_text(event.text.text);
            out.keys.insert(out.keys.end(), typed.begin(), typed.end());
            break;
        }
        default:
            break;
    }
}

void WindowHost::toggle_fullscreen() {
    const bool full = SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP;
    SDL_SetWindowFullscreen(window_, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
    expose_pending_ = true;
}

bool WindowHost::cursor_visible(Clock::time_point now) const {
    return ((now - cursor_epoch_) / cursor_half_period) % 2 == 0;
}

Clock::time_point WindowHost::next_redraw(Clock::time_point now) const {
    if (graphics_) {
        return frame_pending_ ? last_draw_ + min_draw_interval_ : Clock::time_point::max();
    }
    const auto phases = (now - cursor_epoch_) / cursor_half_period;
    return cursor_epoch_ + (phases + 1) * cursor_half_period;
}

void WindowHost::redraw_if_due(Clock::time_point now) {
    if (closed()) {
        return;
    }
    bool due = expose_pending_;
    if (graphics_) {
        due = due || (frame_pending_ && now - last_draw_ >= min_draw_interval_);
    } else {
        due = due || console_.revision() != drawn_revision_ || cursor_visible(now) != drawn_cursor_;
    }
    if (due) {
        draw(now);
    }
}

void WindowHost::draw(Clock::time_point now) {
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
    SDL_RenderClear(renderer_);
    if (!graphics_) {
        const bool cursor = cursor_visible(now);
        draw_text_screen(cursor);
        drawn_revision_ = console_.revision();
        drawn_cursor_ = cursor;
        show(text_texture_, text_width_px, text_height_px, 4, 3);
    } else if (!argb_.empty()) {
        if (SDL_Texture* texture = frame_texture(frame_w_, frame_h_)) {
            SDL_UpdateTexture(texture, nullptr, argb_.data(), frame_w_ * 4);
            show(texture, frame_w_, frame_h_, frame_shape_w_, frame_shape_h_);
        }
    }
    SDL_RenderPresent(renderer_);
    frame_pending_ = false;
    expose_pending_ = false;
    last_draw_ = now;
}

void WindowHost::draw_text_screen(bool cursor) {
    void* raw = nullptr;
    int pitch_bytes = 0;
    if (SDL_LockTexture(text_texture_, nullptr, &raw, &pitch_bytes) != 0) {
        return;
    }
    const ConsoleFont& font = vga_text_font();
    const int cell_h = std::min(font.height_px(), text_height_px / TextConsole::rows);
    auto* base = static_cast<std::uint8_t*>(raw);
    for (int row = 0; row < TextConsole::rows; ++row) {
        for (int column = 0; column < TextConsole::columns; ++column) {
            const auto glyph = font.rows(font.glyph_for(console_.at(column, row)));
            const bool has_cursor =
                cursor && row == console_.cursor_row() && column == console_.cursor_column();
            for (int line = 0; line < cell_h; ++line) {
                std::uint8_t bits = glyph[line];
                if (has_cursor && line >= cursor_first_line && line <= cursor_last_line) {
                    bits = 0xFF;
                }
                auto* out =
                    reinterpret_cast<std::uint32_t*>(base + (row * cell_h + line) * pitch_bytes) +
                    column * ConsoleFont::width_px;
                for (int x = 0; x < ConsoleFont::width_px; ++x) {
                    out[x] = (bits & (0x80 >> x)) ? text_foreground : text_background;
                }
            }
        }
    }
    SDL_UnlockTexture(text_texture_);
}

SDL_Texture* WindowHost::frame_texture(int width, int height) {
    if (frame_texture_ && frame_texture_w_ == width && frame_texture_h_ == height) {
        return frame_texture_;
    }
    if (frame_texture_) {
        SDL_DestroyTexture(frame_texture_);
    }
    frame_texture_ =
        new_texture(renderer_, SDL_TEXTUREACCESS_STREAMING, width, height, SDL_ScaleModeNearest);
    frame_texture_w_ = width;
    frame_texture_h_ = height;
    return frame_texture_;
}

// Puts a picture on the window at 4:3 (shape_w:shape_h), letterboxed. It is
// enlarged by whole factors without smoothing into scaled_texture_, then that
// is reduced smoothly to the final size, so every source pixel shows as an
// equal sharp block even at scales like 4.8.
void WindowHost::show(SDL_Texture* texture, int width, int height, int shape_w, int shape_h) {
    int out_w = 0, out_h = 0;
    if (SDL_GetRendererOutputSize(renderer_, &out_w, &out_h) != 0) {
        return;
    }
    const Rect where = fit_picture(out_w, out_h, 1, 1, shape_w, shape_h);
    if (where.width <= 0 || where.height <= 0) {
        return;
    }
    const SDL_Rect dst{where.x, where.y, where.width, where.height};
    const Prescale k = sharp_prescale(width, height, where.width, where.height);
    const int scaled_w = width * k.x, scaled_h = height * k.y;
    const bool exact = scaled_w == where.width && scaled_h == where.height;
    if (exact || !SDL_RenderTargetSupported(renderer_)) {
        SDL_RenderCopy(renderer_, texture, nullptr, &dst);
        return;
    }
    if (!scaled_texture_ || scaled_w_ != scaled_w || scaled_h_ != scaled_h) {
        if (scaled_texture_) {
            SDL_DestroyTexture(scaled_texture_);
        }
        scaled_texture_ = new_texture(renderer_, SDL_TEXTUREACCESS_TARGET, scaled_w, scaled_h,
                                      SDL_ScaleModeLinear);
        scaled_w_ = scaled_w;
        scaled_h_ = scaled_h;
        if (!scaled_texture_) {
            SDL_RenderCopy(renderer_, texture, nullptr, &dst);
            return;
        }
    }
    SDL_SetRenderTarget(renderer_, scaled_texture_);
    SDL_RenderCopy(renderer_, texture, nullptr, nullptr);
    SDL_SetRenderTarget(renderer_, nullptr);
    SDL_RenderCopy(renderer_, scaled_texture_, nullptr, &dst);
}

}  // namespace

std::unique_ptr<Host> make_window_host(const HostOptions& options, std::string* why) {
    auto window = std::make_unique<WindowHost>();
    if (!window->open(options, why)) {
        return nullptr;
    }
    return window;
}

bool window_reachable() {
    if (!env_set("DISPLAY") && !env_set("WAYLAND_DISPLAY")) {
        return false;
    }
    if (!init_video(nullptr)) {
        return false;
    }
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return true;
}

}  // namespace host
