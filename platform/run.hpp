// Process start and end around a program's main routine.
#pragma once

#include <string>
#include <vector>

#include "display/program.hpp"

namespace platform {

// Parses the command line, sets up the machine and host, runs the program and
// ends the process with its status (or 1 when an output fails, 2 for usage).
// keys: the program's keys for the window's key help, as program_keys
// (program_keys.hpp) holds them; none when null.
int run(const program_info& program, const std::vector<std::string>& args,
        const char* const* keys = nullptr);

}  // namespace platform
