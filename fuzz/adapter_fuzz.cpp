// Throws random port writes and reads, window stores and fills, and clock
// steps at a fresh adapter, scanning out as it goes. Whatever the registers
// hold, nothing may crash, read or write outside plane memory, or trip a
// sanitizer.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "vga/adapter.hpp"

namespace {

// Mostly the VGA's own ports, so the input reaches the register logic.
constexpr std::uint16_t ports[] = {0x3C0, 0x3C1, 0x3C2, 0x3C4, 0x3C5, 0x3C6, 0x3C7, 0x3C8,
                                   0x3C9, 0x3CA, 0x3CC, 0x3CE, 0x3CF, 0x3D4, 0x3D5, 0x3DA};

struct Input {
    const std::uint8_t* data;
    std::size_t size;
    std::size_t at = 0;
    std::uint32_t take(int bytes) {
        std::uint32_t v = 0;
        for (int i = 0; i < bytes; ++i) {
            v = v << 8 | (at < size ? data[at++] : 0);
        }
        return v;
    }
    bool done() const { return at >= size; }
};

void check(const vga::Frame& f) {
    if (f.width <= 0 || f.height <= 0 ||
        f.pixels.size() != static_cast<std::size_t>(f.width) * static_cast<std::size_t>(f.height)) {
        std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    vga::Adapter a;
    vga::Frame frame;
    std::uint64_t retraces = 0;
    a.set_retrace_handler([&](vga::Adapter&) { ++retraces; });
    Input in{data, size};
    while (!in.done()) {
        const std::uint32_t op = in.take(1);
        const std::uint16_t port = ports[in.take(1) % std::size(ports)];
        switch (op % 9) {
            case 0:
                a.out8(port, static_cast<std::uint8_t>(in.take(1)));
                break;
            case 1:
                a.out16(port, static_cast<std::uint16_t>(in.take(2)));
                break;
            case 2:
                (void)a.in8(port);
                break;
            case 3:
                a.cpu_write(in.take(3) & 0x1FFFF, static_cast<std::uint8_t>(in.take(1)));
                break;
            case 4: {
                const std::uint32_t offset = in.take(3) & 0x1FFFF;
                a.cpu_fill(offset, static_cast<std::uint8_t>(in.take(1)), in.take(2) + 1);
                break;
            }
            case 5:
                a.advance_to(a.now_ps() + in.take(3) * 1000);  // up to 16.7 ms
                break;
            case 6:
                if (const auto edge = a.next_retrace_edge_ps()) {
                    a.advance_to(*edge);
                }
                break;
            case 7:
                a.scan_out(frame);
                check(frame);
                break;
            case 8:
                a.set_mode_13h();
                break;
        }
    }
    a.scan_out(frame);
    check(frame);
    return 0;
}
