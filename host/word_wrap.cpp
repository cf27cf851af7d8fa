// Words filled into lines of a given width.
#include "host/word_wrap.hpp"

#include <sstream>

namespace host {

// Splits at whitespace, newlines included, and refills greedily; blank text gives no lines.
std::vector<std::string> word_wrap(const std::string& text, std::size_t width) {
    std::vector<std::string> lines;
    std::istringstream words(text);
    std::string word, line;
    while (words >> word) {
        // The 1 is the joining space: at width 7, "abc def" just fits.
        if (!line.empty() && line.size() + 1 + word.size() > width) {
            lines.push_back(line);
            line.clear();
        }
        line += (line.empty() ? "" : " ") + word;
    }
    if (!line.empty()) {
        lines.push_back(line);
    }
    return lines;
}

}  // namespace host
