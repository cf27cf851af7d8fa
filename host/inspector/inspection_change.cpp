// Whether a new inspection changes what the inspector shows.
#include "host/inspector/inspection_change.hpp"

#include <algorithm>
#include <cstring>
#include <vector>

#include "vga/inspect.hpp"

namespace host {

namespace {

std::vector<std::uint8_t> register_values(const vga::Adapter& adapter) {
    std::vector<std::uint8_t> values;
    for (const vga::RegisterField& field : vga::decode_registers(adapter)) {
        values.push_back(field.value);
    }
    return values;
}

bool same_keys(const std::vector<Inspection::Key>& a, const std::vector<Inspection::Key>& b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                      [](const Inspection::Key& x, const Inspection::Key& y) {
                          return x.character == y.character && x.scan == y.scan;
                      });
}

// The same writes in the same order, wherever the beam was: with the real
// clock a program's writes land a line earlier or later from frame to frame.
bool same_writes(const std::vector<vga::PortWrite>& a, const std::vector<vga::PortWrite>& b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                      [](const vga::PortWrite& x, const vga::PortWrite& y) {
                          return x.port == y.port && x.value == y.value && x.index == y.index &&
                                 x.count == y.count;
                      });
}

// The same runs of reads, port by port; their lengths vary with the real
// clock from frame to frame as a wait loop's do.
bool same_reads(const std::vector<vga::PortReadSpan>& a, const std::vector<vga::PortReadSpan>& b) {
    return std::equal(
        a.begin(), a.end(), b.begin(), b.end(),
        [](const vga::PortReadSpan& x, const vga::PortReadSpan& y) { return x.port == y.port; });
}

}  // namespace

bool shows_the_same(const Inspection& shown, const Inspection& next) {
    const vga::Adapter& a = shown.adapter;
    const vga::Adapter& b = next.adapter;
    if (shown.time.paused != next.time.paused || shown.time.slow_factor != next.time.slow_factor ||
        !same_keys(shown.key_buffer, next.key_buffer) ||
        !same_writes(shown.log.writes, next.log.writes) || shown.log.stores != next.log.stores ||
        !same_reads(shown.log.reads, next.log.reads) || shown.log.stored != next.log.stored ||
        shown.frame.palette_changes != next.frame.palette_changes ||
        a.dac().colours != b.dac().colours) {
        return false;
    }
    for (unsigned p = 0; p < 4; ++p) {
        if (std::memcmp(a.planes().plane(p), b.planes().plane(p), vga::plane_bytes) != 0) {
            return false;
        }
    }
    return register_values(a) == register_values(b);
}

}  // namespace host
