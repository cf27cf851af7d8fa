// The settings file: options a user wants on every run, read before the command line, which
// overrides them. One "option = value" a line with the command line's names less the dashes
// ("scale = 2", "renderer = software"; a flag alone, or "= yes" or "= no"); '#' starts a
// comment line; "[tilepan]" starts lines for that program alone, "[all]" lines for every
// program again. The options and their checks are the command line's own (option_table.cpp).
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace platform {

// $XDG_CONFIG_HOME/warpfield-tilepan/settings, else ~/.config/warpfield-tilepan/settings (the
// XDG base directory rule: XDG_CONFIG_HOME counts only when it is an absolute path); empty when
// neither it nor HOME is set.
std::string settings_path();
// How --help and the manual pages name it.
inline constexpr const char* settings_path_shown = "$XDG_CONFIG_HOME/warpfield-tilepan/settings";

// The programs built here, which share the settings file: a section a slip away from one of
// them ("[tilpan]", "[TILEPAN]") is refused with the name meant.
inline constexpr const char* program_names[] = {"warpfield", "tilepan", "latchcopy", "rasterbars",
                                                "splitscroll"};

// The file's lines for `program`, as command-line words ("--scale", "2"). A missing file is no
// settings at all; a bad line gives false and one line in *error naming the file, the line and
// the fix. The file is read once and bounded (input_file.hpp): a folder, a disk, a file of
// more than 1 MB is refused; a FIFO is waited on, `waiting` called after a second of nothing.
bool read_settings(const std::string& path, const std::string& program,
                   std::vector<std::string>* args, std::string* error,
                   const std::function<void()>& waiting = {});
// The same for the file's text.
bool settings_words(const std::string& text, const std::string& path, const std::string& program,
                    std::vector<std::string>* args, std::string* error);

}  // namespace platform
