// The outputs' paths, checked before anything runs: a bad one is a mistake on
// the command line, found before a single file is written.
#pragma once

#include <string>

#include "platform/output_kinds.hpp"

namespace platform {

// Empty when every path can be used; otherwise one line naming the option, the
// path and the fix. The rules: a file output must not be a folder, the folder
// output must not be a file nor hold numbered frames already, no output's
// path may be a symbolic link (the trace's /dev/stdout, /dev/stderr and
// /dev/fd/N aside: descriptors, written as they are), names and paths must
// fit NAME_MAX and PATH_MAX, no two outputs may share a path, no file output
// may take a name the frames folder gives a frame (DIR/000003.png), and the
// folder each output goes in must exist (outputs are made, the folders around
// them are not).
std::string check_output_paths(const OutputPaths& paths);

// Empty when --screenshot-dir names a folder that exists (or is not given);
// otherwise one line: the screenshot and recording keys would fail only when
// pressed, long after the start.
std::string check_screenshot_dir(const std::string& dir);

}  // namespace platform
