// The keys that work a host around the program (the window's, the
// terminal's), never passed to it, and the words the hosts show for them.
// One table feeds the window's F1 help, the terminal's F1 line, the window's
// title and messages, and --help's "Window keys" paragraph.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace host {

enum class HostAction {
    fullscreen,
    pause,
    step,
    slow,
    inspector,
    screenshot,
    record,
    redraw,
    help
};

struct HostKeyHelp {
    HostAction action;
    std::string_view window_keys;    // "Pause, Alt+P"; empty: not a window key
    std::string_view terminal_keys;  // "Alt+P"; empty: not a terminal key
    std::string_view does;           // "pause and resume the whole machine"
    std::string_view short_does;     // "pause": the terminal's one-line help
};

const std::vector<HostKeyHelp>& host_key_table();
const HostKeyHelp& host_key_help(HostAction action);

// A key and what it does, for a table of keys shown over the picture.
struct KeyLine {
    std::string keys;
    std::string does;
    bool operator==(const KeyLine&) const = default;
};

// The window's keys, in the table's order, NAME in their words made `name`.
std::vector<KeyLine> window_key_lines(std::string_view name);
// The terminal's one line of keys: "Alt+P pause  F12 screenshot ...", ending
// with where the demo's own keys are listed.
std::string terminal_key_line();
// Keys as one paragraph for --help: the heading, then "KEYS what they do" for
// each, separated by semicolons, wrapped to 79 columns.
std::string keys_paragraph(std::string_view heading, const std::vector<KeyLine>& keys);
// The window's keys and the terminal's, as such paragraphs.
std::string window_keys_paragraph();
std::string terminal_keys_paragraph();

// "warpfield - paused (Pause or Alt+P resumes)": the window's and the
// terminal's words for a paused machine, with their own pause keys.
std::string paused_text(std::string_view name, bool window);

// The messages a host shows when a screenshot is saved and when a recording
// started with a key begins and ends; the same lines go to standard error.
std::string screenshot_saved_text(std::string_view path);
std::string recording_started_text(std::string_view path);
// `kept`: what the finished recording holds, "./NAME-0001.mp4 (212 frames)", as shown.
std::string recording_saved_text(std::string_view kept);
// Entering full screen in the window.
std::string fullscreen_text();
// The slow motion, as the window shows it when it changes: "1/4 speed (F4 changes it)".
std::string speed_text(int slow_factor);
// The outputs held the machine back: "recording is behind: 0.6x speed".
std::string behind_text(double speed);

}  // namespace host
