// The text form of a port-library call, as --trace-io writes it.
#include "platform/port_call.hpp"

#include <cstdio>

namespace platform {

// Port and value are written in hexadecimal without a 0x prefix, a byte padded to two digits and a
// word to four. The dac count is the exception, written in decimal: port 3c9h with a count of 768
// gives "dac 3c9 768".
std::string format_port_call(const PortCall& c) {
    char line[48];
    switch (c.kind) {
        case PortCall::in8:
            std::snprintf(line, sizeof line, "in8 %x %02x", c.port, c.value);
            break;
        case PortCall::out8:
            std::snprintf(line, sizeof line, "out8 %x %02x", c.port, c.value);
            break;
        case PortCall::out16:
            std::snprintf(line, sizeof line, "out16 %x %04x", c.port, c.value);
            break;
        case PortCall::wait:
            std::snprintf(line, sizeof line, "wait %x %02x", c.port, c.value);
            break;
        case PortCall::dac:
            std::snprintf(line, sizeof line, "dac %x %u", c.port, c.value);
            break;
    }
    return line;
}

}  // namespace platform
