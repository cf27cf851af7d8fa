// The window host: one SDL2 window that is the whole screen of the emulated
// machine. It shows what the adapter scans out, the 80x25 text screen before
// the mode switch and the graphics after it, through one path, at 4:3 as on
// a monitor.
//
// All of SDL lives on a thread of its own, the window thread: it opens the
// window, takes its events as they come and draws. The program's thread only
// leaves frames in the frame mailbox and takes requests (keys, close, pause,
// screenshot) from it, so presenting never holds the program back. If the
// window falls behind, the newest frame wins and the ones it replaced are
// counted as dropped.
//
// What the window says to its user (paused, a screenshot saved, full screen,
// the keys after F1) is drawn over the picture by the window thread, after
// the frame was taken: never part of a frame, a screenshot or a recording.
//
// The window thread never touches the program's outputs: when the display is
// lost it says so through the mailbox and stops, and the program's thread,
// at its next present or wait, does the clean-up and ends the run.
#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include "host/frame_mailbox.hpp"
#include "host/host.hpp"
#include "host/inspection.hpp"
#include "host/inspector/inspector_window.hpp"
#include "host/inspector/own_x_window.hpp"
#include "host/picture_fit.hpp"
#include "host/screen_overlay.hpp"
#include "host/shown.hpp"
#include "host/window/full_screen.hpp"
#include "host/window/presenter.hpp"
#include "host/window/sdl_video.hpp"
#include "host/window/window_input.hpp"
#include "host/window/window_title.hpp"
#include "host/window/window_wake.hpp"

namespace host {
namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

// Tests only: each present takes this much longer (milliseconds), to show
// that a slow window never slows the program.
constexpr const char* present_delay_variable = "VGA_DEMOS_TEST_PRESENT_DELAY_MS";

// How long a notice (a screenshot saved, full screen) stays over the picture.
constexpr auto notice_time = 2s;

// ---- the display lost -------------------------------------------------------

// When the X server goes away, Xlib calls this on the thread that noticed
// (the window thread: no other thread talks to X) and then, if it returns,
// ends the process itself. So it never returns: it tells the program's thread
// through the mailbox and parks the window thread for the short rest of the
// process's life. The program's thread sees the mailbox closed at once, in a
// present or a wait, and ends the run with the outputs cleaned up on one
// thread.
FrameMailbox* lost_display_mailbox = nullptr;  // set before the handler is installed
std::string lost_display_reason;

int on_display_lost(Display* display) {
    if (inspector_connection_lost(display)) {
        return 0;  // the inspector's own connection: it closes, the run goes on
    }
    lost_display_mailbox->close(lost_display_reason);
    for (;;) {
        ::pause();  // a signal may wake it; it has nothing more to do
    }
}

// A protocol error (a request about a window the server has just destroyed,
// say, while it closes): Xlib's default handler would print and exit() on
// the window thread, running static destructors under the program's feet.
// Nothing we ask of X is worth that; the request is simply lost.
int on_protocol_error(Display*, XErrorEvent*) {
    return 0;
}

// Our inspector's window destroyed from outside (X's DestroyNotify).
bool x_window_destroyed(const SDL_Event& event, unsigned long x_window) {
    if (event.type != SDL_SYSWMEVENT || x_window == 0) {
        return false;
    }
    const SDL_SysWMmsg* msg = event.syswm.msg;
    return msg && msg->subsystem == SDL_SYSWM_X11 && msg->msg.x11.event.type == DestroyNotify &&
           msg->msg.x11.event.xdestroywindow.window == x_window;
}

// What the program's thread has set for the window thread to show.
struct ProgramState {
    std::atomic<bool> graphics{false};
    std::atomic<bool> paused{false};
    std::atomic<bool> stop{false};
    // Graphics frames the program presented that needed no drawing (the same
    // picture as the last one sent): shown all the same, for the title.
    std::atomic<std::uint64_t> unchanged{0};
    // The inspector's window is open: the program's thread hands over an
    // inspection at each display end.
    std::atomic<bool> inspecting{false};
    // When the inspector would draw a new inspection: the program's thread
    // hands one over no oftener (steady clock, nanoseconds).
    std::atomic<std::int64_t> inspection_due_ns{0};
};

class WindowHost final : public Host {
public:
    bool open(const HostOptions& options, std::string* why, bool* no_display = nullptr);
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
    void notice(std::string_view text) override;
    bool inspecting() const override { return state_.inspecting.load(); }
    bool inspection_due() const override {
        return Clock::now().time_since_epoch().count() >= state_.inspection_due_ns.load();
    }
    void inspect(const Inspection& inspection) override;
    const PresentLog& present_log() const override { return log_; }

private:
    void end_if_display_lost();

