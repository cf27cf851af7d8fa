// The process entry point of both programs.
#include <string>
#include <vector>

#include "display/program.hpp"
#include "platform/run.hpp"

int main(int argc, char** argv) {
    return platform::run(this_program, std::vector<std::string>(argv + 1, argv + argc));
}
