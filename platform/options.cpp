#include "platform/options.hpp"

#include <charconv>

namespace platform {

namespace {

bool ends_with(const std::string& s, const std::string& tail) {
    return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

}  // namespace

bool parse_renderer(const std::string& word, host::Renderer* renderer) {
    if (word == "auto") {
        *renderer = host::Renderer::automatic;
    } else if (word == "gpu") {
        *renderer = host::Renderer::gpu;
    } else if (word == "software") {
        *renderer = host::Renderer::software;
    } else {
        return false;
    }
    return true;
}

ParseResult parse_options(const std::vector<std::string>& args) {
    ParseResult r;
    Options& o = r.options;
    for (std::size_t i = 0; i < args.size(); ++i) {
        std::string name = args[i];
        std::string value;
        bool has_value = false;
        if (const auto eq = name.find('='); name.rfind("--", 0) == 0 && eq != std::string::npos) {
            value = name.substr(eq + 1);
            name = name.substr(0, eq);
            has_value = true;
        }
        if (name == "--help" || name == "-h" || name == "--version" || name == "--stats" ||
            name == "--fullscreen") {
            if (has_value) {
                r.error = "option " + name + " takes no value";
                return r;
            }
            (name == "--version"      ? o.version
             : name == "--stats"      ? o.stats
             : name == "--fullscreen" ? o.fullscreen
                                      : o.help) = true;
            continue;
        }
        // The option's value: after '=' or the next word. Only a key script
        // may be empty (no keys at all).
        auto take_value = [&]() -> bool {
            if (!has_value) {
                if (i + 1 >= args.size()) {
                    r.error = "option " + name + " needs a value: see --help";
                    return false;
                }
                value = args[++i];
            }
            if (value.empty() && name != "--keys") {
                r.error = "option " + name + " needs a value: see --help";
                return false;
            }
            return true;
        };
        if (name == "--display") {
            if (!take_value()) {
                return r;
            }
            if (value == "auto") {
                o.display = DisplayKind::automatic;
            } else if (value == "window") {
                o.display = DisplayKind::window;
            } else if (value == "terminal") {
                o.display = DisplayKind::terminal;
            } else if (value == "none") {
                o.display = DisplayKind::none;
            } else {
                r.error =
                    "unknown display '" + value + "': use --display auto, window, terminal or none";
                return r;
            }
        } else if (name == "--clock") {
            if (!take_value()) {
                return r;
            }
            if (value == "real") {
                o.clock = ClockKind::real;
            } else if (value == "virtual") {
                o.clock = ClockKind::virtual_;
            } else {
                r.error = "unknown clock '" + value + "': use --clock real or --clock virtual";
                return r;
            }
        } else if (name == "--keys") {
            if (!take_value()) {
                return r;
            }
            KeyScript script;
            if (!parse_key_script(value, &script, &r.error)) {
                return r;
            }
            o.keys = std::move(script);
        } else if (name == "--frames") {
            if (!take_value()) {
                return r;
            }
            std::uint64_t n = 0;
            const auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), n);
            if (ec != std::errc{} || end != value.data() + value.size() || n == 0) {
                r.error = "bad frame count '" + value + "': --frames takes a whole number above 0";
                return r;
            }
            o.frames = n;
        } else if (name == "--record") {
            if (!take_value()) {
                return r;
            }
            if (!ends_with(value, ".gif")) {
                r.error = "recording '" + value + "' must be a .gif file: --record FILE.gif";
                return r;
            }
            o.record_gif = value;
        } else if (name == "--frames-dir") {
            if (!take_value()) {
                return r;
            }
            o.frames_dir = value;
        } else if (name == "--screenshot") {
            if (!take_value()) {
                return r;
            }
            if (!ends_with(value, ".png")) {
                r.error = "screenshot '" + value + "' must be a .png file: --screenshot FILE.png";
                return r;
            }
            o.screenshot_png = value;
        } else if (name == "--trace-io") {
            if (!take_value()) {
                return r;
            }
            o.trace_io = value;
        } else if (name == "--screenshot-dir") {
            if (!take_value()) {
                return r;
            }
            o.screenshot_dir = value;
        } else if (name == "--scale") {
            if (!take_value()) {
                return r;
            }
            int n = 0;
            const auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), n);
            if (ec != std::errc{} || end != value.data() + value.size() || n < 1 || n > max_scale) {
                r.error = "bad scale '" + value + "': --scale takes a whole number from 1 to " +
                          std::to_string(max_scale);
                return r;
            }
            o.scale = n;
        } else if (name == "--renderer") {
            if (!take_value()) {
                return r;
            }
            host::Renderer renderer{};
            if (!parse_renderer(value, &renderer)) {
                r.error = "unknown renderer '" + value + "': use --renderer auto, gpu or software";
                return r;
            }
            o.renderer = renderer;
        } else if (name == "--colors") {
            if (!take_value()) {
                return r;
            }
            using C = host::TerminalColours;
            if (value == "truecolor") {
                o.colours = C::truecolor;
            } else if (value == "256") {
                o.colours = C::indexed_256;
            } else if (value == "16") {
                o.colours = C::indexed_16;
            } else if (value == "8") {
                o.colours = C::indexed_8;
            } else if (value == "none") {
                o.colours = C::none;
            } else {
                r.error = "unknown colour count '" + value +
                          "': use --colors truecolor, 256, 16, 8 or none";
                return r;
            }
        } else if (name == "--pixels") {
            if (!take_value()) {
                return r;
            }
            using P = host::TerminalPixels;
            if (value == "auto") {
                o.pixels = P::automatic;
            } else if (value == "cells") {
                o.pixels = P::cells;
            } else if (value == "sixel") {
                o.pixels = P::sixel;
            } else if (value == "kitty") {
                o.pixels = P::kitty;
            } else {
                r.error = "unknown picture kind '" + value +
                          "': use --pixels auto, cells, sixel or kitty";
                return r;
            }
        } else {
            r.error = "unknown option '" + args[i] + "': see --help";
            return r;
        }
    }
    return r;
}

