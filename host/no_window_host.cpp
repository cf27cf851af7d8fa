// Built when the window host is configured out (VGA_WINDOW=OFF).
#include "host/host.hpp"

namespace host {

std::unique_ptr<Host> make_window_host(const HostOptions&, std::string* why) {
    if (why) {
        *why = "this build has no window support (configure with -DVGA_WINDOW=ON and libsdl2-dev)";
    }
    return nullptr;
}

bool window_reachable() {
    return false;
}

}  // namespace host
