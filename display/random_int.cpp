// The runtime's random numbers: a linear congruential generator seeded with 1.
#include "display/runtime.hpp"

std::uint32_t random_seed = 1;

int random_int() {
    random_seed = random_seed * 69069u + 5u;  // modulo 2^32 by unsigned wrap
    return static_cast<int>((random_seed >> 16) & 0x7FFF);
}
