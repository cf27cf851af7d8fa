// Watchpoints: writes the machine stops at while an inspector looks. Each
// names a register through its index (CR0C, SR02, GR05, AR10), a port
// (3C9h, 3C2h), or a range of the video window (mem:0000-3E7F), optionally
// with the one value that counts ("CR0C=4B", "mem:0-FFFF=0F"). They are
// matched only inside the inspector's own paths (Machine::note_out and the
// store log), so while no inspector looks they cost nothing.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

struct Watchpoint {
    enum class Kind { reg, port, memory };
    Kind kind = Kind::port;
    // reg: the data port (3C5h, 3D5h, 3CFh, 3C0h) and its index; port: the port.
    std::uint16_t port = 0;
    int index = -1;
    // memory: window offsets first..last, both included.
    std::uint32_t first = 0, last = 0;
    std::optional<std::uint8_t> value;  // only writes of this value
    std::string text;                   // as it is shown: "CR0C=4Bh", "mem:0000-3E7Fh"

    bool operator==(const Watchpoint&) const = default;
};

// Reads one watchpoint. On failure returns false with a one-line reason that
// says what is taken.
bool parse_watchpoint(std::string_view text, Watchpoint* out, std::string* error);

// One byte written to a port: for a data port (3C5h, 3CFh, 3D5h, 3C0h's data)
// the index it went through, else -1.
struct ByteWrite {
    std::uint16_t port = 0;
    int index = -1;
    std::uint8_t value = 0;
};

class Watchpoints {
public:
    bool empty() const { return list_.empty(); }
    const std::vector<Watchpoint>& list() const { return list_; }
    void set(std::vector<Watchpoint> list) { list_ = std::move(list); }
    bool any_port() const;
    bool any_memory() const;

    // The first watchpoint a port byte write meets, or nullptr.
    const Watchpoint* port_hit(const ByteWrite& write) const;
    // The first watchpoint `count` stores from window offset `offset` meet;
    // `values` the bytes stored (count of them), or nullptr with `fill` the
    // one value of a fill.
    const Watchpoint* store_hit(std::uint32_t offset, std::uint32_t count,
                                const std::uint8_t* values, std::uint8_t fill) const;

private:
    std::vector<Watchpoint> list_;
};

}  // namespace platform
