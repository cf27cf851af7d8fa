// warpfield's record for the platform: its name, summary, main routine and display layout.
#include "display/program.hpp"
#include "warpfield/layout.hpp"
#include "warpfield/warpfield.hpp"

namespace {

int main_routine() {
    start_up();
    return 0;
}

}  // namespace

const program_info this_program = {
    "warpfield",
    "Fly through a spinning two-layer starfield: 320x240 unchained VGA, two pages flipped\n"
    "at the vertical retrace.",
    main_routine,
    warpfield_layout,
};
