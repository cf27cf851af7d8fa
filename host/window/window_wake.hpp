// How the window thread sleeps and is woken: until an SDL event (a key, the
// window), the program's wake-up, or a timeout. On X it waits on the server's
// connection and an eventfd of our own at once, so a frame from the program
// needs no trip through the X server (as an SDL event would), which may itself
// be busy. Elsewhere the wake-up is an SDL event of our own.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <functional>

namespace host {

class WindowWake {
public:
    // After the window exists. False when SDL has no event left to register.
    bool open(SDL_Window* window);
    void close();

    // From any thread, while open: wake the window thread.
    void post();

    // Sleeps up to timeout_ms, then hands every pending SDL event to handle.
    void wait(int timeout_ms, const std::function<void(const SDL_Event&)>& handle);

private:
    std::uint32_t wake_event_ = 0;
    int wake_fd_ = -1;  // X only: what post() writes to
    void* x_display_ = nullptr;
};

}  // namespace host
