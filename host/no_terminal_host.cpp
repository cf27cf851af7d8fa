// Built when the terminal host is configured out (VGA_TERMINAL=OFF).
#include "host/host.hpp"

namespace host {

std::unique_ptr<Host> make_terminal_host(const HostOptions&, std::string* why) {
    if (why) {
        *why =
            "this build has no terminal support (configure with -DVGA_TERMINAL=ON, "
            "libchafa-dev and libtermkey-dev)";
    }
    return nullptr;
}

bool terminal_reachable() {
    return false;
}

}  // namespace host
