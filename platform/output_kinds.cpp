// The table of output kinds.
#include "platform/output_kinds.hpp"

#include "platform/outputs.hpp"

namespace platform {

namespace {

// Holds the table that ties each output's option, file name pattern and help text to the sink that
// writes it. make is instantiated once per sink type, so a row keeps a plain function pointer and
// OutputList::open can build the right Sink through it without naming its type.
template <typename SinkType>
std::unique_ptr<Sink> make() {
    return std::make_unique<SinkType>();
}

}  // namespace

const std::array<OutputKind, output_count>& output_kinds() {
    // Rows must stand in the order of the Output enum, because output_kind uses the id as the
    // index: Output::screenshot is 4, so it is the fifth row. Too few rows would still compile,
    // leaving a last row whose make is null.
    static const std::array<OutputKind, output_count> kinds = {{
        {Output::record, "--record", "FILE.gif", "recording",
         "record the run as an animated GIF at the emulated speed", OutputShape::file, true,
         make<GifSink>},
        {Output::video, "--record", "FILE.mp4|.webm|.mkv", "recording",
         "record the run as a video, one video frame for every emulated frame at the exact "
         "refresh rate: H.264 in .mp4, VP9 in .webm, FFV1 (lossless) in .mkv",
         OutputShape::file, true, make<VideoSink>},
        {Output::frames_dir, "--frames-dir", "DIR", "",
         "write every displayed frame as DIR/000001.png, ...", OutputShape::folder, true,
         make<FramesDirSink>},
        {Output::inspect_frames, "--inspect-frames", "DIR", "",
         "write the inspector (video memory, planes, registers, palette, this frame's writes) "
         "for every displayed frame as DIR/000001.png, ...",
         OutputShape::folder, false, make<InspectFramesSink>},
        {Output::screenshot, "--screenshot", "FILE.png", "screenshot",
         "write the last displayed frame", OutputShape::file, true, make<ScreenshotSink>},
        {Output::trace_io, "--trace-io", "FILE", "",
         "list every port-library call, one a line, in FILE, or on standard output when FILE "
         "is -",
         OutputShape::or_stream, false, make<TraceSink>},
    }};
    return kinds;
}

}  // namespace platform
