// The hosts' own keys and the words shown for them.
#include "host/host_keys.hpp"

#include <cstdio>
#include <string>

#include "host/shown.hpp"
#include "host/word_wrap.hpp"

namespace host {

// Built on the first call and kept for the life of the process, so references to its rows and the
// views in them, which point at string literals, stay valid. Row order is the order of the keys in
// every list made from it.
const std::vector<HostKeyHelp>& host_key_table() {
    // An empty key column keeps a row out of that host's lists. A row with terminal keys needs its
    // last field too, since the terminal's one line prints it.
    static const std::vector<HostKeyHelp> table = {
        {HostAction::fullscreen, "Alt+Enter or F11", "", "full screen on/off", ""},
        {HostAction::pause, "Pause or Alt+P", "Alt+P", "pause and resume the whole machine",
         "pause"},
        {HostAction::step, "F3", "", "step one frame and pause", ""},
        {HostAction::slow, "F4", "",
         "slow motion: 1/2, 1/4, 1/8, 1/16 of the emulated rate, then full speed again", ""},
        {HostAction::inspector, "F2", "", "open and close the inspector beside the picture", ""},
        {HostAction::screenshot, "F12 or Ctrl+F5", "F12",
         "save the picture as NAME-0001.png, NAME-0002.png ... (the next free number)",
         "screenshot"},
        {HostAction::record, "Ctrl+Alt+F5 or Shift+F12", "",
         "start and stop a video, NAME-0001.mp4 ... (the next free number, beside the "
         "screenshots)",
         ""},
        {HostAction::redraw, "", "Ctrl+L", "draw the whole picture again", "redraw"},
        {HostAction::help, "F1", "F1",
         "show or hide these keys (Escape hides them too, and reaches the demo)", "hide"},
    };
    return table;
}

// Searches the table row by row and returns a reference into it. An action added to the enum
// without a row would silently get the first row's words, those for full screen.
const HostKeyHelp& host_key_help(HostAction action) {
    for (const HostKeyHelp& key : host_key_table()) {
        if (key.action == action) {
            return key;
        }
    }
    return host_key_table().front();  // every action has its row
}

namespace {

// Replaces each NAME in the text, so "NAME-0001.png" with the name "warp" becomes "warp-0001.png".
// Text without NAME comes back unchanged.
std::string with_name(std::string_view text, std::string_view name) {
    std::string out(text);
    for (auto at = out.find("NAME"); at != std::string::npos; at = out.find("NAME", at)) {
        out.replace(at, 4, name);
        // Steps past the inserted name so it is not searched again. window_keys_paragraph() passes
        // "NAME" itself, which would otherwise be found at the same place forever.
        at += name.size();
    }
    return out;
}

}  // namespace

std::vector<KeyLine> window_key_lines(std::string_view name) {
    std::vector<KeyLine> lines;
    for (const HostKeyHelp& key : host_key_table()) {
        // Leaves out the redraw row, which has keys only for the terminal.
        if (!key.window_keys.empty()) {
            lines.push_back({std::string(key.window_keys), with_name(key.does, name)});
        }
    }
    return lines;
}

std::string terminal_key_line() {
    std::string line;
    for (const HostKeyHelp& key : host_key_table()) {
        if (!key.terminal_keys.empty()) {
            // Two spaces end each entry, so the last one is already set apart from the closing
            // words about the demo's keys.
            line += std::string(key.terminal_keys) + " " + std::string(key.short_does) + "  ";
        }
    }
    return line + "the demo's keys: --help";
}

std::string keys_paragraph(std::string_view heading, const std::vector<KeyLine>& keys) {
    std::string text(heading);
    // The first key follows the heading after a space; the loop then switches to a semicolon for
    // the rest, so none trails at the end.
    const char* between = " ";
    for (const KeyLine& key : keys) {
        text += between + key.keys + " " + key.does;
        between = "; ";
    }
    std::string paragraph;
    // The full stop is added before wrapping so that it counts towards the 79 columns. Each
    // wrapped line, the last included, gets its own newline.
    for (const std::string& line : word_wrap(text + ".", 79)) {
        paragraph += line + "\n";
    }
    return paragraph;
}

std::string window_keys_paragraph() {
    // Passing the placeholder as the name leaves NAME standing in the help text, where it
    // describes the pattern of the file names.
    return keys_paragraph("Window keys (never passed to the demo):", window_key_lines("NAME"));
}

// Uses the long descriptions rather than the one-line words, and copies them without with_name(),
// so NAME stays in the screenshot entry here as well.
std::string terminal_keys_paragraph() {
    std::vector<KeyLine> keys;
    for (const HostKeyHelp& key : host_key_table()) {
        if (!key.terminal_keys.empty()) {
            // The terminal's F1 shows its one line of keys, which Escape leaves alone.
            keys.push_back({std::string(key.terminal_keys),
                            key.action == HostAction::help ? "show or hide a line of these keys"
                                                           : std::string(key.does)});
        }
    }
    return keys_paragraph("Terminal keys (never passed to the demo):", keys);
}

std::string paused_text(std::string_view name, bool window) {
    const HostKeyHelp& key = host_key_help(HostAction::pause);
    // The same pause row serves both hosts: a window names "Pause or Alt+P", a terminal just
    // "Alt+P".
    return std::string(name) + " - paused (" +
           std::string(window ? key.window_keys : key.terminal_keys) + " resumes)";
}

std::string screenshot_saved_text(std::string_view path) {
    return "screenshot saved as " + shown(path);
}

std::string recording_started_text(std::string_view path) {
    // Names the window's keys in either case, because the record row has no terminal keys.
    return "recording to " + shown(path) + " (" +
           std::string(host_key_help(HostAction::record).window_keys) + " stops)";
}

std::string recording_saved_text(std::string_view kept) {
    return "recording saved as " + std::string(kept);
}

std::string fullscreen_text() {
    return std::string(host_key_help(HostAction::fullscreen).window_keys) + " leaves full screen";
}

std::string speed_text(int slow_factor) {
    // Zero and negative factors also read as full speed, so the text below never shows a fraction
    // such as 1/0.
    if (slow_factor <= 1) {
        return "full speed";
    }
    return "1/" + std::to_string(slow_factor) + " speed (" +
           std::string(host_key_help(HostAction::slow).window_keys) + " changes it)";
}

std::string behind_text(double speed) {
    char words[64];
    // Rounds to one decimal, so 0.58 shows as 0.6x; snprintf cuts the text off rather than run
    // past the buffer.
    std::snprintf(words, sizeof words, "recording is behind: %.1fx speed", speed);
    return words;
}

}  // namespace host
