// Counts a window's updates as the X server sees them, through its DAMAGE
// extension: every drawing request into the window is reported with the
// server's time of it (in milliseconds), and requests no more than a
// millisecond apart are one update (a picture put in several pieces). Prints the updates per second
// and the mean and 99th-percentile interval between them.
//
//   damage_count WINDOW_ID SECONDS
#include <X11/Xlib.h>
#include <X11/extensions/Xdamage.h>
#include <poll.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: damage_count WINDOW_ID SECONDS\n");
        return 2;
    }
    const Window window = std::strtoul(argv[1], nullptr, 0);
    const double seconds = std::atof(argv[2]);
    Display* display = XOpenDisplay(nullptr);
    if (!display) {
        std::fprintf(stderr, "damage_count: cannot open display (set DISPLAY)\n");
        return 1;
    }
    int event_base = 0, error_base = 0;
    if (!XDamageQueryExtension(display, &event_base, &error_base)) {
        std::fprintf(stderr, "damage_count: the X server has no DAMAGE extension\n");
        return 1;
    }
    XDamageCreate(display, window, XDamageReportRawRectangles);
    XFlush(display);

    using Clock = std::chrono::steady_clock;
    const auto start = Clock::now();
    const auto end = start + std::chrono::duration<double>(seconds);
    std::vector<double> updates_ms;  // when each update began, from start
    double last_event_ms = -1e9;
    double damaged_pixels = 0;  // the rectangles' areas: what the server copied
    const int fd = ConnectionNumber(display);
    for (;;) {
        while (XPending(display)) {
            XEvent event;
            XNextEvent(display, &event);
            if (event.type != event_base + XDamageNotify) {
                continue;
            }
            // The server's own time of the damage, not when the report
            // reached us: the server sends reports in batches when it is busy.
            const auto& damage = reinterpret_cast<const XDamageNotifyEvent&>(event);
            const double at = static_cast<double>(damage.timestamp);
            if (at - last_event_ms > 1.0) {
                updates_ms.push_back(at);
            }
            last_event_ms = at;
            damaged_pixels += static_cast<double>(damage.area.width) * damage.area.height;
        }
        const auto now = Clock::now();
        if (now >= end) {
            break;
        }
        pollfd p{fd, POLLIN, 0};
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - now).count();
        poll(&p, 1, static_cast<int>(std::max<long long>(left, 1)));
    }
    std::vector<double> intervals;
    for (std::size_t i = 1; i < updates_ms.size(); ++i) {
        intervals.push_back(updates_ms[i] - updates_ms[i - 1]);
    }
    double mean = 0, p99 = 0;
    if (!intervals.empty()) {
        for (double v : intervals) {
            mean += v;
        }
        mean /= static_cast<double>(intervals.size());
        std::sort(intervals.begin(), intervals.end());
        p99 = intervals[std::min(intervals.size() - 1, (intervals.size() * 99 + 99) / 100 - 1)];
    }
    std::printf(
        "%zu updates in %.1f s: %.3f a second, interval mean %.3f ms p99 %.3f ms, %.1f Mpixels "
        "a second\n",
        updates_ms.size(), seconds, static_cast<double>(updates_ms.size()) / seconds, mean, p99,
        damaged_pixels / seconds / 1e6);
    XCloseDisplay(display);
    return 0;
}
