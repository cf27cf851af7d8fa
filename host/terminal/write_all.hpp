// Writes all of data to fd, going on after partial writes and EINTR; gives up
// silently on any other error (there is nowhere to report a broken terminal).
// Async-signal-safe: only write(2), so the signal path can use it.
#pragma once

#include <cstddef>

namespace host {

void write_all(int fd, const char* data, std::size_t size);

}  // namespace host