    // The window thread.
    void run(const HostOptions& options);
    bool open_window(const HostOptions& options, std::string* why);
    void close_window();
    void loop();
    int sleep_ms();
    Events collect_events();
    void show_frame();
    void retitle();
    void toggle_fullscreen();
    Overlay overlay_now();
    void open_inspector();
    void close_inspector();
    void show_inspector(Events* requests);

    FrameMailbox mailbox_;
    ProgramState state_;
    void (*display_lost_)() = nullptr;
    std::string name_;

    // The program's thread's own.
    vga::Frame sent_;  // the last graphics picture left for the window
    PresentLog log_;   // the mailbox's, taken at shutdown

    // Opening, between the two threads.
    std::mutex open_mutex_;
    std::condition_variable opened_;
    enum class Opening { pending, open, failed } opening_ = Opening::pending;
    std::string open_error_;
    bool no_video_ = false;  // failed before any window: SDL's video did not start

    // A notice for the window thread to show, until a time.
    std::mutex notice_mutex_;
    std::string notice_;
    Clock::time_point notice_until_{};

    std::thread thread_;

    // The newest inspection, from the program's thread to the window thread.
    std::mutex inspection_mutex_;
    std::unique_ptr<Inspection> inspection_;

    // The window thread's own.
    SDL_Window* window_ = nullptr;
    std::unique_ptr<Presenter> presenter_;
    bool video_initialised_ = false;
    Display* x_display_ = nullptr;  // on X
    WindowWake wake_;
    std::unique_ptr<WindowInput> input_;
    std::unique_ptr<WindowTitle> title_;
    std::unique_ptr<InspectorWindow> inspector_;
    FullScreen full_screen_;
    bool gpu_ = false;    // the picture is drawn through the graphics driver
    vga::Frame frame_;    // the newest frame taken from the mailbox
    bool expose_ = true;  // the whole window needs drawing (resize, expose)
    int present_delay_ms_ = 0;
    std::vector<HelpSection> help_;  // the keys F1 shows
    bool help_shown_ = false;
    Overlay shown_overlay_;
};

// ---- the program's thread ---------------------------------------------------

bool WindowHost::open(const HostOptions& options, std::string* why, bool* no_display) {
    if (const char* delay = std::getenv(present_delay_variable)) {
        present_delay_ms_ = std::clamp(std::atoi(delay), 0, 10'000);
    }
    display_lost_ = options.display_lost;
    name_ = options.title;
    thread_ = std::thread([this, options] { run(options); });
    std::unique_lock lock(open_mutex_);
    // The display may be lost while the window opens: the window thread is
    // then parked, and says so only through the mailbox.
    while (!opened_.wait_for(lock, 50ms, [&] { return opening_ != Opening::pending; })) {
        lock.unlock();
        end_if_display_lost();
        lock.lock();
    }
    if (opening_ == Opening::failed) {
        if (why) {
            *why = open_error_;
        }
        if (no_display) {
            *no_display = no_video_;
        }
        lock.unlock();
        thread_.join();
        return false;
    }
    return true;
}

// The display is gone for good: this thread cleans up (the platform's
// display_lost removes what was half-written), says so in one line and ends
// the process with status 1. The window thread is parked, never joined.
void WindowHost::end_if_display_lost() {
    if (!mailbox_.closed()) {
        return;
    }
    const std::string reason = mailbox_.lost_reason();
    if (reason.empty()) {
        return;  // the window thread ended as asked
    }
    if (display_lost_) {
        display_lost_();
    }
    const std::string line = name_ + ": " + reason + "\n";
    [[maybe_unused]] const auto written = ::write(STDERR_FILENO, line.data(), line.size());
    _exit(1);
}

bool WindowHost::begin_graphics(std::string* why) {
    end_if_display_lost();
    if (mailbox_.closed() || state_.stop.load()) {
        if (why) {
            *why = "the window is closed";
        }
        return false;
    }
    state_.graphics.store(true);
    mailbox_.wake_drawing();
    return true;
}

void WindowHost::present(const vga::Frame& frame) {
    end_if_display_lost();
    if (frame.width <= 0 || frame.height <= 0) {
        return;
    }
    const bool graphics = state_.graphics.load();
    if (graphics && !mailbox_.waiting() && frame.same_picture(sent_)) {
        // The window already has this picture (tilepan at rest, warpfield
        // blanked): it is on screen now, and nothing needs waking.
        mailbox_.presented();
        state_.unchanged.fetch_add(1);
        return;
    }
    if (graphics) {
        sent_ = frame;
    }
    mailbox_.put(frame, graphics);  // a text frame is not counted in the present log
}

Events WindowHost::pump() {
    end_if_display_lost();
    return mailbox_.take_requests();
}

Events WindowHost::wait(std::int64_t timeout_ns) {
    const auto deadline =
        Clock::now() + std::chrono::nanoseconds(std::max<std::int64_t>(timeout_ns, 0));
    Events events = mailbox_.wait_requests(deadline);
    end_if_display_lost();
    return events;
}

void WindowHost::notice(std::string_view text) {
    {
        std::lock_guard lock(notice_mutex_);
        notice_ = text;
        notice_until_ = Clock::now() + notice_time;
    }
    mailbox_.wake_drawing();
}

void WindowHost::inspect(const Inspection& inspection) {
    state_.inspection_due_ns.store(
        (Clock::now() + inspector_frame_interval).time_since_epoch().count());
    {
        std::lock_guard lock(inspection_mutex_);
        inspection_ = std::make_unique<Inspection>(inspection);
    }
    mailbox_.wake_drawing();
}

void WindowHost::set_paused(bool paused) {
    state_.paused.store(paused);
    if (!paused) {
        mailbox_.resumed();
    }
    mailbox_.wake_drawing();
}

// Closes the window and ends its thread. A window needs nothing restored after
// a signal (the display server removes it when the process ends), so
// restore_from_signal() keeps the default, which does nothing: SDL and Xlib
// calls are not safe in a signal handler.
void WindowHost::shutdown() {
    end_if_display_lost();
    state_.stop.store(true);
    mailbox_.wake_drawing();
    if (thread_.joinable()) {
        thread_.join();
        log_ = mailbox_.log();
    }
}

// ---- the window thread ------------------------------------------------------

void WindowHost::run(const HostOptions& options) {
    std::string why;
    const bool ok = open_window(options, &why);
    const bool no_video = !ok && !video_initialised_;
    if (ok) {
        mailbox_.set_waker([this] { wake_.post(); });
    } else {
        mailbox_.close();
    }
    {
        std::lock_guard lock(open_mutex_);
        opening_ = ok ? Opening::open : Opening::failed;
        open_error_ = why;
        no_video_ = no_video;
    }
    opened_.notify_all();
    if (ok) {
        if (options.inspect) {
            open_inspector();
        }
        loop();
    }
    close_inspector();
    mailbox_.set_waker(nullptr);  // before the wake-up goes
    mailbox_.close();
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
        lost_display_reason = std::string("lost the display ") + shown(display ? display : "") +
                              " (the X server closed the connection): the run is stopped";
        lost_display_mailbox = &mailbox_;
        XSetIOErrorHandler(on_display_lost);
        XSetErrorHandler(on_protocol_error);
    }
    bool gpu = options.renderer == Renderer::gpu;
    if (options.renderer == Renderer::automatic) {
        std::string gl_name;
        gpu = !opengl_is_software(&gl_name);
    }
    gpu_ = gpu;
    SDL_Rect desktop{};
    if (SDL_GetDisplayUsableBounds(0, &desktop) != 0) {
        desktop = {};
    }
    const Size size = options.scale > 0 ? Size{320 * options.scale, 240 * options.scale}
                                        : initial_window_size(desktop.w, desktop.h);
    std::uint32_t flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
    if (options.fullscreen) {
        // Shown once it is full screen, which needs its X connection to know how.
        flags |= SDL_WINDOW_HIDDEN;
    }
    title_ = std::make_unique<WindowTitle>(options.title);
    help_ = {{"The window's keys (never passed to " + options.title + ")",
              window_key_lines(options.title)}};
    if (!options.program_keys.empty()) {
        help_.push_back({options.title + "'s keys", options.program_keys});
    }
    if (options.fullscreen) {
        notice(fullscreen_text());
    }
    window_ = SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED,
                               SDL_WINDOWPOS_CENTERED, size.width, size.height, flags);
    if (!window_) {
        return fail("cannot open a window");
    }
    if (gpu) {
        // No vsync: the emulated retrace sets the pace, not the host's monitor.
        if (SDL_Renderer* renderer = SDL_CreateRenderer(window_, -1, SDL_RENDERER_ACCELERATED)) {
            presenter_ = make_texture_presenter(window_, renderer);
        } else if (options.renderer == Renderer::gpu) {
            std::fprintf(stderr, "%s: no GPU renderer here (%s): drawing in software\n",
                         options.title.c_str(), SDL_GetError());
        }
    }
    if (!presenter_) {
        presenter_ = make_surface_presenter(window_);
    }
    if (!wake_.open(window_)) {
        return fail("cannot open a window");
    }
    // The window destroyed from outside comes only as X's own DestroyNotify.
    unsigned long x_window = 0;
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (SDL_GetWindowWMInfo(window_, &info) && info.subsystem == SDL_SYSWM_X11) {
        x_window = info.info.x11.window;
        x_display_ = info.info.x11.display;
        SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE);
    }
    input_ = std::make_unique<WindowInput>(x_window);
    full_screen_ = FullScreen(window_, x_display_);
    if (options.fullscreen) {
        full_screen_.set(true);
        SDL_ShowWindow(window_);
    }
    SDL_ShowCursor(SDL_DISABLE);  // a full-screen session has no mouse pointer
    SDL_StartTextInput();
    return true;
}

