#include "host/terminal/terminal_picture.hpp"

#include <signal.h>
#include <sys/ioctl.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <string_view>
#include <utility>

#include "host/terminal/half_cells.hpp"
#include "host/terminal/write_all.hpp"

namespace host {
namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

// Character art is slow to draw on a terminal: at most ~30 pictures a second.
constexpr auto min_draw_interval = 33ms;

// How long silence() lets a write in progress finish before giving up on it.
constexpr int silence_wait_ms = 500;

}  // namespace

TerminalPicture::TerminalPicture(int output_fd, ChafaCanvasMode colours)
    : fd_(output_fd), colours_(colours) {
    gchar** environment = g_get_environ();
    term_info_ = chafa_term_db_detect(chafa_term_db_get_default(), environment);
    g_strfreev(environment);
    symbols_ = chafa_symbol_map_new();
    // Upper and lower half blocks, full block and space: two pixels a cell,
    // in every monospace font of note.
    chafa_symbol_map_add_by_tags(
        symbols_, static_cast<ChafaSymbolTags>(CHAFA_SYMBOL_TAG_VHALF | CHAFA_SYMBOL_TAG_SOLID |
                                               CHAFA_SYMBOL_TAG_SPACE));

    // The worker takes no signals: the platform's handlers and SIGWINCH run
    // on the program's thread, where they can interrupt its waits.
    sigset_t all, previous;
    sigfillset(&all);
    pthread_sigmask(SIG_SETMASK, &all, &previous);
    worker_ = std::thread([this] { run(); });
    pthread_sigmask(SIG_SETMASK, &previous, nullptr);
}

TerminalPicture::~TerminalPicture() {
    {
        std::lock_guard lock(mutex_);
        stop_ = true;
    }
    wake_.notify_one();
    worker_.join();
    if (canvas_) {
        chafa_canvas_unref(canvas_);
    }
    chafa_symbol_map_unref(symbols_);
    chafa_term_info_unref(term_info_);
}

void TerminalPicture::show(const vga::Frame& frame) {
    {
        std::lock_guard lock(mutex_);
        // Field by field, so that the pixel buffer's memory is reused.
        pending_.width = frame.width;
        pending_.height = frame.height;
        pending_.pixels.assign(frame.pixels.begin(), frame.pixels.end());
        pending_.palette = frame.palette;
        pending_.aspect_x = std::max(frame.aspect_x, 1);
        pending_.aspect_y = std::max(frame.aspect_y, 1);
        if (has_pending_) {
            log_.dropped();  // replaced before the worker took it
        }
        has_pending_ = true;
    }
    wake_.notify_one();
}

void TerminalPicture::redraw() {
    {
        std::lock_guard lock(mutex_);
        redraw_requested_ = true;
    }
    wake_.notify_one();
}

// The worker announces a write (writing_) before it checks silenced_; silence()
// sets silenced_ before it checks writing_. Both sequentially consistent, so
// either the worker sees silenced_ and does not write, or silence() sees the
// write and waits for it.
void TerminalPicture::silence() {
    silenced_.store(true);
    for (int i = 0; i < silence_wait_ms && writing_.load(); ++i) {
        const timespec one_ms{0, 1'000'000};
        nanosleep(&one_ms, nullptr);
    }
}

void TerminalPicture::write_out() {
    writing_.store(true);
    if (!silenced_.load()) {
        write_all(fd_, out_.data(), out_.size());
    }
    writing_.store(false);
}

void TerminalPicture::run() {
    std::unique_lock lock(mutex_);
    for (;;) {
        wake_.wait(lock, [&] { return stop_ || has_pending_ || redraw_requested_; });
        // Pace the drawing; frames that come meanwhile replace the pending one.
        wake_.wait_until(lock, last_draw_ + min_draw_interval, [&] { return stop_; });
        if (stop_) {
            return;
        }
        const bool fresh = std::exchange(has_pending_, false);
        const bool clear = std::exchange(redraw_requested_, false);
        if (fresh) {
            std::swap(pending_, current_);
        }
        lock.unlock();
        // An unchanged picture is not drawn again (a still scene costs nothing).
        const bool changed =
            fresh && (current_.width != drawn_.width || current_.height != drawn_.height ||
                      current_.pixels != drawn_.pixels || current_.palette != drawn_.palette ||
                      current_.aspect_x != drawn_.aspect_x || current_.aspect_y != drawn_.aspect_y);
        if ((changed || clear) && !current_.pixels.empty() && !silenced_.load()) {
            draw(current_, clear);
            drawn_ = current_;
            last_draw_ = Clock::now();
        }
        lock.lock();
        if (fresh) {
            log_.presented(std::chrono::duration_cast<std::chrono::nanoseconds>(
                               Clock::now().time_since_epoch())
                               .count());
        }
    }
}

