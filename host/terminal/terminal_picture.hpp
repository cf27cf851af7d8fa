// The picture on a terminal: frames turned into character art by chafa on a
// worker thread, so that the conversion (some 5 ms a frame, more on a big
// terminal) never holds up the program, which has 14 ms between retraces at 70 Hz.
#pragma once

#include <chafa.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "host/picture_fit.hpp"
#include "host/present_log.hpp"
#include "vga/frame.hpp"

namespace host {

class TerminalPicture {
public:
    // Draws on output_fd (the terminal, already on its alternate screen).
    TerminalPicture(int output_fd, ChafaCanvasMode colours);
    ~TerminalPicture();
    TerminalPicture(const TerminalPicture&) = delete;
    TerminalPicture& operator=(const TerminalPicture&) = delete;

    // The latest frame. Frames that come while one is being drawn replace
    // each other; only the newest is drawn, at most ~30 times a second.
    void show(const vga::Frame& frame);

    // The terminal changed size: clear it and draw the last frame again.
    void redraw();

    // Stops all writing to the terminal: once this returns, the worker writes
    // nothing more. A write in progress is let finish (up to half a second).
    // Async-signal-safe: atomics and nanosleep only.
    void silence();

    // What reached the terminal so far.
    PresentLog log() {
        std::lock_guard lock(mutex_);
        return log_;
    }

private:
    void run();
    void draw(const vga::Frame& frame, bool clear);
    void write_out();

    const int fd_;
    const ChafaCanvasMode colours_;

    std::mutex mutex_;
    std::condition_variable wake_;
    vga::Frame pending_;             // guarded by mutex_
    bool has_pending_ = false;       // guarded by mutex_
    bool redraw_requested_ = false;  // guarded by mutex_
    bool stop_ = false;              // guarded by mutex_
    PresentLog log_;                 // guarded by mutex_

    std::atomic<bool> silenced_{false};
    std::atomic<bool> writing_{false};

    // The worker's own.
    vga::Frame current_;
    vga::Frame drawn_;
    std::chrono::steady_clock::time_point last_draw_{};
    ChafaTermInfo* term_info_ = nullptr;
    ChafaSymbolMap* symbols_ = nullptr;
    ChafaCanvas* canvas_ = nullptr;
    Rect placed_{};
    int screen_cols_ = 0, screen_rows_ = 0, placed_shape_w_ = 0, placed_shape_h_ = 0;
    std::vector<std::uint8_t> rgba_;
    std::string out_;

    std::thread worker_;  // last: starts once everything above exists
};

}  // namespace host
