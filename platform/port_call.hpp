// A port-library call as the program made it: what --trace-io writes, one a
// line, and what tests compare.
#pragma once

#include <cstdint>
#include <string>

namespace platform {

struct PortCall {
    enum Kind { in8, out8, out16, wait, dac } kind = out8;
    std::uint16_t port = 0;
    std::uint32_t value = 0;  // byte read or written, word, wait mask, or DAC byte count
    bool operator==(const PortCall&) const = default;
};

// "out16 3d4 e317": the call, its port and its value in hexadecimal.
std::string format_port_call(const PortCall& call);

}  // namespace platform
