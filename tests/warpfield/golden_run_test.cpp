// Golden frames of a scripted headless run of the warpfield program itself,
// as a user would make one:
//   warpfield --display none --keys 'space +20 right +40 b +10' --frames-dir DIR
// Start-up shows three black frames; the first flip is frame 4. Right is
// typed at frame 20 and turns the field from frame 23 on, 0.3 degrees more
// each frame; b is typed at frame 60 and read by the iteration shown as the
// black frame 62 (the frame before it is shown twice while the 64000-byte
// clear takes its time); frame 63 is the first after the blanking.
//
// A missing reference is written and the test fails: look at the new PNG,
// and commit it if it is right (tests/support/golden.hpp).
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "host/png_writer.hpp"
#include "tests/support/golden.hpp"

#ifndef WARPFIELD_PROGRAM
#error "WARPFIELD_PROGRAM must name the warpfield program to run"
#endif

namespace {

namespace fs = std::filesystem;

TEST(GoldenRun, ScriptedHeadlessRunMatchesTheBlessedFrames) {
    const fs::path dir =
        fs::path(testing::TempDir()) / ("warpfield-golden-run-" + std::to_string(getpid()));
    fs::remove_all(dir);
    const std::string command = std::string("'") + WARPFIELD_PROGRAM +
                                "' --display none --keys 'space +20 right +40 b +10'"
                                " --frames-dir '" +
                                dir.string() + "' > /dev/null";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;

    struct Golden {
        const char* file;
        const char* name;
    };
    for (const Golden& g :
         {Golden{"000004.png", "warpfield-first-flip"}, Golden{"000060.png", "warpfield-spinning"},
          Golden{"000062.png", "warpfield-blanked"},
          Golden{"000063.png", "warpfield-after-blank"}}) {
        SCOPED_TRACE(g.file);
        vga::Frame frame;
        std::string error;
        ASSERT_TRUE(host::read_png((dir / g.file).string(), &frame, &error)) << error;
        EXPECT_GOLDEN(g.name, frame);
    }
    fs::remove_all(dir);
}

}  // namespace
