// Screenshots taken with a key: NAME-0001.png, NAME-0002.png ... in a folder,
// each at the next number that is free, never replacing a file.
#pragma once

#include <string>

#include "vga/frame.hpp"

namespace host {

// Saves picture as the first free DIR/NAME-NNNN.png (DIR empty: the current
// folder). The file appears whole or not at all, and a file that appears
// meanwhile under the chosen name, from another run, is left alone: the next
// number is taken instead. On success *path is the file's name.
bool save_numbered_png(const std::string& dir, const std::string& name, const vga::Frame& picture,
                       std::string* path, std::string* error);

}  // namespace host
