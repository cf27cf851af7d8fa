// Built when the window host is configured out (VGA_WINDOW=OFF).
#include "host/host.hpp"

namespace host {

std::unique_ptr<Host> make_window_host(const HostOptions&, std::string* why) {
    if (why) {
        *why = "this build has no window support (configure with -DVGA_WINDOW=ON and libsdl2-dev)";
    }
    return nullptr;
}

std::unique_ptr<Host> make_window_host_if_reachable(const HostOptions&, std::string*,
                                                    bool* no_display) {
    *no_display = true;
    return nullptr;
}

}  // namespace host
