// A video started and stopped with a key (Ctrl+Alt+F5 in the window):
// NAME-0001.mp4, NAME-0002.mp4 ... in the screenshot folder, at the next free
// number, written by the video sink as `--record NAME.mp4` writes it (H.264,
// one video frame for every emulated frame at the registers' rate).
//
// The number is the first with nothing at it and no recording in progress:
// the video is written under its hidden temporary name, held by the run, as
// `--record` writes, and only a finished video appears at the number. Two
// runs never take the same number; a recording that ends badly leaves
// nothing behind.
#pragma once

#include <memory>
#include <string>

#include "platform/outputs.hpp"

namespace platform {

// The recording for program `name`, to be opened with the screenshot folder
// (empty: the current one). The browser build has one that refuses to open.
std::unique_ptr<Sink> make_key_recording(const std::string& name);

class KeyRecordingSink final : public Sink {
public:
    explicit KeyRecordingSink(std::string name) : name_(std::move(name)) {}
    ~KeyRecordingSink() override;
    // `dir`: the folder (empty: the current one).
    bool open(const std::string& dir, std::string* error) override;
    bool frame(const vga::Frame& frame, std::string* error) override {
        return video_.frame(frame, error);
    }
    bool takes_text() const override { return false; }
    bool finish(std::int64_t end_time_ps, std::string* error) override;
    void abort() override;
    std::string kept() const override { return video_.kept(); }
    bool empty() const override { return video_.empty(); }
    const std::string& path() const override { return path_; }

private:
    std::string name_;
    std::string path_;  // as shown: "./warpfield-0001.mp4"
    int dir_fd_ = -1;
    VideoSink video_;
};

}  // namespace platform
