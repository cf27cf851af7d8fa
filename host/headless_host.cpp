// No picture at all: frames go only to the recorders the platform runs.
#include "host/host.hpp"

namespace host {

namespace {

class HeadlessHost final : public Host {
public:
    void console_write(std::string_view) override {}
    bool begin_graphics(std::string*) override { return true; }
    // Nothing to show: a frame is "presented" at its own retrace, in beam time.
    void present(const vga::Frame& frame) override { log_.presented(frame.time_ps / 1000); }
    bool wants_frames() const override { return false; }
    Events pump() override { return {}; }
    void shutdown() override {}
    const PresentLog& present_log() const override { return log_; }

private:
    PresentLog log_;
};

}  // namespace

std::unique_ptr<Host> make_headless_host() {
    return std::make_unique<HeadlessHost>();
}

}  // namespace host
