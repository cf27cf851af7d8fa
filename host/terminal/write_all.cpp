/*
 * Pushes a buffer out through repeated write(2) calls, its progress held only in the advancing
 * pointer and the shrinking size.
 */
#include "host/terminal/write_all.hpp"

#include <unistd.h>

#include <cerrno>

namespace host {

void write_all(int fd, const char* data, std::size_t size) {
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size);
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            return;
        }
        data += n;
        size -= static_cast<std::size_t>(n);
    }
}

}  // namespace host
