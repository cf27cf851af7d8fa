// The process entry point of every program.
#include <string>
#include <vector>

#include "display/program.hpp"
#include "platform/program_keys.hpp"
#include "platform/run.hpp"
#include "platform/standard_streams.hpp"

int main(int argc, char** argv) {
    platform::open_standard_streams();  // before anything can take descriptor 0, 1 or 2
    return platform::run(this_program, std::vector<std::string>(argv + 1, argv + argc),
                         program_keys);
}
