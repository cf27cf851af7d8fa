// Every relative link in the README and docs/ leads somewhere: the file exists, and an anchor
// (#part) names a heading of the page it points into, as GitHub makes heading anchors.
//
//   doc_links SOURCE_DIR FILE.md...   (paths relative to SOURCE_DIR)
// Prints each broken link as FILE:LINE: and exits 1 if there is one.
//
// GitHub's anchors: the heading's text as shown (inline code's text kept, a link's text kept,
// emphasis marks gone), lower case, every character dropped that is not a letter, a digit, a
// space, '-' or '_', spaces made '-'; a second heading with the same anchor gets "-1", a third
// "-2". Links inside code (fenced blocks, `spans`) are not links.
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

struct Link {
    int line;
    std::string target;
};

struct Page {
    std::set<std::string> anchors;
    std::vector<Link> links;
};

// The text of inline Markdown as shown: [text](url) -> text, `code` -> code, emphasis gone.
std::string shown_text(const std::string& s) {
    std::string out;
    for (std::size_t i = 0; i < s.size(); ++i) {
        const char c = s[i];
        if (c == '`') {
            const std::size_t end = s.find('`', i + 1);
            if (end != std::string::npos) {
                out += s.substr(i + 1, end - i - 1);
                i = end;
                continue;
            }
        }
        if (c == '[') {
            const std::size_t close = s.find("](", i);
            const std::size_t end = close == std::string::npos ? close : s.find(')', close);
            if (end != std::string::npos) {
                out += shown_text(s.substr(i + 1, close - i - 1));
                i = end;
                continue;
            }
        }
        if (c == '*') {
            continue;
        }
        out += c;
    }
    return out;
}

std::string anchor_of(const std::string& heading) {
    std::string out;
    for (const char ch : shown_text(heading)) {
        const auto c = static_cast<unsigned char>(ch);
        if (c >= 0x80 || std::isalnum(c) || c == '-' || c == '_') {
            out += static_cast<char>(std::tolower(c));
        } else if (c == ' ') {
            out += '-';
        }
    }
    return out;
}

// Links outside code: "](target)" after a "[...".
void find_links(const std::string& line, int number, std::vector<Link>* links) {
    bool in_code = false;
    for (std::size_t i = 0; i < line.size(); ++i) {
        if (line[i] == '`') {
            in_code = !in_code;
        } else if (!in_code && line.compare(i, 2, "](") == 0) {
            const std::size_t end = line.find(')', i + 2);
            if (end == std::string::npos) {
                continue;
            }
            std::string target = line.substr(i + 2, end - i - 2);
            // A title after the target: [text](target "title").
            if (const std::size_t space = target.find(' '); space != std::string::npos) {
                target.resize(space);
            }
            links->push_back({number, target});
            i = end;
        }
    }
}

bool read_page(const fs::path& path, Page* page) {
    std::ifstream in(path);
    if (!in) {
        return false;
    }
    std::map<std::string, int> seen;
    std::string line;
    bool fenced = false;
    for (int number = 1; std::getline(in, line); ++number) {
        const std::size_t first = line.find_first_not_of(' ');
        if (first != std::string::npos && line.compare(first, 3, "```") == 0) {
            fenced = !fenced;
            continue;
        }
        if (fenced) {
            continue;
        }
        if (first == 0 && line[0] == '#') {
            const std::size_t text = line.find_first_not_of('#');
            if (text != std::string::npos && text <= 6 && line[text] == ' ') {
                std::string heading = line.substr(text + 1);
                while (!heading.empty() && (heading.back() == ' ' || heading.back() == '#')) {
                    heading.pop_back();
                }
                const std::string anchor = anchor_of(heading);
                const int n = seen[anchor]++;
                page->anchors.insert(n == 0 ? anchor : anchor + "-" + std::to_string(n));
            }
        }
        find_links(line, number, &page->links);
    }
    return true;
}

bool is_external(const std::string& target) {
    return target.find("://") != std::string::npos || target.rfind("mailto:", 0) == 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: doc_links SOURCE_DIR FILE.md...\n");
        return 2;
    }
    const fs::path root = argv[1];
    std::map<fs::path, Page> pages;  // by path relative to root, normalised
    auto page_at = [&](const fs::path& relative) -> const Page* {
        const fs::path key = relative.lexically_normal();
        if (auto it = pages.find(key); it != pages.end()) {
            return &it->second;
        }
        Page page;
        if (!read_page(root / key, &page)) {
            return nullptr;
        }
        return &pages.emplace(key, std::move(page)).first->second;
    };
    int broken = 0;
    int checked = 0;
    for (int i = 2; i < argc; ++i) {
        const fs::path file = fs::path(argv[i]).lexically_normal();
        const Page* page = page_at(file);
        if (!page) {
            std::fprintf(stderr, "%s: cannot read it\n", file.c_str());
            ++broken;
            continue;
        }
        const std::vector<Link> links = page->links;  // page_at may add pages
        for (const Link& link : links) {
            if (link.target.empty() || is_external(link.target)) {
                continue;
            }
            ++checked;
            const std::size_t hash = link.target.find('#');
            const std::string path_part = link.target.substr(0, hash);
            const std::string anchor =
                hash == std::string::npos ? "" : link.target.substr(hash + 1);
            const fs::path to =
                path_part.empty() ? file : (file.parent_path() / path_part).lexically_normal();
            std::string why;
            if (!fs::exists(root / to)) {
                why = to.string() + " does not exist";
            } else if (!anchor.empty()) {
                const Page* target = to.extension() == ".md" ? page_at(to) : nullptr;
                if (!target) {
                    why = "an anchor into " + to.string() + ", which has no headings";
                } else if (!target->anchors.count(anchor)) {
                    why = to.string() + " has no heading with the anchor #" + anchor;
                }
            }
            if (!why.empty()) {
                std::fprintf(stderr, "%s:%d: broken link (%s): %s\n", file.c_str(), link.line,
                             link.target.c_str(), why.c_str());
                ++broken;
            }
        }
    }
    std::printf("doc_links: %d relative links, %d broken\n", checked, broken);
    return broken == 0 ? 0 : 1;
}
