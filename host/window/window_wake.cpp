// The window thread's sleep: on the X connection and an eventfd, or in SDL.
#include "host/window/window_wake.hpp"

#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

namespace host {

// Lets one thread sleep until SDL has an event, another thread posts, or the time runs out. open()
// picks the route that post() and wait() then share: an eventfd polled beside the X connection, or
// a registered SDL event where the window is not X11 or no eventfd could be made.
bool WindowWake::open(SDL_Window* window) {
    wake_event_ = SDL_RegisterEvents(1);
    if (wake_event_ == static_cast<std::uint32_t>(-1)) {
        return false;
    }
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (SDL_GetWindowWMInfo(window, &info) && info.subsystem == SDL_SYSWM_X11) {
        wake_fd_ = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
        if (wake_fd_ >= 0) {
            x_display_ = info.info.x11.display;
        }
    }
    return true;
}

void WindowWake::close() {
    x_display_ = nullptr;
    if (wake_fd_ >= 0) {  // no one posts now: the waker was taken away first
        ::close(wake_fd_);
        wake_fd_ = -1;
    }
}

void WindowWake::post() {
    if (wake_fd_ >= 0) {
        const std::uint64_t one = 1;
        [[maybe_unused]] const auto written = ::write(wake_fd_, &one, sizeof one);
        return;
    }
    SDL_Event event{};
    event.type = wake_event_;
    SDL_PushEvent(&event);
}

void WindowWake::wait(int timeout_ms, const std::function<void(const SDL_Event&)>& handle) {
    SDL_Event event;
    if (!x_display_) {
        if (SDL_WaitEventTimeout(&event, timeout_ms)) {
            handle(event);
            while (SDL_PollEvent(&event)) {
                handle(event);
            }
        }
        return;
    }
    Display* display = static_cast<Display*>(x_display_);
    bool any_event = false;
    // Events SDL has already read off the connection would not make poll() return, so they are
    // handled before any sleep.
    while (SDL_PollEvent(&event)) {
        handle(event);
        any_event = true;
    }
    if (!any_event) {
        // poll() does not send Xlib's buffered requests, as Xlib's own waiting calls do.
        XFlush(display);
        pollfd fds[2] = {{ConnectionNumber(display), POLLIN, 0}, {wake_fd_, POLLIN, 0}};
        ::poll(fds, 2, timeout_ms);
        while (SDL_PollEvent(&event)) {
            handle(event);
        }
    }
    // One read clears the counter, however many posts it holds; left set, it would end the next
    // poll() at once.
    std::uint64_t count = 0;
    [[maybe_unused]] const auto got = ::read(wake_fd_, &count, sizeof count);
}

}  // namespace host
