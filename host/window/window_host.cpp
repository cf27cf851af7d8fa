// The window host: one SDL2 window that is the whole screen of the emulated
// machine. It shows what the adapter scans out, the 80x25 text screen before
// the mode switch and the graphics after it, through one path, at 4:3 as on
// a monitor.
//
// All of SDL lives on a thread of its own, the window thread: it opens the
// window, takes its events as they come and draws. The program's thread only
// leaves frames, text and requests in a mailbox and takes keys from it, so
// presenting never holds the program back. If the window falls behind, the
// newest frame wins and the ones it replaced are counted as dropped.
#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <utility>

#include "host/host.hpp"
#include "host/picture_fit.hpp"
#include "host/window/presenter.hpp"
#include "host/window/sdl_video.hpp"
#include "host/window/window_keys.hpp"

namespace host {
namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

constexpr auto title_period = 1s;

// Tests only: each present takes this much longer (milliseconds), to show
// that a slow window never slows the program.
constexpr const char* present_delay_variable = "VGA_DEMOS_TEST_PRESENT_DELAY_MS";

std::int64_t clock_ns(Clock::time_point t) {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(t.time_since_epoch()).count();
}

// When the X server goes away, Xlib calls this and then ends the process
// itself, from whichever thread noticed, with the program's thread still
// running: so we end it here, at once, in one line, with nothing half-written.
std::string lost_display_message;  // set before the handler is installed
void (*lost_display_cleanup)() = nullptr;

std::atomic<bool> display_lost{false};

int on_display_lost(Display*) {
    // SDL keeps two connections: the first to notice says it, once.
    if (!display_lost.exchange(true)) {
        ::write(STDERR_FILENO, lost_display_message.data(), lost_display_message.size());
        if (lost_display_cleanup) {
            lost_display_cleanup();
        }
    }
    _exit(1);
}

// A protocol error (a request about a window the server has just destroyed,
// say, while it closes): Xlib's default handler would print and exit() on
// the window thread, running static destructors under the program's feet.
// Nothing we ask of X is worth that; the request is simply lost.
int on_protocol_error(Display*, XErrorEvent*) {
    return 0;
}

bool any(const Events& e) {
    return !e.keys.empty() || e.quit || e.toggle_pause || e.screenshot;
}

class WindowHost final : public Host {
public:
    bool open(const HostOptions& options, std::string* why);
    ~WindowHost() override { shutdown(); }

    // The program's thread.
    // The text reaches the window as the adapter's text frames.
    void console_write(std::string_view) override {}
    bool shows_text() const override { return true; }
    bool begin_graphics(std::string* why) override;
    void present(const vga::Frame& frame) override;
    Events pump() override;
    Events wait(std::int64_t timeout_ns) override;
    void shutdown() override;
    void set_paused(bool paused) override;
    const PresentLog& present_log() const override { return log_; }

private:
    void wake_locked();

    // The window thread.
    void run(const HostOptions& options);
    bool open_window(const HostOptions& options, std::string* why);
    void close_window();
    void loop();
    void handle(const SDL_Event& event, Events& out);
    bool host_key(const SDL_KeyboardEvent& key, Events& out);
    void toggle_fullscreen();
    void update_title(Clock::time_point now, bool graphics, bool paused);

    // The mailbox between the two threads, guarded by mutex_.
    std::mutex mutex_;
    std::condition_variable changed_;
    vga::Frame pending_frame_;
    bool frame_fresh_ = false;
    vga::Frame sent_;                       // the last graphics picture given to the window
    std::uint64_t unchanged_presents_ = 0;  // presents that needed no drawing, for the title
    bool pending_is_graphics_ = false;      // a text frame is not counted in the present log
    bool graphics_ = false;
    bool paused_ = false;
    bool stop_ = false;
    Events events_;
    bool wake_posted_ = false;
    bool accepting_wakes_ = false;  // SDL's event queue is there to push to
    enum class Opening { pending, open, failed } opening_ = Opening::pending;
    std::string open_error_;
    bool window_gone_ = false;  // the window thread has ended
    PresentLog log_;

    std::thread thread_;
    std::uint32_t wake_event_ = 0;
    // On X: an eventfd the program's thread writes to wake the window thread,
    // which polls it beside the X connection. -1 elsewhere (SDL events then).
    int wake_fd_ = -1;
    Display* x_display_ = nullptr;

