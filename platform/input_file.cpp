// Reading an input file once, bounded, without blocking in open.
#include "platform/input_file.hpp"

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>

#include "platform/descriptor_name.hpp"
#include "platform/shown.hpp"

namespace platform {

namespace {

// The reason, without its fix: the caller's fix follows in brackets.
std::string why_cannot_read(int err) {
    switch (err) {
        case EACCES:
        case EPERM:
            return "permission denied";
        case EISDIR:
            return "it is a folder";
        case ELOOP:
            return "too many symbolic links lead there";
        case ENAMETOOLONG:
            return "the name is too long (a file name may have 255 bytes, a path 4095)";
        case EIO:
            return "input/output error";
        default:
            return std::strerror(err);
    }
}

struct Descriptor {
    int fd = -1;
    ~Descriptor() {
        if (fd >= 0) {
            ::close(fd);
        }
    }
};

}  // namespace

InputRead read_input(const InputFile& in, std::string* text, std::string* error) {
    const std::string named = "the " + in.kind + " " + shown(in.path);
    const std::string too_long = named + " is over 1 MB (" + std::to_string(most_input_bytes) +
                                 " bytes), more than any " + in.kind +
                                 " a person writes: is it the right file?";
    Descriptor d;
    if (const int inherited = descriptor_named(in.path); inherited >= 0) {
        // Its own descriptor, shared with whoever opened it: the file's offset and the
        // pipe's writer stay as they are, and O_NONBLOCK is not set on it (that would set
        // it for the other holders too).
        d.fd = ::fcntl(inherited, F_DUPFD_CLOEXEC, 3);
        if (d.fd < 0) {
            *error = "cannot read " + named + ": descriptor " + std::to_string(inherited) +
                     " is not open (open it, or name a file)";
            return InputRead::failed;
        }
    } else {
        d.fd = ::open(in.path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
        if (d.fd < 0) {
            if (errno == ENOENT || errno == ENOTDIR) {
                return InputRead::missing;
            }
            *error = "cannot read " + named + ": " + why_cannot_read(errno) + " (" + in.fix + ")";
            return InputRead::failed;
        }
    }
    struct stat st {};
    if (::fstat(d.fd, &st) != 0) {
        *error = "cannot read " + named + ": " + why_cannot_read(errno);
        return InputRead::failed;
    }
    if (S_ISDIR(st.st_mode) || S_ISBLK(st.st_mode)) {
        *error = "cannot read " + named + ": it is a " +
                 (S_ISDIR(st.st_mode) ? "folder" : "disk (a block device)") + " (" + in.fix + ")";
        return InputRead::failed;
    }
    if (S_ISREG(st.st_mode) && static_cast<std::uint64_t>(st.st_size) > most_input_bytes) {
        *error = too_long;
        return InputRead::failed;
    }
    // A regular file reads to its end at once; a pipe, FIFO, socket or terminal is waited on
    // in poll, so that a FIFO no program has opened yet neither ends the read (its read gives
    // 0 until a writer comes) nor spins.
    const bool stream = !S_ISREG(st.st_mode);
    bool told = false;
    text->clear();
    char buffer[64 * 1024];
    for (;;) {
        if (stream) {
            pollfd p{d.fd, POLLIN, 0};
            const int ready = ::poll(&p, 1, told ? -1 : 1000);
            if (ready < 0) {
                if (errno == EINTR) {
                    continue;
                }
                *error = "cannot read " + named + ": " + why_cannot_read(errno);
                return InputRead::failed;
            }
            if (ready == 0) {
                told = true;
                if (in.waiting) {
                    in.waiting();
                }
                continue;
            }
        }
        const ssize_t n = ::read(d.fd, buffer, sizeof buffer);
        if (n < 0) {
            if (errno == EINTR || errno == EAGAIN) {
                continue;
            }
            *error = "cannot read " + named + ": " + why_cannot_read(errno);
            return InputRead::failed;
        }
        if (n == 0) {
            return InputRead::read;
        }
        if (text->size() + static_cast<std::size_t>(n) > most_input_bytes) {
            *error = too_long;
            text->clear();
            return InputRead::failed;
        }
        text->append(buffer, static_cast<std::size_t>(n));
    }
}

}  // namespace platform
