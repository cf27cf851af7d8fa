// Screenshots taken with a key: NAME-0001.png, NAME-0002.png ... in a folder,
// each at the next number that is free, never replacing a file.
#pragma once

#include <functional>
#include <string>

#include "vga/frame.hpp"

namespace host {

// The numbers a key's files take: NAME-0001.EXT to NAME-9999.EXT.
inline constexpr int most_numbered_files = 9999;

// Takes the first free numbered name for NAME and EXT (".png", ".mp4"):
// `take` tries one file name and returns 0 when the file is now ours,
// EEXIST when something is there already (the next number is tried), else
// the errno that stops it. Returns 0 with *file the name taken, that errno,
// or EEXIST when every number is taken.
int take_numbered_name(const std::string& name, const char* extension,
                       const std::function<int(const std::string&)>& take, std::string* file);
// How a folder is shown before a file's name in a message: "./" for the
// current one, else the folder with a slash.
std::string shown_prefix(const std::string& dir);
// How a folder is named in a message: "the current folder", else itself.
std::string shown_folder(const std::string& dir);
// The message when every number is taken: "no free WHAT name in FOLDER:
// NAME-0001.EXT to NAME-9999.EXT are all taken (...)".
std::string no_free_number(const char* what, const std::string& dir, const std::string& name,
                           const char* extension);

// Saves picture as the first free DIR/NAME-NNNN.png (DIR empty: the current
// folder). The file appears whole or not at all, and a file that appears
// meanwhile under the chosen name, from another run, is left alone: the next
// number is taken instead. On success *path is the file's name.
bool save_numbered_png(const std::string& dir, const std::string& name, const vga::Frame& picture,
                       std::string* path, std::string* error);

}  // namespace host