    // The window thread's own.
    SDL_Window* window_ = nullptr;
    std::unique_ptr<Presenter> presenter_;
    bool video_initialised_ = false;
    std::string title_;
    vga::Frame frame_;  // the newest frame taken from the mailbox
    bool was_graphics_ = false;
    bool expose_ = true;  // the whole window needs drawing (resize, expose)
    // A keypad key types a digit with NumLock on and is a cursor key with it
    // off, and SDL's idea of NumLock can lag the display server's. So a keypad
    // key-down is held until the next event: if that is the text it typed,
    // the text is the key.
    std::optional<KeyRecord> held_keypad_;
    bool swallow_p_ = false;  // Alt+P was a host key: its text is not typed
    Clock::time_point title_due_{};
    std::string title_shown_;
    std::uint64_t presents_at_title_ = 0;
    Clock::time_point title_counted_at_ = Clock::now();
    std::uint64_t presents_ = 0;
    double refresh_hz_ = 0;
    int present_delay_ms_ = 0;
};

// ---- the program's thread ---------------------------------------------------

bool WindowHost::open(const HostOptions& options, std::string* why) {
    if (const char* delay = std::getenv(present_delay_variable)) {
        present_delay_ms_ = std::clamp(std::atoi(delay), 0, 10'000);
    }
    thread_ = std::thread([this, options] { run(options); });
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [&] { return opening_ != Opening::pending; });
    if (opening_ == Opening::failed) {
        if (why) {
            *why = open_error_;
        }
        lock.unlock();
        thread_.join();
        return false;
    }
    return true;
}

// Only ever with mutex_ held, so the window thread cannot quit SDL meanwhile.
void WindowHost::wake_locked() {
    if (!accepting_wakes_ || wake_posted_) {
        return;
    }
    wake_posted_ = true;
    if (wake_fd_ >= 0) {
        const std::uint64_t one = 1;
        [[maybe_unused]] const auto written = ::write(wake_fd_, &one, sizeof one);
        return;
    }
    SDL_Event event{};
    event.type = wake_event_;
    SDL_PushEvent(&event);
}

bool WindowHost::begin_graphics(std::string* why) {
    std::lock_guard lock(mutex_);
    if (window_gone_ || stop_) {
        if (why) {
            *why = "the window is closed";
        }
        return false;
    }
    graphics_ = true;
    wake_locked();
    return true;
}

void WindowHost::present(const vga::Frame& frame) {
    if (frame.width <= 0 || frame.height <= 0) {
        return;
    }
    std::lock_guard lock(mutex_);
    if (window_gone_) {
        return;
    }
    if (graphics_ && !frame_fresh_ && frame.same_picture(sent_)) {
        // The window already has this picture (tilepan at rest, warpfield
        // blanked): it is on screen now, and nothing needs waking.
        log_.presented(clock_ns(Clock::now()));
        ++unchanged_presents_;
        return;
    }
    if (frame_fresh_ && pending_is_graphics_) {
        log_.dropped();  // the window had not taken the last one yet
    }
    pending_is_graphics_ = graphics_;
    if (graphics_) {
        sent_ = frame;
    }
    pending_frame_ = frame;  // a vector copied over another reuses its memory
    frame_fresh_ = true;
    wake_locked();
}

Events WindowHost::pump() {
    std::lock_guard lock(mutex_);
    return std::exchange(events_, {});
}

Events WindowHost::wait(std::int64_t timeout_ns) {
    const auto deadline =
        Clock::now() + std::chrono::nanoseconds(std::max<std::int64_t>(timeout_ns, 0));
    std::unique_lock lock(mutex_);
    changed_.wait_until(lock, deadline, [&] { return any(events_) || window_gone_; });
    return std::exchange(events_, {});
}

void WindowHost::set_paused(bool paused) {
    std::lock_guard lock(mutex_);
    paused_ = paused;
    wake_locked();
}

// Closes the window and ends its thread. A window needs nothing restored after
// a signal (the display server removes it when the process ends), so
// restore_from_signal() keeps the default, which does nothing: SDL and Xlib
// calls are not safe in a signal handler.
void WindowHost::shutdown() {
    {
        std::lock_guard lock(mutex_);
        stop_ = true;
        wake_locked();
    }
    if (thread_.joinable()) {
        thread_.join();
    }
}

// ---- the window thread ------------------------------------------------------

void WindowHost::run(const HostOptions& options) {
    std::string why;
    const bool ok = open_window(options, &why);
    {
        std::lock_guard lock(mutex_);
        opening_ = ok ? Opening::open : Opening::failed;
        open_error_ = why;
        accepting_wakes_ = ok;
        window_gone_ = !ok;
    }
    changed_.notify_all();
    if (ok) {
        loop();
    }
    {
        std::lock_guard lock(mutex_);
        accepting_wakes_ = false;  // before SDL goes
        window_gone_ = true;
    }
    changed_.notify_all();
    close_window();
    // SDL keeps this thread's error text in storage of its own, which only
    // its own threads free when they end: free it here, or it leaks.
    SDL_TLSCleanup();
}

bool WindowHost::open_window(const HostOptions& options, std::string* why) {
    auto fail = [&](const char* what) {
        *why = std::string(what) + ": " + SDL_GetError();
        return false;
    };
    if (!init_video(why)) {
        return false;
    }
    video_initialised_ = true;
    if (std::string_view(SDL_GetCurrentVideoDriver()) == "x11") {
        const char* display = std::getenv("DISPLAY");
        lost_display_message = options.title + ": lost the display " + (display ? display : "") +
                               " (the X server closed the connection): the run is stopped\n";
        lost_display_cleanup = options.display_lost;
        XSetIOErrorHandler(on_display_lost);
        XSetErrorHandler(on_protocol_error);
    }
    wake_event_ = SDL_RegisterEvents(1);
    if (wake_event_ == static_cast<std::uint32_t>(-1)) {
        return fail("cannot open a window");
    }
    bool gpu = options.renderer == Renderer::gpu;
    if (options.renderer == Renderer::automatic) {
        std::string gl_name;
        gpu = !opengl_is_software(&gl_name);
    }
    SDL_Rect desktop{};
    if (SDL_GetDisplayUsableBounds(0, &desktop) != 0) {
        desktop = {};
    }
    const Size size = options.scale > 0 ? Size{320 * options.scale, 240 * options.scale}
                                        : initial_window_size(desktop.w, desktop.h);
    std::uint32_t flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
    if (options.fullscreen) {
        flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    }
    title_ = options.title;
    window_ = SDL_CreateWindow(title_.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                               size.width, size.height, flags);
    if (!window_) {
        return fail("cannot open a window");
    }
    if (gpu) {
        // No vsync: the emulated retrace sets the pace, not the host's monitor.
        if (SDL_Renderer* renderer = SDL_CreateRenderer(window_, -1, SDL_RENDERER_ACCELERATED)) {
            presenter_ = make_texture_presenter(window_, renderer);
        } else if (options.renderer == Renderer::gpu) {
            std::fprintf(stderr, "%s: no GPU renderer here (%s): drawing in software\n",
                         title_.c_str(), SDL_GetError());
        }
    }
    if (!presenter_) {
        presenter_ = make_surface_presenter(window_);
    }
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (SDL_GetWindowWMInfo(window_, &info) && info.subsystem == SDL_SYSWM_X11) {
        wake_fd_ = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
        if (wake_fd_ >= 0) {
            x_display_ = info.info.x11.display;
        }
    }
    SDL_ShowCursor(SDL_DISABLE);  // a full-screen session has no mouse pointer
    SDL_StartTextInput();
    return true;
}

void WindowHost::close_window() {
    presenter_.reset();
    x_display_ = nullptr;
    if (wake_fd_ >= 0) {  // no one writes to it now: wakes stopped before
        ::close(wake_fd_);
        wake_fd_ = -1;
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

void WindowHost::loop() {
    for (;;) {
        // Sleep in SDL until an event (a key, the window, or the program's
        // wake-up), or until the title is due.
        const auto wait_ms =
            std::chrono::ceil<std::chrono::milliseconds>(title_due_ - Clock::now()).count();
        const int timeout_ms = static_cast<int>(std::clamp<std::int64_t>(wait_ms, 1, 1000));
        Events out;
        SDL_Event event;
        if (x_display_) {
            // On X, wait on the server's connection and our own wake-up at
            // once: a frame from the program then needs no trip through the
            // X server (as an SDL event would), which may itself be busy.
            bool any_event = false;
            while (SDL_PollEvent(&event)) {
                handle(event, out);
                any_event = true;
            }
            if (!any_event) {
                XFlush(x_display_);
                pollfd fds[2] = {{ConnectionNumber(x_display_), POLLIN, 0}, {wake_fd_, POLLIN, 0}};
                ::poll(fds, 2, timeout_ms);
                while (SDL_PollEvent(&event)) {
                    handle(event, out);
                }
            }
            std::uint64_t count = 0;
            [[maybe_unused]] const auto got = ::read(wake_fd_, &count, sizeof count);
        } else if (SDL_WaitEventTimeout(&event, timeout_ms)) {
            handle(event, out);
            while (SDL_PollEvent(&event)) {
                handle(event, out);
            }
        }
        if (held_keypad_) {  // no text came with it: a cursor key
            out.keys.push_back(*std::exchange(held_keypad_, std::nullopt));
        }

        bool fresh = false, fresh_graphics = false, graphics = false, paused = false;
        {
            std::lock_guard lock(mutex_);
            wake_posted_ = false;
            if (stop_) {
                return;
            }
            if (frame_fresh_) {
                std::swap(pending_frame_, frame_);
                frame_fresh_ = false;
                fresh = true;
                fresh_graphics = pending_is_graphics_;
            }
            graphics = graphics_;
            paused = paused_;
            presents_ += std::exchange(unchanged_presents_, 0);
            if (any(out)) {
                events_.merge(std::move(out));
            }
        }
        changed_.notify_all();

        const auto now = Clock::now();
        if (frame_.width == 0) {
            // Black, the text mode's size, until the first retrace.
            frame_.width = 720;
            frame_.height = 400;
            frame_.aspect_x = 20;
            frame_.aspect_y = 27;
            frame_.pixels.assign(720 * 400, 0);
            frame_.palette = {};
            expose_ = true;
        }
        if (graphics && !was_graphics_) {
            title_due_ = now;
        }
        was_graphics_ = graphics;
        if (fresh || expose_) {
            presenter_->show(frame_, std::exchange(expose_, false));
        }
        if (fresh) {
            refresh_hz_ = frame_.refresh_hz;
        }
        if (fresh_graphics) {
            ++presents_;
            {
                std::lock_guard lock(mutex_);
                log_.presented(clock_ns(Clock::now()));
            }
            if (present_delay_ms_ > 0) {
                SDL_Delay(static_cast<std::uint32_t>(present_delay_ms_));
            }
        }
        update_title(Clock::now(), graphics, paused);
    }
}

void WindowHost::update_title(Clock::time_point now, bool graphics, bool paused) {
    std::string title = title_;
    if (paused) {
        title += " - paused (Pause or Alt+P resumes)";
    } else if (graphics) {
        if (now < title_due_) {
            return;
        }
        // Frames shown over the last period.
        const double seconds = std::chrono::duration<double>(now - title_counted_at_).count();
        const double shown_per_s =
            seconds > 0 ? static_cast<double>(presents_ - presents_at_title_) / seconds : 0.0;
        presents_at_title_ = presents_;
        title_counted_at_ = now;
        title_due_ = now + title_period;
        char figures[64];
        std::snprintf(figures, sizeof figures, " - %.2f Hz - %.0f fps", refresh_hz_, shown_per_s);
        title += figures;
    } else {
        title_due_ = now + title_period;
    }
    if (title != title_shown_) {
        SDL_SetWindowTitle(window_, title.c_str());
        title_shown_ = std::move(title);
    }
}

void WindowHost::handle(const SDL_Event& event, Events& out) {
    if (held_keypad_ && event.type != SDL_TEXTINPUT) {
        out.keys.push_back(*std::exchange(held_keypad_, std::nullopt));
    }
    held_keypad_.reset();  // or the text that follows stands for it
    const bool swallow_p = std::exchange(swallow_p_, false);
    switch (event.type) {
        case SDL_QUIT:
            out.quit = true;
            break;
        case SDL_WINDOWEVENT:
            if (event.window.event == SDL_WINDOWEVENT_CLOSE) {
                out.quit = true;
            } else {
                expose_ = true;  // resized, exposed, restored ...
            }
            break;
        case SDL_KEYDOWN: {
            if (host_key(event.key, out)) {
                break;
            }
            const SDL_Keysym& key = event.key.keysym;
            if (auto record = key_for_keydown(key)) {
                if (key.scancode >= SDL_SCANCODE_KP_1 && key.scancode <= SDL_SCANCODE_KP_PERIOD) {
                    held_keypad_ = record;
                } else {
                    out.keys.push_back(*record);
                }
            }
            break;
        }
        case SDL_TEXTINPUT: {
            const std::string_view text = event.text.text;
            if (swallow_p && (text == "p" || text == "P")) {
                break;
            }
            const auto typed = keys_for_text(text);
            out.keys.insert(out.keys.end(), typed.begin(), typed.end());
            break;
        }
        default:
            break;
    }
}

// The keys that work the window, not the machine: they never reach the program.
bool WindowHost::host_key(const SDL_KeyboardEvent& key, Events& out) {
    const SDL_Scancode code = key.keysym.scancode;
    const bool alt = key.keysym.mod & KMOD_ALT;
    const bool ctrl = key.keysym.mod & KMOD_CTRL;
    const bool fullscreen = code == SDL_SCANCODE_F11 || (alt && code == SDL_SCANCODE_RETURN);
    const bool pause = code == SDL_SCANCODE_PAUSE || (alt && code == SDL_SCANCODE_P);
    const bool screenshot = code == SDL_SCANCODE_F12 || (ctrl && code == SDL_SCANCODE_F5);
    if (!fullscreen && !pause && !screenshot) {
        return false;
    }
    if (key.repeat) {
        return true;  // held down: once is enough
    }
    if (fullscreen) {
        toggle_fullscreen();
    } else if (pause) {
        out.toggle_pause = !out.toggle_pause;
        swallow_p_ = code == SDL_SCANCODE_P;
    } else {
        out.screenshot = true;
    }
    return true;
}

void WindowHost::toggle_fullscreen() {
    const bool full = SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP;
    SDL_SetWindowFullscreen(window_, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
    expose_ = true;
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