void WindowHost::close_window() {
    presenter_.reset();
    wake_.close();
    if (window_) {
        SDL_DestroyWindow(window_);
        window_ = nullptr;
    }
    if (x_display_) {
        // The errors of a window destroyed from outside (BadWindow for our
        // own destroy, say) are taken now by our handler: SDL puts Xlib's
        // default one back as it quits, which would exit() on this thread.
        XSync(x_display_, False);
        x_display_ = nullptr;
    }
    if (video_initialised_) {
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        video_initialised_ = false;
    }
}

// Sleep until an event or a wake-up, take the newest frame, draw, retitle;
// until the program's thread says stop.
void WindowHost::loop() {
    for (;;) {
        Events events = collect_events();
        if (state_.stop.load()) {
            return;
        }
        show_inspector(&events);
        mailbox_.post(std::move(events));
        show_frame();
        retitle();
    }
}

// Until the title or the end of a notice is due, at most a second.
int WindowHost::sleep_ms() {
    Clock::time_point due = title_->due();
    {
        std::lock_guard lock(notice_mutex_);
        if (!notice_.empty()) {
            due = std::min(due, notice_until_);
        }
    }
    const auto ms = std::chrono::ceil<std::chrono::milliseconds>(due - Clock::now());
    return static_cast<int>(std::clamp<std::int64_t>(ms.count(), 1, 1000));
}

