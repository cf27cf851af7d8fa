// What a program tells the platform about itself. Each program defines
// `this_program`; the platform's process start runs its main routine.
#pragma once

struct program_info {
    const char* name;     // "warpfield"
    const char* summary;  // one line for --help
    int (*main_routine)();
};

extern const program_info this_program;
