// The files a run writes, as one list of sinks. Each ends in one of two ways:
// finish, a complete and valid output in place (Escape, a closed window, an
// interrupting signal), or abort, nothing left behind (a write error, a lost
// display, a second interrupt). The machine ends them all in one place.
#pragma once

#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "host/gif_recorder.hpp"
#include "host/inspection.hpp"
#include "host/inspector_pictures.hpp"
#include "host/output_file.hpp"
#include "host/video_encoder.hpp"
#include "platform/descriptor_name.hpp"
#include "vga/frame.hpp"

namespace platform {

class Sink {
public:
    virtual ~Sink() = default;
    // Opens the output at `path` for the whole run. False, with *error (one
    // line naming the path and the fix), when it can't.
    virtual bool open(const std::string& path, std::string* error) = 0;
    // A displayed frame. False, with *error, when the output has failed.
    virtual bool frame(const vga::Frame&, std::string*) { return true; }
    // Whether it draws the inspector, and a displayed frame's inspection.
    virtual bool inspects() const { return false; }
    virtual bool inspection(const host::Inspection&, std::string*) { return true; }
    // The I/O trace's lines written since the last call (text, one a line).
    virtual bool lines(const std::string&, std::string*) { return true; }
    // Whether it takes the text screen's frames too, or starts at graphics.
    virtual bool takes_text() const { return true; }
    // Ends well: the complete output in place. False, with *error, if it can't.
    virtual bool finish(std::int64_t end_time_ps, std::string* error) = 0;
    // Ends badly: removes what is not complete (a file not yet finished, the
    // frame being written), never what is. Only unlink, rmdir and close, on
    // data that is already there: this also runs in a signal handler.
    virtual void abort() = 0;
    // What a finished output holds, for the line after an interruption
    // ("run.gif (212 frames)"); empty when it holds nothing.
    virtual std::string kept() const = 0;
    // Holds nothing yet (a recording before its first frame): a run stopped
    // now removes it instead of failing it.
    virtual bool empty() const { return false; }
    // The path it was opened with, to name it.
    virtual const std::string& path() const = 0;
};

// "disk full (free some space ...)" for ENOSPC, and so on: the words for why
// a write failed, and the fix.
std::string describe_errno(int err);

// The animated GIF (--record).
class GifSink final : public Sink {
public:
    bool open(const std::string& path, std::string* error) override;
    bool frame(const vga::Frame& frame, std::string* error) override;
    bool takes_text() const override { return false; }  // a recording is of the demo
    bool finish(std::int64_t end_time_ps, std::string* error) override;
    void abort() override;
    std::string kept() const override;
    bool empty() const override { return frames_ == 0; }
    const std::string& path() const override { return path_; }

private:
    host::GifRecorder recorder_;
    std::string path_;
    std::uint64_t frames_ = 0;
    bool finished_ = false;
};

// A video file (--record NAME.mp4, .webm or .mkv): one video frame for every displayed
// graphics frame, at the rate the registers give. A program sets its mode up over its first
// frames (warpfield shows three blank frames of mode 13h before its 320x240 timing): the first
// frames are held until five in a row have one size and rate (a second at most), and the video
// starts at that one; a frame of another size or rate within the first second starts it again
// at that one, with the frames so far; frames of another size after that are scaled to it, and
// each frame is one frame of the video's rate.
class VideoSink final : public Sink {
public:
    bool open(const std::string& path, std::string* error) override;
    // Another run is writing that file now: open failed for that reason.
    bool busy() const { return encoder_.busy(); }
    bool frame(const vga::Frame& frame, std::string* error) override;
    bool takes_text() const override { return false; }  // a recording is of the demo
    bool finish(std::int64_t end_time_ps, std::string* error) override;
    void abort() override;
    std::string kept() const override;
    bool empty() const override { return first_second_.empty() && encoder_.frames_written() == 0; }
    const std::string& path() const override { return path_; }

private:
    bool start(const vga::Frame& shape, std::string* error);
    bool start_with_held(std::string* error);
    bool encode(const vga::Frame& frame, std::string* error);

