// The picture on a terminal, drawn on a worker thread so that the program
// never waits for the terminal. Every frame the program presents goes through
// the frame mailbox and is drawn as soon as the terminal has taken the one
// before; when the terminal takes output slower than frames come, the newest
// frame replaces the one waiting and nothing queues. Each picture is one
// synchronised update (DEC private mode 2026), so a terminal that knows the
// mode never shows half of one; in character cells it holds only the cells
// that changed. A terminal that stops reading holds up only the worker, and
// only until it is silenced, held or stopped.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "host/frame_mailbox.hpp"
#include "host/host.hpp"
#include "host/present_log.hpp"
#include "host/terminal/cell_screen.hpp"
#include "host/terminal/pixel_picture.hpp"
#include "vga/frame.hpp"

namespace host {

// How the picture is drawn, decided before the terminal is taken over.
struct PictureStyle {
    TerminalColours colours = TerminalColours::indexed_256;  // for cells
    TerminalPixels pixels = TerminalPixels::cells;
    // The cell's size in pixels when the terminal told us, else 0.
    int cell_width_px = 0, cell_height_px = 0;
};

// The bytes that begin and end a synchronised update.
inline constexpr char begin_update[] = "\x1b[?2026h";
inline constexpr char end_update[] = "\x1b[?2026l";

class TerminalPicture {
public:
    // Draws on output_fd (the terminal, non-blocking), after writing
    // `first` (what takes the terminal to the picture's screen).
    TerminalPicture(int output_fd, PictureStyle style, std::string first);
    ~TerminalPicture();
    TerminalPicture(const TerminalPicture&) = delete;
    TerminalPicture& operator=(const TerminalPicture&) = delete;

    // The latest frame. Never waits for the terminal.
    void show(const vga::Frame& frame);

    // The terminal changed size or needs repainting: clear it and draw the
    // whole of the last frame again.
    void redraw();

    // A line of text shown on the terminal's last row, over the picture, in
    // reverse video; empty takes it away (and redraws what it covered).
    void set_message(std::string text);

    // Stops all writing to the terminal: once this returns, the worker writes
    // nothing more. A write in progress stops within a few milliseconds, cut
    // short if the terminal is not taking it. Async-signal-safe: atomics and
    // nanosleep only.
    void silence();

    // Whether any of `first` may have reached the terminal: the screen is
    // then the picture's, and wants restoring.
    bool started() const { return started_.load(); }

    // The terminal is lent to the shell while the process is stopped: hold()
    // stops writing as silence() does, release() lets the worker write again.
    // Both async-signal-safe; after release() the caller asks for a redraw().
    void hold();
    void release();

    // What removes the picture's images (kitty's), for the restore.
    const char* erase_sequence() const;

    // What reached the terminal so far.
    PresentLog log() const { return mailbox_.log(); }

private:
    void run();
    void draw(const vga::Frame& frame, bool fresh, bool clear);
    void write_message();
    void write_out();
    void wait_for_write();  // async-signal-safe

    const int fd_;
    const PictureStyle style_;
    const std::string first_;

    FrameMailbox mailbox_;
    std::atomic<bool> redraw_requested_{false};
    std::atomic<bool> stop_{false};
    std::atomic<bool> silenced_{false};
    std::atomic<bool> held_{false};
    std::atomic<bool> writing_{false};
    // Any of silenced, held or stopped: what cuts a write short.
    std::atomic<bool> cut_{false};
    std::atomic<bool> started_{false};

    std::mutex message_lock_;
    std::string message_;  // guarded by message_lock_

    // The worker's own.
    vga::Frame current_;
    vga::Frame drawn_;  // pixel pictures: the frame the terminal shows
    bool laid_out_ = false;
    int screen_cols_ = 0, screen_rows_ = 0, cell_w_ = 0, cell_h_ = 0;
    int shape_w_ = 0, shape_h_ = 0;
    Rect placed_{};
    CellScreen cells_;
    std::unique_ptr<PixelPicture> pixels_;
    std::vector<std::uint8_t> half_cells_;
    std::string out_;

    std::thread worker_;  // last: starts once everything above exists
};

}  // namespace host
