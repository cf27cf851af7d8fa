// Writing to a terminal that may stop reading (a pane frozen, a pty nobody
// reads, a flow-control stop): every write has a bound or a way to be called
// off, so no thread waits on the terminal for longer than it chose to.
// Async-signal-safe throughout (write, poll, clock_gettime, fork, close,
// sigaction), so the signal path uses it too.
#pragma once

#include <atomic>
#include <cstddef>

namespace host {

// A descriptor of the terminal on standard output of our own (its own open
// file description, so O_NONBLOCK touches no one else's), non-blocking and
// closed on exec; -1 when the terminal cannot be opened again by name.
int open_terminal_output();

// Writes data to a non-blocking fd, waiting for room in slices of a few
// milliseconds, until all of it is written, timeout_ms pass (-1: no limit),
// *cancel becomes true, or an error other than EINTR and EAGAIN (a terminal
// that hung up). Returns how many bytes were written.
std::size_t write_within(int fd, const char* data, std::size_t size, int timeout_ms,
                         const std::atomic<bool>* cancel = nullptr);

// Whether the terminal would take a byte now without waiting (poll says so: the
// terminal layer's room, which writes through output processing wait for).
bool terminal_has_room(int fd);

// What could not be written now is left to a child process of our own,
// which writes it when the terminal reads again (or gives up after
// give_up_s seconds, or when the terminal hangs up) while this process ends.
// Standard output and error, where they are this terminal, are turned into
// a pipe to that child, so the process's last lines follow in order and
// writing them never waits for the terminal. Called with the terminal's
// settings already restored, once.
// Two pieces, written one after the other (the restore, then held text); both
// may be empty, for a terminal that took them but has no room for more.
void write_when_read(int fd, const char* first, std::size_t first_size, const char* then,
                     std::size_t then_size, unsigned give_up_s);

}  // namespace host
