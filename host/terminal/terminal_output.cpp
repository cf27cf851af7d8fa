// Bounded and cancellable writes to a terminal that may stop reading.
#include "host/terminal/terminal_output.hpp"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <csignal>

namespace host {
namespace {

// The slice a writer waits for room before it looks at *cancel again.
constexpr int slice_ms = 10;

std::int64_t monotonic_ms() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<std::int64_t>(ts.tv_sec) * 1000 + ts.tv_nsec / 1'000'000;
}

// Every descriptor in [from, to] closed.
void close_between(int from, int to) {
    if (from > to) {
        return;
    }
    if (::syscall(SYS_close_range, static_cast<unsigned>(from), static_cast<unsigned>(to), 0u) !=
        0) {
        for (int fd = from; fd <= to && fd < 1024; ++fd) {
            ::close(fd);
        }
    }
}

// Every descriptor but a and b (a < b): a child holding a pipe's write end (a
// trace piped to a reader, say) would keep its reader waiting for the end.
void close_all_but(int a, int b) {
    close_between(0, a - 1);
    close_between(a + 1, b - 1);
    close_between(b + 1, INT_MAX);
}

// Whether fd is the terminal out_fd writes to.
bool same_terminal(int fd, int out_fd) {
    struct stat a {
    }, b{};
    return ::fstat(fd, &a) == 0 && ::fstat(out_fd, &b) == 0 && S_ISCHR(a.st_mode) &&
           a.st_rdev == b.st_rdev;
}

}  // namespace

bool terminal_has_room(int fd) {
    pollfd room{fd, POLLOUT, 0};
    return ::poll(&room, 1, 0) == 1 && (room.revents & POLLOUT) != 0;
}

int open_terminal_output() {
    return ::open("/proc/self/fd/1", O_WRONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
}

std::size_t write_within(int fd, const char* data, std::size_t size, int timeout_ms,
                         const std::atomic<bool>* cancel) {
    const std::int64_t deadline = timeout_ms >= 0 ? monotonic_ms() + timeout_ms : -1;
    std::size_t done = 0;
    while (done < size) {
        if (cancel && cancel->load()) {
            break;
        }
        const ssize_t n = ::write(fd, data + done, size - done);
        if (n > 0) {
            done += static_cast<std::size_t>(n);
            continue;
        }
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n < 0 && errno != EAGAIN) {
            break;  // hung up, or gone: nothing more will be taken
        }
        int wait_ms = slice_ms;
        if (deadline >= 0) {
            const std::int64_t left = deadline - monotonic_ms();
            if (left <= 0) {
                break;
            }
            wait_ms = static_cast<int>(left < slice_ms ? left : slice_ms);
        }
        pollfd room{fd, POLLOUT, 0};
        ::poll(&room, 1, wait_ms);
    }
    return done;
}

void write_when_read(int fd, const char* first, std::size_t first_size, const char* then,
                     std::size_t then_size, unsigned give_up_s) {
    if (fd < 0) {
        return;
    }
    pollfd state{fd, POLLOUT, 0};
    if (::poll(&state, 1, 0) < 0 || (state.revents & (POLLHUP | POLLERR | POLLNVAL))) {
        return;  // the terminal has hung up: it will never read again
    }
    // What this process still writes to the terminal on standard output and
    // error (the platform's last lines) goes through a pipe to the child, in
    // order after the rest; a pipe takes a few lines without waiting.
    int text[2] = {-1, -1};
    if (::pipe2(text, O_CLOEXEC) != 0) {
        text[0] = text[1] = -1;
    }
    // _Fork: fork without the atfork handlers, safe in a signal handler and
    // in a process with threads, whose child only calls what is safe here.
    const pid_t child = ::_Fork();
    if (child < 0) {
        if (text[0] >= 0) {
            ::close(text[0]);
            ::close(text[1]);
        }
        return;
    }
    if (child > 0) {
        if (text[0] >= 0) {
            ::close(text[0]);
            for (int out : {STDOUT_FILENO, STDERR_FILENO}) {
                if (same_terminal(out, fd)) {
                    ::dup2(text[1], out);  // dup2 clears close-on-exec on the copy
                }
            }
            ::close(text[1]);
        }
        return;
    }
    struct sigaction plain {};
    plain.sa_handler = SIG_DFL;
    sigemptyset(&plain.sa_mask);
    for (int sig = 1; sig < NSIG; ++sig) {
        ::sigaction(sig, &plain, nullptr);
    }
    sigset_t none;
    sigemptyset(&none);
    ::sigprocmask(SIG_SETMASK, &none, nullptr);
    if (text[0] >= 0) {
        close_all_but(fd < text[0] ? fd : text[0], fd < text[0] ? text[0] : fd);
    } else {
        close_all_but(fd, fd);
    }
    ::alarm(give_up_s);  // SIGALRM ends it if the terminal never reads again
    if (write_within(fd, first, first_size, -1) == first_size &&
        write_within(fd, then, then_size, -1) == then_size && text[0] >= 0) {
        char buffer[4096];
        for (;;) {
            const ssize_t n = ::read(text[0], buffer, sizeof buffer);
            if (n < 0 && errno == EINTR) {
                continue;
            }
            if (n <= 0 || write_within(fd, buffer, static_cast<std::size_t>(n), -1) !=
                              static_cast<std::size_t>(n)) {
                break;  // this process has ended, or the terminal has
            }
        }
    }
    ::_exit(0);
}

}  // namespace host
