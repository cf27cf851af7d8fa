// The kinds of output a run can write, one row each: its option, what it
// names (a file, a folder, or a file or stream), the extension a file must
// have, and the sink that writes it. The command line, its --help, the path
// checks and the opening of the outputs all come from this table, so adding
// an output is one encoder, one sink and one row.
#pragma once

#include <array>
#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

namespace platform {

class Sink;

// The outputs, in the order they are opened and finished (the trace last: it
// records what the others cost). The index of a kind's row.
enum class Output : std::size_t { record, video, frames_dir, inspect_frames, screenshot, trace_io };
inline constexpr std::size_t output_count = 6;

enum class OutputShape {
    file,       // one file, written under a temporary name and renamed into place
    folder,     // a folder of numbered files
    or_stream,  // a file, or standard output ("-"), a device or a pipe written directly
};

struct OutputKind {
    Output id;
    std::string_view option;  // "--record"
    // "FILE.gif": a file's extension is required; "FILE.mp4|.webm|.mkv": one of them. Two kinds
    // may share an option: the extension chooses between them.
    std::string_view placeholder;
    std::string_view noun;  // what errors call the value: "recording"
    std::string_view help;  // what --help says
    OutputShape shape;
    bool pictures;  // takes frames (not only port calls): frames are scanned out for it
    std::unique_ptr<Sink> (*make)();
};

const std::array<OutputKind, output_count>& output_kinds();
inline const OutputKind& output_kind(Output id) {
    return output_kinds()[static_cast<std::size_t>(id)];
}

// A run's output paths, one for each kind; empty: not written.
struct OutputPaths {
    std::array<std::string, output_count> path;

    std::string& operator[](Output id) { return path[static_cast<std::size_t>(id)]; }
    const std::string& operator[](Output id) const { return path[static_cast<std::size_t>(id)]; }
};

}  // namespace platform