void TerminalPicture::draw(const vga::Frame& frame, bool clear) {
    winsize ws{};
    if (::ioctl(fd_, TIOCGWINSZ, &ws) != 0 || ws.ws_col == 0 || ws.ws_row == 0) {
        return;
    }
    const int shape_w = frame.width * frame.aspect_x;
    const int shape_h = frame.height * frame.aspect_y;
    out_.clear();
    if (clear || !canvas_ || ws.ws_col != screen_cols_ || ws.ws_row != screen_rows_ ||
        shape_w != placed_shape_w_ || shape_h != placed_shape_h_) {
        screen_cols_ = ws.ws_col;
        screen_rows_ = ws.ws_row;
        placed_shape_w_ = shape_w;
        placed_shape_h_ = shape_h;
        // Cells are about twice as tall as wide; the terminal may say exactly.
        int cell_w = 1, cell_h = 2;
        if (ws.ws_xpixel >= ws.ws_col && ws.ws_ypixel >= ws.ws_row) {
            cell_w = ws.ws_xpixel / ws.ws_col;
            cell_h = ws.ws_ypixel / ws.ws_row;
        }
        placed_ = fit_picture(screen_cols_, screen_rows_, cell_w, cell_h, shape_w, shape_h);
        if (canvas_) {
            chafa_canvas_unref(canvas_);
            canvas_ = nullptr;
        }
        if (placed_.width <= 0 || placed_.height <= 0) {
            return;
        }
        ChafaCanvasConfig* config = chafa_canvas_config_new();
        chafa_canvas_config_set_geometry(config, placed_.width, placed_.height);
        chafa_canvas_config_set_canvas_mode(config, colours_);
        chafa_canvas_config_set_symbol_map(config, symbols_);
        // The exact colours of an indexed picture: no dithering, no preprocessing.
        chafa_canvas_config_set_dither_mode(config, CHAFA_DITHER_MODE_NONE);
        chafa_canvas_config_set_preprocessing_enabled(config, FALSE);
        // Each cell is one of four symbols over pixels already pooled: the
        // quickest symbol search does (about 5 ms a picture instead of 10).
        chafa_canvas_config_set_work_factor(config, 0.0f);
        canvas_ = chafa_canvas_new(config);
        chafa_canvas_config_unref(config);
        out_ += "\x1b[0m\x1b[2J";
    }

    // One pixel per half cell, in the picture's 4:3 shape through the
    // canvas's size: chafa only has to pick the colours of each half.
    pool_half_cells(frame, placed_.width, placed_.height, &rgba_);
    if (colours_ != CHAFA_CANVAS_MODE_TRUECOLOR) {
        snap_to_xterm_240(&rgba_);
    }
    chafa_canvas_draw_all_pixels(canvas_, CHAFA_PIXEL_RGBA8_UNASSOCIATED, rgba_.data(),
                                 placed_.width, placed_.height * 2, placed_.width * 4);
    GString* art = chafa_canvas_print(canvas_, term_info_);
    // chafa ends each row with a newline; each row goes to its own place instead.
    std::string_view rest(art->str, art->len);
    for (int row = 0; row < placed_.height && !rest.empty(); ++row) {
        const std::size_t end = rest.find('\n');
        out_ += "\x1b[" + std::to_string(placed_.y + row + 1) + ";" +
                std::to_string(placed_.x + 1) + "H";
        out_.append(rest.substr(0, end));
        rest = end == std::string_view::npos ? std::string_view{} : rest.substr(end + 1);
    }
    g_string_free(art, TRUE);
    out_ += "\x1b[0m";
    write_out();
}

}  // namespace host