    host::VideoEncoder encoder_;
    std::string path_;
    std::vector<vga::Frame> first_second_;  // kept while the video's shape may still change
    bool started_ = false;
    std::vector<std::uint8_t> rgb_;
    bool finished_ = false;
};

// Every displayed frame as DIR/000001.png ... (--frames-dir). Each file
// appears whole, and stays: an abort removes only the frame being written,
// and the folder if this run made it and it holds no frame.
// The run holds the folder (flock on it) until it ends: a second run writing
// frames there is refused rather than mixed in.
class FramesDirSink : public Sink {
public:
    FramesDirSink() = default;
    ~FramesDirSink() override;
    bool open(const std::string& dir, std::string* error) override;
    bool frame(const vga::Frame& frame, std::string* error) override;
    bool finish(std::int64_t, std::string*) override { return true; }
    void abort() override;
    std::string kept() const override;
    bool empty() const override { return written_.empty(); }
    const std::string& path() const override { return dir_; }

protected:
    // `option`: how errors name the folder.
    explicit FramesDirSink(std::string option) : option_(std::move(option)) {}
    // The next numbered file, encoded into its descriptor; with a `name`,
    // that file instead, which does not count as a frame.
    bool write_numbered(const std::function<bool(int, std::string*)>& encode, std::string* error,
                        const std::string& name = {});
    std::size_t frames_written() const { return written_.size() - extra_; }

private:
    std::string option_ = "--frames-dir";
    std::string dir_;
    int dir_fd_ = -1;
    bool made_dir_ = false;
    std::vector<std::string> written_;  // names in the folder
    std::size_t extra_ = 0;             // of them, named files that are not frames
    host::OutputFile writing_;          // the frame being written, if any
};

// The inspector for every displayed graphics frame as DIR/000001.png ...
// (--inspect-frames), drawn as the window's inspector is; the folder as for
// the frames folder. A watchpoint's hit is a picture of its own, of the
// moment just after its write: DIR/000041-hit-1.png is the first hit met
// before picture 41 was written, and sorts just before it.
class InspectFramesSink final : public FramesDirSink {
public:
    InspectFramesSink();
    ~InspectFramesSink() override;
    bool open(const std::string& dir, std::string* error) override;
    bool frame(const vga::Frame&, std::string*) override { return true; }
    bool inspects() const override { return true; }
    bool inspection(const host::Inspection& inspection, std::string* error) override;

private:
    std::unique_ptr<host::InspectorPictures> pictures_;
    std::size_t hit_frame_ = 0;  // the picture the hits below come before
    int hits_ = 0;               // hits before that picture
};

// The last displayed frame (--screenshot). Its temporary file is made and
// locked when the run starts and written when it ends.
class ScreenshotSink final : public Sink {
public:
    bool open(const std::string& path, std::string* error) override;
    bool frame(const vga::Frame& frame, std::string* error) override;
    bool finish(std::int64_t, std::string* error) override;
    void abort() override;
    std::string kept() const override;
    const std::string& path() const override { return path_; }
    bool has_frame() const { return have_; }

private:
    std::string path_;
    host::OutputFile file_;
    vga::Frame last_;
    bool have_ = false;
    bool finished_ = false;
};

// Every port-library call, one a line (--trace-io). A regular file is written
// under a temporary name and moved into place (host::OutputFile); standard
// output ("-"), a descriptor named as /dev/stdout, /dev/stderr or /dev/fd/N,
// a device or a pipe is written directly.
//
// Lines are gathered on the program's thread (line) and written by the
// outputs' writer with the next frame (take_lines, then lines).
class TraceSink final : public Sink {
public:
    ~TraceSink() override;
    bool open(const std::string& path, std::string* error) override;
    void line(const std::string& text) {
        pending_ += text;
        pending_ += '\n';
    }
    bool has_lines() const { return !pending_.empty(); }
    std::string take_lines() { return std::exchange(pending_, {}); }
    bool lines(const std::string& text, std::string* error) override;
    bool finish(std::int64_t, std::string* error) override;
    void abort() override;
    std::string kept() const override;
    const std::string& path() const override { return path_; }

private:
    bool reader_gone() const;

    std::string path_;
    host::OutputFile whole_;  // open: a regular file, moved into place at the end
    bool direct_ = false;     // written straight into a descriptor, device or pipe
    std::FILE* file_ = nullptr;
    bool finished_ = false;
    std::string pending_;  // the program's thread's: lines not yet handed over
};

}  // namespace platform