std::string usage_text(const std::string& program, const std::string& summary) {
    return "Usage: " + program + " [OPTION]...\n" + summary +
           "\n"
           "\n"
           "With no options the demo runs as it always has: the banner, a key to start,\n"
           "then full screen until Escape. The options below choose where the picture\n"
           "goes and let a run be scripted and recorded.\n"
           "\n"
           "  --display auto|window|terminal|none\n"
           "                     where to show it (auto: a window when a display is\n"
           "                     reachable, else this terminal)\n"
           "  --clock real|virtual\n"
           "                     real: the beam keeps wall-clock time (default with a\n"
           "                     display); virtual: time moves with the program's own\n"
           "                     port and memory accesses, runs as fast as the machine\n"
           "                     allows and gives the same frames on every run (default\n"
           "                     with --display none)\n"
           "  --keys SCRIPT      type these keys, in order: words separated by spaces,\n"
           "                     each one printable character, or esc, space, enter,\n"
           "                     tab, backspace, up, down, left, right, kp-up, kp-down,\n"
           "                     kp-left, kp-right, or +N to let N frames pass first\n"
           "  --frames N         type Escape after N displayed frames\n"
           "  --record FILE.gif  record the run as an animated GIF at the emulated speed\n"
           "  --frames-dir DIR   write every displayed frame as DIR/000001.png, ...\n"
           "  --screenshot FILE.png\n"
           "                     write the last displayed frame\n"
           "  --trace-io FILE    list every port-library call, one a line\n"
           "  --stats            at exit, print one line of frame statistics: loop frames,\n"
           "                     frames presented and dropped, the refresh rate, the\n"
           "                     mean and 99th-percentile time between presents, CPU\n"
           "\n"
           "In a window:\n"
           "  --fullscreen       start full screen\n"
           "  --scale N          a window of N times 320x240 (default: the largest\n"
           "                     that fits the desktop)\n"
           "  --renderer auto|gpu|software\n"
           "                     gpu: textures through the graphics driver; software:\n"
           "                     our own scaler into the window (auto: gpu unless the\n"
           "                     OpenGL driver is a software one; the environment\n"
           "                     variable VGA_DEMOS_RENDERER sets the default)\n"
           "  --screenshot-dir DIR\n"
           "                     where the screenshot key saves (default: the current\n"
           "                     folder)\n"
           "\n"
           "In a terminal:\n"
           "  --colors truecolor|256|16|8|none\n"
           "                     the colours to draw with (default: what COLORTERM,\n"
           "                     TERM and the terminal database say the terminal has)\n"
           "  --pixels auto|cells|sixel|kitty\n"
           "                     cells: two pixels a character cell; sixel or kitty:\n"
           "                     real pixels through that graphics protocol (auto: a\n"
           "                     protocol the terminal says it speaks, else cells)\n"
           "  Ctrl+L (a key)     draws the whole picture again\n"
           "\n"
           "  --help             show this help and exit\n"
           "  --version          show the version and exit\n"
           "\n"
           "Headless (--display none), a wait for a key that the script does not answer\n"
           "gets Enter, and the run ends: after --frames N, else once the key script is\n"
           "done, else after 300 frames.\n"
           "\n"
           "Window keys (never passed to the demo): Alt+Enter or F11 full screen on/off;\n"
           "Pause or Alt+P pause and resume the whole machine; F12 or Ctrl+F5 save the\n"
           "picture as NAME-0001.png, NAME-0002.png ... (the next free number).\n"
           "\n"
           "Examples:\n"
           "  " +
           program +
           "\n"
           "  " +
           program +
           " --display none --keys 'space +100 right +100' --record run.gif\n"
           "\n"
           "Exit status: 0 after Escape or a closed window, 1 when the display or an\n"
           "output file fails, 2 for a bad command line, 128+N on signal N.\n";
}

}  // namespace platform