Events WindowHost::collect_events() {
    Events out;
    WindowChanges changes;
    bool close_inspector_asked = false;
    wake_.wait(sleep_ms(), [&](const SDL_Event& event) {
        // The inspector's own events (its mouse, its window) stay with it.
        if (inspector_ && inspector_->owns(event)) {
            inspector_->handle(event, &close_inspector_asked);
        } else if (inspector_ && x_window_destroyed(event, inspector_->x_window())) {
            close_inspector_asked = true;
        } else {
            input_->handle(event, &out, &changes);
        }
    });
    input_->end_of_batch(&out);
    if (inspector_ && inspector_->closed_from_outside()) {
        close_inspector_asked = true;
    }
    if (changes.toggle_fullscreen) {
        toggle_fullscreen();
    }
    if (changes.toggle_help) {
        help_shown_ = !help_shown_;
    } else if (changes.hide_help) {
        help_shown_ = false;
    }
    if (close_inspector_asked || (changes.toggle_inspector && inspector_)) {
        close_inspector();
    } else if (changes.toggle_inspector) {
        open_inspector();
    }
    expose_ = expose_ || changes.expose;
    return out;
}

void WindowHost::show_frame() {
    bool counted = false;
    const bool fresh = mailbox_.take(&frame_, &counted);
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
    const Overlay overlay = overlay_now();
    if (fresh || expose_ || overlay != shown_overlay_) {
        presenter_->show(frame_, overlay, std::exchange(expose_, false));
        shown_overlay_ = overlay;
    }
    if (!fresh) {
        return;
    }
    title_->set_refresh_hz(frame_.refresh_hz);
    if (counted) {
        mailbox_.presented();
        title_->presented();
        if (present_delay_ms_ > 0) {
            SDL_Delay(static_cast<std::uint32_t>(present_delay_ms_));
        }
    }
}

