// The picture on a terminal: frames turned into character art by chafa on a
// worker thread, so that the slow conversion (about 10 ms a frame) never
// holds up the program, which has only 14 ms between retraces at 70 Hz.
#pragma once

#include <chafa.h>

#include <array>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "host/picture_fit.hpp"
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

private:
    struct Picture {
        std::vector<std::uint8_t> pixels;
        std::array<vga::Rgb, 256> palette{};
        int width = 0, height = 0, shape_w = 4, shape_h = 3;
    };

    void run();
    void draw(const Picture& picture, bool clear);
    void write_out();

    const int fd_;
    const ChafaCanvasMode colours_;

    std::mutex mutex_;
    std::condition_variable wake_;
    Picture pending_;                // guarded by mutex_
    bool has_pending_ = false;       // guarded by mutex_
    bool redraw_requested_ = false;  // guarded by mutex_
    bool stop_ = false;              // guarded by mutex_

    std::atomic<bool> silenced_{false};
    std::atomic<bool> writing_{false};

    // The worker's own.
    Picture current_;
    Picture drawn_;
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
