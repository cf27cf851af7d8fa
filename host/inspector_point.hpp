// A place in the inspector named in words, for --inspect-point: the pictures
// are drawn with the pointer standing there, so a picture shows what hovering
// it in the window shows (the tooltip and the highlight).
#pragma once

#include <string>
#include <string_view>

namespace host {

struct InspectorPoint {
    enum class Kind { none, pixel, plane, scanned, reg, colour, line };
    Kind kind = Kind::none;
    int x = 0;         // pixel, plane and scanned: the column; colour and line: the number
    int y = 0;         // pixel, plane and scanned: the row
    int plane = 0;     // plane: which
    std::string name;  // reg: "CR0D", "SR02", "GR05", "AR10", "Misc", "3C8h"
    bool operator==(const InspectorPoint&) const = default;
};

// "pixel:X,Y" (video memory), "plane:P:X,Y", "scanned:X,Y" (the frame as
// scanned out), "register:CR0D", "colour:N" (the palette), "line:N" (the
// beam strip). False with a one-line *why naming what is wrong.
bool parse_inspector_point(std::string_view text, InspectorPoint* point, std::string* why);

}  // namespace host
