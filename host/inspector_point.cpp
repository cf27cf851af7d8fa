// --inspect-point's words.
#include "host/inspector_point.hpp"

#include <charconv>
#include <vector>

namespace host {

namespace {

// Whole numbers from 0 to 65535 separated by `separators`, all of them.
bool numbers(std::string_view text, std::vector<int>* out) {
    out->clear();
    while (true) {
        int n = 0;
        const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), n);
        if (ec != std::errc() || n < 0 || n > 65535) {
            return false;
        }
        out->push_back(n);
        text.remove_prefix(static_cast<std::size_t>(end - text.data()));
        if (text.empty()) {
            return true;
        }
        if (text.front() != ',' && text.front() != ':') {
            return false;
        }
        text.remove_prefix(1);
    }
}

}  // namespace

bool parse_inspector_point(std::string_view text, InspectorPoint* point, std::string* why) {
    const std::size_t colon = text.find(':');
    const std::string_view kind = text.substr(0, colon);
    const std::string_view rest = colon == std::string_view::npos ? "" : text.substr(colon + 1);
    const std::string usage =
        "use pixel:X,Y, plane:P:X,Y, scanned:X,Y, register:NAME (CR0D, SR02, GR05, AR10, "
        "Misc), colour:N or line:N";
    InspectorPoint p;
    std::vector<int> n;
    if (kind == "register" && !rest.empty() && rest.size() <= 8) {
        p.kind = InspectorPoint::Kind::reg;
        p.name = std::string(rest);
    } else if (kind == "pixel" || kind == "scanned") {
        if (!numbers(rest, &n) || n.size() != 2) {
            *why = std::string(kind) + " takes a column and a row, as " + std::string(kind) +
                   ":100,20";
            return false;
        }
        p.kind = kind == "pixel" ? InspectorPoint::Kind::pixel : InspectorPoint::Kind::scanned;
        p.x = n[0];
        p.y = n[1];
    } else if (kind == "plane") {
        if (!numbers(rest, &n) || n.size() != 3 || n[0] > 3) {
            *why = "plane takes a plane 0-3, a column and a row, as plane:2:10,20";
            return false;
        }
        p.kind = InspectorPoint::Kind::plane;
        p.plane = n[0];
        p.x = n[1];
        p.y = n[2];
    } else if (kind == "colour" || kind == "line") {
        if (!numbers(rest, &n) || n.size() != 1) {
            *why = std::string(kind) + " takes one number, as " + std::string(kind) + ":12";
            return false;
        }
        p.kind = kind == "colour" ? InspectorPoint::Kind::colour : InspectorPoint::Kind::line;
        p.x = n[0];
    } else {
        *why = usage;
        return false;
    }
    *point = p;
    return true;
}

}  // namespace host
