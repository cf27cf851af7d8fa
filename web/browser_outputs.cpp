// The output kinds of the browser build. A page has no files to write: the
// options keep their words, so the command line reads the same, but an output
// refuses to open and says where to get it instead. The picture of the moment
// is the page's screenshot button (a download); recordings, frame folders and
// port traces are the native build's.
#include <cstring>
#include <memory>
#include <string>

#include "platform/key_recording.hpp"
#include "platform/output_kinds.hpp"
#include "platform/outputs.hpp"

namespace platform {

namespace {

class NoFileInBrowser final : public Sink {
public:
    explicit NoFileInBrowser(std::string_view option) : option_(option) {}
    bool open(const std::string& path, std::string* error) override {
        path_ = path;
        *error = option_ +
                 " writes a file, and a web page has none: use the page's screenshot button, or "
                 "run the native build for " +
                 option_;
        return false;
    }
    bool finish(std::int64_t, std::string*) override { return true; }
    void abort() override {}
    std::string kept() const override { return {}; }
    const std::string& path() const override { return path_; }

private:
    std::string option_;
    std::string path_;
};

template <Output id>
std::unique_ptr<Sink> make() {
    return std::make_unique<NoFileInBrowser>(output_kind(id).option);
}

}  // namespace

// The window's recording key: the page has no such key, and no file to write.
std::unique_ptr<Sink> make_key_recording(const std::string&) {
    return std::make_unique<NoFileInBrowser>("the recording key");
}

// Why the console could not be written. In a page standard output is the
// browser's console, which takes everything: the C library's words suffice.
std::string describe_errno(int err) {
    return std::strerror(err);
}

const std::array<OutputKind, output_count>& output_kinds() {
    static const std::array<OutputKind, output_count> kinds = {{
        {Output::record, "--record", "FILE.gif", "recording", "", OutputShape::file, true,
         make<Output::record>},
        {Output::frames_dir, "--frames-dir", "DIR", "", "", OutputShape::folder, true,
         make<Output::frames_dir>},
        {Output::screenshot, "--screenshot", "FILE.png", "screenshot", "", OutputShape::file, true,
         make<Output::screenshot>},
        {Output::trace_io, "--trace-io", "FILE", "", "", OutputShape::or_stream, false,
         make<Output::trace_io>},
    }};
    return kinds;
}

}  // namespace platform