void WindowHost::retitle() {
    title_->presented(state_.unchanged.exchange(0));
    if (const auto title =
            title_->update(Clock::now(), state_.graphics.load(), state_.paused.load())) {
        SDL_SetWindowTitle(window_, title->c_str());
    }
}

// The inspector's window opens beside the picture; the program's thread
// starts handing over inspections at its next retrace.
void WindowHost::open_inspector() {
    auto inspector = std::make_unique<InspectorWindow>();
    std::string why;
    if (!inspector->open(window_, gpu_, &why)) {
        std::fprintf(stderr, "%s: %s\n", name_.c_str(), why.c_str());
        return;
    }
    inspector_ = std::move(inspector);
    state_.inspecting.store(true);
    // The keys stay with the picture.
    SDL_RaiseWindow(window_);
    SDL_SetWindowInputFocus(window_);
}

void WindowHost::close_inspector() {
    state_.inspecting.store(false);
    if (inspector_) {
        inspector_.reset();
        SDL_SetWindowInputFocus(window_);
    }
    std::lock_guard lock(inspection_mutex_);
    inspection_.reset();
}

void WindowHost::show_inspector(Events* requests) {
    if (!inspector_) {
        return;
    }
    std::unique_ptr<Inspection> fresh;
    {
        std::lock_guard lock(inspection_mutex_);
        fresh = std::move(inspection_);
    }
    if (fresh) {
        inspector_->take(std::move(*fresh));
    }
    inspector_->set_paused(state_.paused.load());
    inspector_->draw(requests);
}

void WindowHost::toggle_fullscreen() {
    const bool full = full_screen_.on();
    full_screen_.set(!full);
    expose_ = true;
    if (!full) {
        notice(fullscreen_text());
    }
}

// What goes over the picture now: a notice while it lasts, else "paused"
// while the machine is; the keys while F1 has them up.
Overlay WindowHost::overlay_now() {
    Overlay overlay;
    {
        std::lock_guard lock(notice_mutex_);
        if (!notice_.empty() && Clock::now() >= notice_until_) {
            notice_.clear();
        }
        overlay.message = notice_;
    }
    if (overlay.message.empty() && state_.paused.load()) {
        overlay.message = paused_text(name_, true);
    }
    if (help_shown_) {
        overlay.help = help_;
    }
    return overlay;
}

}  // namespace

std::unique_ptr<Host> make_window_host(const HostOptions& options, std::string* why) {
    auto window = std::make_unique<WindowHost>();
    if (!window->open(options, why)) {
        return nullptr;
    }
    return window;
}

std::unique_ptr<Host> make_window_host_if_reachable(const HostOptions& options, std::string* why,
                                                    bool* no_display) {
    *no_display = !env_set("DISPLAY") && !env_set("WAYLAND_DISPLAY");
    if (*no_display) {
        return nullptr;
    }
    auto window = std::make_unique<WindowHost>();
    if (!window->open(options, why, no_display)) {
        return nullptr;
    }
    return window;
}

}  // namespace host
