// The terminal's drawing thread: the newest frame from the mailbox, drawn as the terminal takes it.
#include "host/terminal/terminal_picture.hpp"

#include <signal.h>
#include <sys/ioctl.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <utility>

#include "host/terminal/half_cells.hpp"
#include "host/terminal/terminal_output.hpp"

namespace host {
namespace {

// How long silence() waits for a write in progress to stop; it stops within
// the writer's slice of a few milliseconds.
constexpr int silence_wait_ms = 500;

// Cells are about twice as tall as wide when the terminal does not say.
constexpr int assumed_cell_w = 1, assumed_cell_h = 2;

}  // namespace

TerminalPicture::TerminalPicture(int output_fd, PictureStyle style, std::string first)
    : fd_(output_fd), style_(style), first_(std::move(first)) {
    if (style_.pixels == TerminalPixels::sixel || style_.pixels == TerminalPixels::kitty) {
        pixels_ = std::make_unique<PixelPicture>(style_.pixels);
    }
    // The worker takes no signals: the platform's handlers and SIGWINCH run
    // on the program's thread, where they can interrupt its waits.
    sigset_t all, previous;
    sigfillset(&all);
    pthread_sigmask(SIG_SETMASK, &all, &previous);
    worker_ = std::thread([this] { run(); });
    pthread_sigmask(SIG_SETMASK, &previous, nullptr);
}

TerminalPicture::~TerminalPicture() {
    stop_.store(true);
    cut_.store(true);
    mailbox_.wake_drawing();
    worker_.join();
}

const char* TerminalPicture::erase_sequence() const {
    return pixels_ ? pixels_->erase_sequence() : "";
}

void TerminalPicture::show(const vga::Frame& frame) {
    mailbox_.put(frame);
}

void TerminalPicture::redraw() {
    redraw_requested_.store(true);
    mailbox_.wake_drawing();
}

void TerminalPicture::set_message(std::string text) {
    {
        const std::lock_guard lock(message_lock_);
        message_ = std::move(text);
    }
    redraw();  // the whole picture, so that a message taken away leaves nothing
}

// The message on the last row, cut to the terminal's width and with control
// characters (a file name may hold any) shown as '?', so it can never move
// the cursor or start an escape sequence.
void TerminalPicture::write_message() {
    std::string text;
    {
        const std::lock_guard lock(message_lock_);
        text = message_;
    }
    if (text.empty() || screen_cols_ <= 0) {
        return;
    }
    std::string line = " ";
    int columns = 1;
    for (const char ch : text) {
        const auto c = static_cast<unsigned char>(ch);
        const bool continuation = (c & 0xC0) == 0x80;  // UTF-8: no column of its own
        if (!continuation && columns >= screen_cols_) {
            break;
        }
        line += (c < 0x20 || c == 0x7F) ? '?' : ch;
        columns += continuation ? 0 : 1;
    }
    line.append(static_cast<std::size_t>(std::max(screen_cols_ - columns, 0)), ' ');
    out_ += "\x1b[" + std::to_string(screen_rows_) + ";1H\x1b[0;7m" + line + "\x1b[0m";
}

// The worker announces a write (writing_) before it checks cut_; silence()
// and hold() set cut_ before they check writing_. Both sequentially
// consistent, so either the worker sees cut_ and does not write, or they see
// the write and wait for it to stop, which it does at its next slice.
void TerminalPicture::silence() {
    silenced_.store(true);
    cut_.store(true);
    wait_for_write();
}

void TerminalPicture::hold() {
    held_.store(true);
    cut_.store(true);
    wait_for_write();
}

void TerminalPicture::release() {
    held_.store(false);
    cut_.store(silenced_.load() || stop_.load());
}

void TerminalPicture::wait_for_write() {
    for (int i = 0; i < silence_wait_ms && writing_.load(); ++i) {
        const timespec one_ms{0, 1'000'000};
        nanosleep(&one_ms, nullptr);
    }
}

// A picture cut short (silenced, held) leaves an escape sequence open; the
// restore sequence, or the full redraw after a hold, closes it.
void TerminalPicture::write_out() {
    writing_.store(true);
    if (!cut_.load()) {
        if (!started_.load()) {
            started_.store(true);
            write_within(fd_, first_.data(), first_.size(), -1, &cut_);
        }
        write_within(fd_, out_.data(), out_.size(), -1, &cut_);
    }
    writing_.store(false);
}

// No pause between pictures: the write of one picture returns when the
// terminal has taken it, and by then the next frame is usually waiting.
void TerminalPicture::run() {
    for (;;) {
        mailbox_.wait_for_work();
        if (stop_.load()) {
            return;
        }
        const bool fresh = mailbox_.take(&current_);
        const bool clear = redraw_requested_.exchange(false);
        if (fresh) {
            current_.aspect_x = std::max(current_.aspect_x, 1);
            current_.aspect_y = std::max(current_.aspect_y, 1);
        }
        if (!current_.pixels.empty() && !silenced_.load()) {
            draw(current_, fresh, clear);
        }
        if (fresh) {
            mailbox_.presented();
        }
    }
}

void TerminalPicture::draw(const vga::Frame& frame, bool fresh, bool clear) {
    winsize ws{};
    if (::ioctl(fd_, TIOCGWINSZ, &ws) != 0 || ws.ws_col == 0 || ws.ws_row == 0) {
        return;
    }
    // The terminal's own cell size when it reports one, else what it answered.
    int cell_w = style_.cell_width_px, cell_h = style_.cell_height_px;
    if (ws.ws_xpixel >= ws.ws_col && ws.ws_ypixel >= ws.ws_row) {
        cell_w = ws.ws_xpixel / ws.ws_col;
        cell_h = ws.ws_ypixel / ws.ws_row;
    }
    if (cell_w <= 0 || cell_h <= 0) {
        cell_w = assumed_cell_w;
        cell_h = assumed_cell_h;
    }
    const int shape_w = frame.width * frame.aspect_x;
    const int shape_h = frame.height * frame.aspect_y;

    out_.assign(begin_update);
    bool all = false;
    if (clear || !laid_out_ || ws.ws_col != screen_cols_ || ws.ws_row != screen_rows_ ||
        cell_w != cell_w_ || cell_h != cell_h_ || shape_w != shape_w_ || shape_h != shape_h_) {
        laid_out_ = true;
        screen_cols_ = ws.ws_col;
        screen_rows_ = ws.ws_row;
        cell_w_ = cell_w;
        cell_h_ = cell_h;
        shape_w_ = shape_w;
        shape_h_ = shape_h;
        if (pixels_) {
            pixels_->reset(screen_cols_, screen_rows_, cell_w, cell_h, shape_w, shape_h);
            out_ += pixels_->erase_sequence();
        } else {
            placed_ = fit_picture(screen_cols_, screen_rows_, cell_w, cell_h, shape_w, shape_h);
            cells_.reset(style_.colours, placed_, screen_cols_);
        }
        out_ += "\x1b[0m\x1b[2J";
        all = true;
    }

    if (pixels_) {
        // A picture the terminal already shows is not sent again.
        if (all || (fresh && !frame.same_picture(drawn_))) {
            pixels_->draw(frame, &out_);
            drawn_.width = frame.width;
            drawn_.height = frame.height;
            drawn_.pixels = frame.pixels;
            drawn_.dac6 = frame.dac6;
        }
    } else if (placed_.width > 0 && placed_.height > 0) {
        // One pixel per half cell, in the picture's 4:3 shape through the
        // layout; only the cells that differ from the terminal's are written.
        pool_half_cells(frame, placed_.width, placed_.height, &half_cells_);
        cells_.update(half_cells_, &out_);
        if (cells_.cells_written() > 0) {
            out_ += "\x1b[0m";
        }
    }
    write_message();
    out_ += end_update;
    write_out();
}

}  // namespace host
