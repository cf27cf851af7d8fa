// What a program tells the platform and the display layer about itself. Each
// program defines `this_program`; the platform's process start runs its main
// routine, and the display layer works in its layout.
#pragma once

#include "display/layout.hpp"

struct program_info {
    const char* name;     // "warpfield"
    const char* summary;  // one line for --help
    int (*main_routine)();
    display_layout layout;  // row width, clear size, offset register
};

extern const program_info this_program;
