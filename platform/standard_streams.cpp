// Standard streams opened on /dev/null when the process starts without them.
#include "platform/standard_streams.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

namespace platform {

void open_standard_streams() {
    for (int fd = 0; fd <= 2; ++fd) {
        if (::fcntl(fd, F_GETFD) != -1 || errno != EBADF) {
            continue;
        }
        // open() takes the lowest free descriptor, which is fd: the ones
        // below it are open by now.
        const int got = ::open("/dev/null", fd == 0 ? O_RDONLY : O_WRONLY);
        if (got != fd) {
            // Nowhere to say it: standard error is one of the closed ones.
            ::_exit(127);
        }
    }
}

}  // namespace platform
