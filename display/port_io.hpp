// The port I/O library, imported by ordinal on the original system. Arguments
// are 32-bit values in call order.
#pragma once

#include <cstdint>

std::uint32_t port_in8(std::uint32_t port);                                      // ordinal 1
void port_out8(std::uint32_t port, std::uint32_t value);                         // ordinal 2
void port_out16(std::uint32_t port, std::uint32_t value);                        // ordinal 4
void port_wait_retrace(std::uint32_t port, std::uint32_t mask);                  // ordinal 14
void port_out_dac(std::uint32_t port, const void* buffer, std::uint32_t count);  // ordinal 18
