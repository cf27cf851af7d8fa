// Tests of the completion script made from --help.
#include "packaging/bash_completion.hpp"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/packaging/help_fixture.hpp"

namespace {

namespace fs = std::filesystem;

// The fixture's completion script, sourced by bash in a folder holding a few files.
class BashCompletion : public testing::Test {
protected:
    void SetUp() override {
        packaging::HelpText help;
        std::string error;
        ASSERT_TRUE(packaging::parse_help(fixture_help, &help, &error)) << error;
        dir_ = fs::temp_directory_path() /
               ("bash_completion_test_" +
                std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "_" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(dir_ / "frames");
        std::ofstream(dir_ / "shot.png") << "";
        std::ofstream(dir_ / "run.gif") << "";
        std::ofstream(dir_ / "completion.bash") << packaging::bash_completion(help);
    }
    void TearDown() override { fs::remove_all(dir_); }

    // The words offered for the command line `words` (a bash array literal), the cursor on its
    // last word; one a line, sorted.
    std::string offered(const std::string& words) const {
        const std::string command = "cd '" + dir_.string() +
                                    "' && bash -c 'source ./completion.bash; COMP_WORDS=(" + words +
                                    "); COMP_CWORD=$((${#COMP_WORDS[@]} - 1)); _demo; "
                                    "printf \"%s\\n\" \"${COMPREPLY[@]}\" | sort' 2>&1";
        std::string out;
        if (FILE* pipe = popen(command.c_str(), "r")) {
            char buffer[512];
            while (std::fgets(buffer, sizeof buffer, pipe)) {
                out += buffer;
            }
            pclose(pipe);
        }
        return out;
    }

    fs::path dir_;
};

TEST_F(BashCompletion, OffersWhatEachKindOfValueTakes) {
    struct Case {
        const char* words;  // in bash's quoting, inside a single-quoted script
        std::string expected;
    };
    const std::vector<Case> cases = {
        {"demo --dis", "--display\n"},
        {"demo --",
         "--colors\n--display\n--frames-dir\n--fullscreen\n--help\n--keys\n--output\n"
         "--scale\n"},
        {"demo --display \"\"", "auto\nnone\nwindow\n"},
        {"demo --display w", "window\n"},
        {"demo --colors 2", "256\n"},
        // bash splits --display=w at the '=' into three words.
        {"demo --display = w", "window\n"},
        {"demo --display =", "auto\nnone\nwindow\n"},
        // Either spelling of an option takes the same files: PNGs and folders, not GIFs.
        {"demo -o \"\"", "frames\nshot.png\n"},
        {"demo --output \"\"", "frames\nshot.png\n"},
        {"demo --frames-dir \"\"", "frames\n"},
        {"demo --scale \"\"", "\n"},  // a number: nothing to offer
        {"demo --keys k", "kp-up\n"},
        // Inside a quoted script, the last word is completed and the words before it kept.
        {"demo --keys \"\\\"x +5 sp\"", "x +5 space\n"},
        {"demo --fullscreen --dis", "--display\n"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(offered(c.words), c.expected) << c.words;
    }
}

}  // namespace
