// The programs' console text: the console stream, the text screen, and what
// a terminal host holds.
#include "platform/console.hpp"

#include <unistd.h>

#include <cerrno>

#include "platform/outputs.hpp"

namespace platform {

Console::Console(host::Host& host, std::FILE* stream) : host_(host), stream_(stream) {}

std::string Console::stream_name() const {
    return stream_ == stderr ? "standard error" : "standard output";
}

bool Console::put(std::string_view text) {
    if (text.empty()) {
        return true;
    }
    return std::fwrite(text.data(), 1, text.size(), stream_) == text.size();
}

bool Console::write(std::string_view text, vga::Adapter* text_screen, std::string* error) {
    // Held or written now, the text reaches the terminal as printed: its last
    // character says where the console ends.
    if (!text.empty()) {
        at_line_start_ = text.back() == '\n';
    }
    host_.console_write(text);
    if (text_screen) {
        // As the BIOS writes it: no bus time is charged, so the program's
        // timing is the same whatever it prints.
        teletype_.write(*text_screen, text);
    }
    if (host_.holds_output()) {
        return true;
    }
    errno = 0;
    const bool written = put(text) && std::fflush(stream_) == 0;
    // A closed pipe is SIGPIPE's to handle, and a write cut short by a stop
    // signal (a terminal that stopped reading) is the stop's: the run stops
    // as asked at the machine's next look.
    if (!written && (errno == EPIPE || errno == EINTR)) {
        std::clearerr(stream_);
        return true;
    }
    if (!written) {
        const int err = errno;
        std::clearerr(stream_);
        *error = "cannot write to " + stream_name() + ": " + describe_errno(err);
        return false;
    }
    return true;
}

bool Console::finish(bool hung_up, std::string* error) {
    const std::string held = host_.held_output();
    put(held);
    if (!held.empty()) {
        at_line_start_ = held.back() == '\n';
    }
    // The shell's prompt goes on a line of its own; a file or pipe gets
    // exactly what was printed.
    if (!at_line_start_ && isatty(fileno(stream_)) == 1) {
        put("\n");
        at_line_start_ = true;
    }
    errno = 0;
    if (std::fflush(stream_) != 0 && errno != EPIPE && !(hung_up && errno == EIO)) {
        *error = "cannot write to " + stream_name() + ": " + describe_errno(errno);
        return false;
    }
    return true;
}

}  // namespace platform
