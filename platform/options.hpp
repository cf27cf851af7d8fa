// The platform's command line, the same for both programs, and the one table of its options
// that the parser, its errors and --help are all made from (the manual pages and the shell
// completion are made from --help). With no arguments a program runs exactly as it would have
// on its own machine.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "host/host.hpp"
#include "host/inspector_point.hpp"
#include "platform/key_script.hpp"
#include "platform/output_kinds.hpp"
#include "platform/watchpoints.hpp"

namespace platform {

enum class DisplayKind { automatic, window, terminal, none };
enum class ClockKind { automatic, real, virtual_ };

struct Options {
    DisplayKind display = DisplayKind::automatic;
    ClockKind clock = ClockKind::automatic;
    std::optional<KeyScript> keys;
    // --keys @FILE: read once the whole command line is parsed (read_key_file), so that a
    // pipe or FIFO is read once, and only the script that wins.
    std::string keys_file;
    std::optional<std::uint64_t> frames;  // type Escape after this many displayed frames
    OutputPaths outputs;                  // --record, --frames-dir, --screenshot, --trace-io
    int output_scale = 0;                 // pictures written: 0 raw, else N times 320x240 at 4:3
    std::string screenshot_dir;  // where the screenshot key saves; empty: the current folder
    bool stats = false;          // one line of frame statistics at exit
    bool fullscreen = false;
    bool inspect = false;                    // the inspector's window opens with the picture
    host::InspectorPoint inspect_point;      // where --inspect-frames' pictures hover
    std::vector<Watchpoint> watchpoints;     // --watch, each one
    int scale = 0;                           // window of scale x 320x240; 0: the largest that fits
    std::optional<host::Renderer> renderer;  // unset: VGA_DEMOS_RENDERER, else automatic
    host::TerminalColours colours = host::TerminalColours::automatic;  // --colors
    host::TerminalPixels pixels = host::TerminalPixels::automatic;     // --pixels
    bool help = false;
    bool version = false;
};

// Headless runs without --keys or --frames stop after this many frames.
inline constexpr std::uint64_t headless_default_frames = 300;
// The largest --scale: 320x240 enlarged to 5120x3840.
inline constexpr int max_scale = 16;

// What an option takes, and so how its value is checked.
enum class ValueKind {
    none,        // a flag: "--stats"; "--stats=yes" is refused
    choice,      // one of its words: "--display none"
    count,       // a whole number within the row's bounds
    path,        // a file or folder; a placeholder FILE.ext requires that extension
    script,      // a key script, the one value that may be empty
    place,       // a place in the inspector: "pixel:100,20", "register:CR0D"
    watchpoint,  // a register, port or range of video memory, optionally =VALUE
};

struct Choice {
    std::string_view word;
    int code;  // the enumerator the word stands for
};

// A value that passed its row's check, for the row's store.
struct OptionValue {
    int choice = 0;
    std::uint64_t count = 0;
    std::string path;  // a path; for a key script "@FILE", FILE
    KeyScript script;
    host::InspectorPoint point;
    Watchpoint watchpoint;
};

// Where --help lists an option: each group is a block of its own.
enum class OptionGroup { run, window, terminal, about };

struct OptionRow {
    std::string_view name = {};        // "--display"
    std::string_view short_name = {};  // "-h", or empty
    ValueKind kind = ValueKind::none;
    // "N", "FILE.gif", "DIR", "SCRIPT"; a choice shows its words instead.
    std::string_view placeholder = {};
    std::vector<Choice> choices = {};
    // Other spellings taken for the same choices (chafa's "full" for "truecolor"); --help
    // names them in the text, and completion offers the choices only.
    std::vector<Choice> synonyms = {};
    std::string_view noun = {};          // a bad value's name in errors: "display", "frame count"
    std::uint64_t min = 0, max = 0;      // a count's bounds; max 0: none
    std::string text = {};               // what --help says, one line; the layout wraps it
    std::string_view default_text = {};  // shown as "(default: ...)" after the text, if any
    OptionGroup group = OptionGroup::run;
    void (*store)(Options&, const OptionValue&) = nullptr;
    // A flag that --no-NAME turns off again (one the settings file set): what that does.
    void (*unset)(Options&) = nullptr;
    std::optional<Output> output = {};  // an output's path: stored in Options::outputs
};

// Every option, in the order --help lists them.
const std::vector<OptionRow>& option_table();
// The renderer's words, for --renderer and VGA_DEMOS_RENDERER.
const std::vector<Choice>& renderer_words();
// The row of an option by its name ("--scale", "-h"), or nullptr.
const OptionRow* find_option(const std::string& name);
// The flag "--no-NAME" turns off, or nullptr when it is no such word.
const OptionRow* find_negated_flag(const std::string& name);
// "auto|window|terminal|none" for a choice, else the placeholder; empty for a flag.
std::string value_words(const OptionRow& row);

struct ParseResult {
    Options options;
    std::string error;  // one line naming the word at fault and the fix; empty if fine
    // An output given twice with two paths ("--record a.gif --record b.gif"): the later
    // wins, as a settings section overrides [all], but on the command line itself that
    // drops a file the user asked for, and run() refuses it with this line.
    std::string repeated_output;
};

ParseResult parse_options(const std::vector<std::string>& args);
// "auto", "gpu" or "software"; false for anything else.
bool parse_renderer(const std::string& word, host::Renderer* renderer);

// --help. Option texts are wrapped at spaces only, never cut, to lines of at most
// help_line_width columns, starting in help_text_column.
inline constexpr std::size_t help_line_width = 79;
inline constexpr std::size_t help_text_column = 21;
// demo_keys: the program's own keys (the window's F1 shows the same), listed after the
// window's and the terminal's.
std::string usage_text(const std::string& program, const std::string& summary,
                       const std::vector<host::KeyLine>& demo_keys = {});
// --version: the version, the copyright and the licences, the font's credit among them.
std::string version_text(const std::string& program);
// Where the Debian package puts the licence texts.
inline constexpr std::string_view licence_file = "/usr/share/doc/warpfield-tilepan/copyright";

}  // namespace platform
