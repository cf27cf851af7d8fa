#include "warpfield/warpfield.hpp"

void frame_loop() {}
