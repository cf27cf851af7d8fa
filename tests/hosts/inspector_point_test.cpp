// --inspect-point's words: each kind of place, and the mistakes a user makes
// refused with a line that says what the kind takes.
#include "host/inspector_point.hpp"

#include <gtest/gtest.h>

namespace {

using host::InspectorPoint;
using K = InspectorPoint::Kind;

TEST(InspectorPoint, EachKindOfPlace) {
    struct Case {
        const char* text;
        InspectorPoint expected;
    };
    // Each expected point lists the kind, two numbers, the plane and a name. The plane is written
    // first but stored after the pair, so plane:2:10,300 gives 10, 300, 2. Fields a kind does not
    // use must stay 0 or empty, because EXPECT_EQ compares whole points.
    const Case cases[] = {
        {"pixel:100,20", {K::pixel, 100, 20, 0, ""}},
        {"plane:2:10,300", {K::plane, 10, 300, 2, ""}},
        {"scanned:0,199", {K::scanned, 0, 199, 0, ""}},
        {"register:CR0D", {K::reg, 0, 0, 0, "CR0D"}},
        {"colour:255", {K::colour, 255, 0, 0, ""}},
        {"line:490", {K::line, 490, 0, 0, ""}},
    };
    for (const Case& c : cases) {
        InspectorPoint p;
        std::string why;
        EXPECT_TRUE(host::parse_inspector_point(c.text, &p, &why)) << c.text << ": " << why;
        EXPECT_EQ(p, c.expected) << c.text;
    }
}

TEST(InspectorPoint, MistakesSayWhatTheKindTakes) {
    struct Case {
        const char* text;
        const char* says;
    };
    // A number can be refused for its range as well as its form: 99999 and plane 4 are well-formed
    // but too large. A register without a name gets the same general line as an unknown kind or
    // empty text.
    const Case cases[] = {
        {"pixel:100", "pixel takes a column and a row"},
        {"pixel:1,2,3", "pixel takes a column and a row"},
        {"pixel:-1,2", "pixel takes a column and a row"},
        {"pixel:99999,2", "pixel takes a column and a row"},
        {"plane:4:1,1", "plane takes a plane 0-3"},
        {"line:", "line takes one number"},
        {"colour:red", "colour takes one number"},
        {"register:", "use pixel:X,Y"},
        {"pixels:1,2", "use pixel:X,Y"},
        {"", "use pixel:X,Y"},
    };
    for (const Case& c : cases) {
        InspectorPoint p;
        std::string why;
        EXPECT_FALSE(host::parse_inspector_point(c.text, &p, &why)) << c.text;
        // Only a part of the message is looked for, so the rest of its wording may change freely.
        EXPECT_NE(why.find(c.says), std::string::npos) << c.text << ": " << why;
    }
}

}  // namespace
