// The platform's command line, the same for both programs. With no arguments
// a program runs exactly as it would have on its own machine.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "host/host.hpp"
#include "platform/key_script.hpp"

namespace platform {

enum class DisplayKind { automatic, window, terminal, none };
enum class ClockKind { automatic, real, virtual_ };

struct Options {
    DisplayKind display = DisplayKind::automatic;
    ClockKind clock = ClockKind::automatic;
    std::optional<KeyScript> keys;
    std::optional<std::uint64_t> frames;  // type Escape after this many displayed frames
    std::string record_gif;
    std::string frames_dir;
    std::string screenshot_png;
    std::string trace_io;
    std::string screenshot_dir;  // where the screenshot key saves; empty: the current folder
    bool stats = false;          // one line of frame statistics at exit
    bool fullscreen = false;
    int scale = 0;                           // window of scale x 320x240; 0: the largest that fits
    std::optional<host::Renderer> renderer;  // unset: VGA_DEMOS_RENDERER, else automatic
    host::TerminalColours colours = host::TerminalColours::automatic;  // --colors
    host::TerminalPixels pixels = host::TerminalPixels::automatic;     // --pixels
    bool help = false;
    bool version = false;
};

// Headless runs without --keys or --frames stop after this many frames.
inline constexpr std::uint64_t headless_default_frames = 300;

struct ParseResult {
    Options options;
    std::string error;  // one line naming the word at fault and the fix; empty if fine
};

ParseResult parse_options(const std::vector<std::string>& args);
// "auto", "gpu" or "software"; false for anything else.
bool parse_renderer(const std::string& word, host::Renderer* renderer);
// The largest --scale: 320x240 enlarged to 5120x3840.
inline constexpr int max_scale = 16;
std::string usage_text(const std::string& program, const std::string& summary);

}  // namespace platform
