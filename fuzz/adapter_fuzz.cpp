// Reads each input as a stream of adapter operations (port writes and reads,
// window stores, fills, copies and reads, clock steps, scan-outs, mode sets)
// and plays it on an adapter that has had its mode set. Whatever the
// registers hold, nothing may crash, touch memory outside the planes or trip
// a sanitizer, and the adapter's own promises (time never goes back, 3DAh
// bit 3 agrees with the beam, stores outside the window are counted) hold.
//
// The mode set runs once per process; every input starts from a copy of
// that adapter, which is a plain value, so a reset is one assignment.
//
// The stream, one operation after another (an input that ends mid-operation
// reads zeros for the rest; "port p" is 3C0h + (p & 1Fh), so the byte is the
// port's own low byte: C4 is 3C4h, DA is 3DAh):
//   00-5F p v        out8 port p, v
//   60-8F p i d      out16 port p, i | d << 8 (index then data)
//   90-AB p          in8 port p
//   AC               scan out, and check the frame
//   AD               the mode set again
//   AE, AF           switch the port trace on, off
//   B0-CF lo hi v    CPU store at window offset hi:lo
//   D0-D7 lo hi x    CPU read at offset x:hi:lo & 1FFFFh (past 64 KiB: FFh)
//   D8-DF lo hi v n0 n1   fill n1:n0 + 1 bytes from hi:lo (may run off the end)
//   E0-E7 lo hi n b...    copy the next n input bytes to hi:lo
//   E8-EF t0 t1 t2   move the clock on t2:t1:t0 ns (up to 16.7 ms)
//   F0-FF            move the clock to the next edge of the retrace bit
// Every input ends with a scan-out too. A scan-out of what random registers
// describe can be a million pixels, so it is rare, and away from 00h and FFh,
// which mutations like to repeat.
// fuzz/adapter.dict names the ports and register indexes in this form.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "vga/adapter.hpp"

namespace {

struct Input {
    const std::uint8_t* data;
    std::size_t size;
    std::size_t at = 0;
    std::uint8_t byte() { return at < size ? data[at++] : 0; }
    std::uint32_t little(int bytes) {
        std::uint32_t v = 0;
        for (int i = 0; i < bytes; ++i) {
            v |= std::uint32_t{byte()} << (8 * i);
        }
        return v;
    }
    std::uint16_t port() { return static_cast<std::uint16_t>(0x3C0 | (byte() & 0x1F)); }
    bool done() const { return at >= size; }
};

// What this process has played, printed when it ends (libFuzzer exits through
// exit() after -runs or -max_total_time; a crash ends it without this line).
struct Totals {
    std::uint64_t operations = 0;
    std::uint64_t inputs = 0;
    std::size_t longest_bytes = 0;
    std::uint64_t longest_operations = 0;
};
Totals totals;

void print_totals() {
    std::fprintf(stderr,
                 "adapter_fuzz: %llu adapter operations in %llu inputs; longest input %zu bytes, "
                 "%llu operations\n",
                 static_cast<unsigned long long>(totals.operations),
                 static_cast<unsigned long long>(totals.inputs), totals.longest_bytes,
                 static_cast<unsigned long long>(totals.longest_operations));
}

void require(bool ok) {
    if (!ok) {
        std::abort();
    }
}

void check(const vga::Frame& f) {
    require(f.width > 0 && f.height > 0 &&
            f.pixels.size() ==
                static_cast<std::size_t>(f.width) * static_cast<std::size_t>(f.height));
}

std::uint64_t retraces_seen = 0;

const vga::Adapter& after_mode_set() {
    static const vga::Adapter booted = [] {
        vga::Adapter a;
        a.set_retrace_handler([](vga::Adapter&) { ++retraces_seen; });
        a.set_mode_13h();
        return a;
    }();
    return booted;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    (void)after_mode_set();
    std::atexit(print_totals);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static vga::Adapter a;
    static vga::Frame frame;
    static std::vector<vga::IoEvent> trace;
    a = after_mode_set();
    trace.clear();
    const std::uint64_t retraces_before = a.retrace_count();
    retraces_seen = 0;
    Input in{data, size};
    std::uint64_t operations = 0;
    while (!in.done()) {
        const std::uint8_t op = in.byte();
        ++operations;
        if (op < 0x60) {
            const std::uint16_t port = in.port();
            a.out8(port, in.byte());
        } else if (op < 0x90) {
            const std::uint16_t port = in.port();
            a.out16(port, static_cast<std::uint16_t>(in.little(2)));
        } else if (op < 0xAC) {
            const std::uint16_t port = in.port();
            const std::uint8_t v = a.in8(port);
            if (port == vga::port::input_status_1) {
                require(((v & vga::status_vertical_retrace) != 0) == a.in_vertical_retrace());
            }
        } else if (op == 0xAC) {
            a.scan_out(frame);
            check(frame);
        } else if (op == 0xAD) {
            a.set_mode_13h();
        } else if (op < 0xB0) {
            a.set_trace(op == 0xAE ? &trace : nullptr);
        } else if (op < 0xD0) {
            const std::uint32_t offset = in.little(2);
            a.cpu_write(offset, in.byte());
        } else if (op < 0xD8) {
            const std::uint32_t offset = in.little(3) & 0x1FFFF;
            const std::uint8_t v = a.cpu_read(offset);
            require(offset < vga::aperture_bytes || v == 0xFF);
        } else if (op < 0xE0) {
            const std::uint32_t offset = in.little(2);
            const std::uint8_t v = in.byte();
            const std::uint32_t count = in.little(2) + 1;
            const std::uint64_t dropped = a.planes().dropped_writes();
            a.cpu_fill(offset, v, count);
            const std::uint64_t end = std::uint64_t{offset} + count;
            const std::uint64_t outside = end > vga::aperture_bytes ? end - vga::aperture_bytes : 0;
            require(a.planes().dropped_writes() - dropped == outside);
        } else if (op < 0xE8) {
            const std::uint32_t offset = in.little(2);
            std::uint32_t count = in.byte();
            if (count > in.size - in.at) {
                count = static_cast<std::uint32_t>(in.size - in.at);
            }
            a.cpu_copy(offset, in.data + in.at, count);
            in.at += count;
        } else if (op < 0xF0) {
            const std::int64_t before = a.now_ps();
            const std::int64_t t = before + std::int64_t{in.little(3)} * 1000;
            a.advance_to(t);
            require(a.now_ps() == t);
        } else {
            if (const auto edge = a.next_retrace_edge_ps()) {
                require(*edge > a.now_ps());
                const bool retrace = a.in_vertical_retrace();
                a.advance_to(*edge);
                require(a.in_vertical_retrace() != retrace);
            }
        }
    }
    a.set_trace(nullptr);
    a.scan_out(frame);
    check(frame);
    require(a.retrace_count() - retraces_before == retraces_seen);

    totals.operations += operations;
    ++totals.inputs;
    if (size > totals.longest_bytes) {
        totals.longest_bytes = size;
        totals.longest_operations = operations;
    }
    return 0;
}
