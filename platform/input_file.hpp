// The settings file and a key script's @FILE: opened once and read once, as a stream, so a
// pipe (--keys @/dev/stdin, --keys @<(...)), a FIFO or a device works as a file does, and
// bounded, so /dev/zero or a 20 MB file is refused in a moment rather than read for ever.
#pragma once

#include <cstddef>
#include <functional>
#include <string>

namespace platform {

// More than any settings file or key script a person writes: a key script of 1 MB is half a
// million keys.
inline constexpr std::size_t most_input_bytes = 1 << 20;
// Longer than any key name, setting name or pause; a word over it is refused without a
// search for the word meant.
inline constexpr std::size_t most_word_bytes = 256;

enum class InputRead { read, missing, failed };

struct InputFile {
    std::string path;
    std::string kind;  // "key script", "settings file": how errors name it
    std::string fix;   // what to do when it can't be read: "make it a readable file, or ..."
    // Called once when a pipe, FIFO or terminal has given nothing for a second (a FIFO no
    // program writes yet): the caller says that the run is waiting and how to end the wait.
    std::function<void()> waiting;
};

// The whole of in.path in *text. `missing` when nothing is at the path (ENOENT, ENOTDIR);
// `failed` with one line in *error for a folder, a disk, an unreadable file or one over
// most_input_bytes. Opened with O_NONBLOCK, so a FIFO with no writer never stops the open;
// reading then waits, in poll, for its writer to write and close (Ctrl+C ends that wait).
// /dev/stdin and /dev/fd/N are read from that descriptor itself, not reopened: a pipe whose
// writer has already gone is then read to its end.
InputRead read_input(const InputFile& in, std::string* text, std::string* error);

}  // namespace platform
