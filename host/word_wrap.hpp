// Words filled into lines of a given width: --help's paragraphs, the window's
// key help and its messages.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace host {

// The words of `text` (split at spaces) filled greedily into lines of at most
// `width` columns; a word longer than a line has a line of its own, whole.
std::vector<std::string> word_wrap(const std::string& text, std::size_t width);

}  // namespace host
