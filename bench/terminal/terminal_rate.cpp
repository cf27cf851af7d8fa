// Runs a program in a pseudo-terminal of a set size, as its terminal: a
// reader that takes all output at once, as a fast terminal would, and
// answers the device attributes query as a plain VT220 does. After the
// banner a key starts the picture; for the given seconds from then it counts
// pictures (synchronised updates begun), bytes and the program's CPU time,
// then types Escape and prints one line.
//
//   terminal_rate COLS ROWS SECONDS PROGRAM [ARG...]
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>
#include <utmp.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

constexpr std::string_view picture_begins = "\x1b[?2026h";
constexpr std::string_view device_attributes_query = "\x1b[c";
constexpr std::string_view device_attributes_answer = "\x1b[?62;22c";

// User and system CPU seconds of a running process, from /proc.
double cpu_seconds(pid_t pid) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    std::getline(stat, line);
    const std::size_t close = line.rfind(')');
    if (close == std::string::npos) {
        return 0;
    }
    std::istringstream fields(line.substr(close + 2));
    std::string field;
    double ticks = 0;
    for (int i = 3; i <= 15 && fields >> field; ++i) {
        if (i == 14 || i == 15) {  // utime, stime
            ticks += std::stod(field);
        }
    }
    return ticks / static_cast<double>(sysconf(_SC_CLK_TCK));
}

// Counts occurrences of needle in a stream of chunks (a match may straddle two).
struct Counter {
    std::string_view needle;
    std::string tail;
    long count = 0;
    void feed(std::string_view chunk) {
        std::string text = tail;
        text.append(chunk);
        for (std::size_t at = text.find(needle); at != std::string::npos;
             at = text.find(needle, at + needle.size())) {
            ++count;
        }
        const std::size_t keep = std::min(text.size(), needle.size() - 1);
        tail = text.substr(text.size() - keep);
    }
};

}  // namespace

int main(int argc, char** argv) {
    if (argc < 5) {
        std::fprintf(stderr, "usage: terminal_rate COLS ROWS SECONDS PROGRAM [ARG...]\n");
        return 2;
    }
    winsize ws{};
    ws.ws_col = static_cast<unsigned short>(std::atoi(argv[1]));
    ws.ws_row = static_cast<unsigned short>(std::atoi(argv[2]));
    const double seconds = std::atof(argv[3]);
    std::vector<char*> args(argv + 4, argv + argc);
    args.push_back(nullptr);

    char stats_path[] = "/tmp/terminal_rate_stats_XXXXXX";
    const int stats_fd = mkstemp(stats_path);
    int master = -1;
    const pid_t pid = forkpty(&master, nullptr, nullptr, &ws);
    if (pid < 0) {
        std::perror("forkpty");
        return 1;
    }
    if (pid == 0) {
        dup2(stats_fd, STDERR_FILENO);  // --stats and errors, apart from the picture
        execvp(args[0], args.data());
        std::perror(args[0]);
        _exit(127);
    }

    Counter pictures{picture_begins, {}, 0};
    Counter queries{device_attributes_query, {}, 0};
    long bytes = 0;
    bool started = false, measuring = false, ended = false;
    auto last_output = Clock::now();
    Clock::time_point measure_from{};
    double cpu_from = 0, cpu_to = 0;
    long pictures_at_start = 0;
    std::vector<char> buffer(1 << 16);
    while (!ended) {
        pollfd fd{master, POLLIN, 0};
        ::poll(&fd, 1, 20);
        if (fd.revents & POLLIN) {
            const ssize_t n = ::read(master, buffer.data(), buffer.size());
            if (n <= 0) {
                break;  // the program has gone
            }
            const std::string_view chunk(buffer.data(), static_cast<std::size_t>(n));
            const long asked = queries.count;
            queries.feed(chunk);
            for (long i = asked; i < queries.count; ++i) {
                (void)!::write(master, device_attributes_answer.data(),
                               device_attributes_answer.size());
            }
            pictures.feed(chunk);
            if (measuring) {
                bytes += n;
            }
            last_output = Clock::now();
            started = true;
        } else if (fd.revents & (POLLHUP | POLLERR)) {
            break;
        }
        const auto now = Clock::now();
        if (started && !measuring && now - last_output > 500ms) {
            // The banner is out and the program waits for its key.
            (void)!::write(master, " ", 1);
            measuring = true;
            measure_from = now;
            cpu_from = cpu_seconds(pid);
            pictures_at_start = pictures.count;
        }
        if (measuring && now - measure_from >= std::chrono::duration<double>(seconds)) {
            cpu_to = cpu_seconds(pid);
            pictures_at_start = pictures.count - pictures_at_start;
            (void)!::write(master, "\x1b", 1);
            ended = true;
        }
    }
    // Keep reading until the program is gone, so its last writes never block.
    for (;;) {
        pollfd fd{master, POLLIN, 0};
        if (::poll(&fd, 1, 5000) <= 0 || ::read(master, buffer.data(), buffer.size()) <= 0) {
            break;
        }
    }
    int status = 0;
    waitpid(pid, &status, 0);
    std::string stats;
    {
        std::ifstream in(stats_path);
        std::getline(in, stats);
    }
    unlink(stats_path);
    if (!ended || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        std::fprintf(stderr, "terminal_rate: %s did not run to the end (status %d): %s\n", args[0],
                     status, stats.c_str());
        return 1;
    }
    std::printf("%dx%d %.2f pictures/s, %.0f bytes/s, CPU %.1f%% of a core | %s\n", ws.ws_col,
                ws.ws_row, static_cast<double>(pictures_at_start) / seconds,
                static_cast<double>(bytes) / seconds, 100.0 * (cpu_to - cpu_from) / seconds,
                stats.c_str());
    return 0;
}
