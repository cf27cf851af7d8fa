// tilepan's record for the platform: its name, summary, main routine and display layout.
#include "display/program.hpp"
#include "tilepan/layout.hpp"
#include "tilepan/tilepan.hpp"

namespace {

int main_routine() {
    start_up();
    return 0;
}

}  // namespace

const program_info this_program = {
    "tilepan",
    "Glide a 320x200 view over a 640x400 map of 32x32 tiles by moving the VGA start address\n"
    "alone: arrow keys steer, Space stops, Escape ends.",
    main_routine,
    tilepan_layout,
};
