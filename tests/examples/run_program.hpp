// What the example programs' tests share: the program's main routine run on
// the machine installed, its printing kept out of the test's output.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "display/display.hpp"
#include "display/program.hpp"

namespace examples_test {

// Runs this_program's main routine and returns its exit status; what it
// printed goes to *console when asked for.
inline int run_program(std::string* console = nullptr) {
    display = display_state{};
    testing::internal::CaptureStdout();
    const int status = this_program.main_routine();
    const std::string printed = testing::internal::GetCapturedStdout();
    if (console) {
        *console = printed;
    }
    return status;
}

}  // namespace examples_test
