// Reading and matching watchpoints.
#include "platform/watchpoints.hpp"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstdio>

#include "vga/registers.hpp"

namespace platform {

namespace {

// Hex digits with an optional trailing h ("3C9h", "3c9", "4B").
std::optional<std::uint32_t> hex_number(std::string_view s) {
    // Only one trailing h is dropped, so a lone "h" leaves an empty string, which the length check
    // below refuses.
    if (!s.empty() && (s.back() == 'h' || s.back() == 'H')) {
        s.remove_suffix(1);
    }
    std::uint32_t n = 0;
    // Eight hex digits are the most that 32 bits hold, so the conversion below cannot overflow.
    if (s.empty() || s.size() > 8) {
        return std::nullopt;
    }
    const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), n, 16);
    // Requiring the parse to reach the end refuses trailing characters: "0x3C9" stops at the x
    // after reading 0, and gives nothing.
    if (ec != std::errc{} || end != s.data() + s.size()) {
        return std::nullopt;
    }
    return n;
}

// The cast to unsigned char matters because std::toupper is undefined for negative values other
// than EOF, which a plain char above 7Fh may be.
std::string upper(std::string_view s) {
    std::string out(s);
    for (char& c : out) {
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
    return out;
}

// Each prefix must be two letters: parse_watchpoint takes the index digits from position 2 of a
// four-character word.
struct RegisterFile {
    const char* prefix;
    std::uint16_t data_port;
    int count;  // indices that exist
};

// The indexed blocks by their short names, as the inspector shows them.
constexpr RegisterFile register_files[] = {
    {"SR", vga::port::sequencer_data, 5},
    {"CR", vga::port::crtc_data, 25},
    {"GR", vga::port::graphics_data, 9},
    {"AR", vga::port::attribute_index_data, 21},
};

constexpr const char* taken =
    ": use a register (CR0C, SR02, GR05, AR10), a port (3C9h) or video memory "
    "(mem:0000-3E7F), each optionally =VALUE in hex (CR0C=4B)";

}  // namespace

bool parse_watchpoint(std::string_view text, Watchpoint* out, std::string* error) {
    // `what` below is a view into this string, so it has to live until parsing ends. Errors quote
    // `text`, as it was typed.
    const std::string word = upper(text);
    const auto bad = [&](const std::string& why) {
        *error = "bad watchpoint '" + std::string(text) + "'" + why;
        return false;
    };
    Watchpoint w;
    std::string_view what = word;
    // The value is split off first, leaving only the place to parse. A second = ends up in the
    // value and fails as hex.
    if (const std::size_t eq = what.find('='); eq != std::string_view::npos) {
        const std::optional<std::uint32_t> v = hex_number(what.substr(eq + 1));
        if (!v || *v > 0xFF) {
            return bad(": the value after = is one byte in hex, 00 to FF");
        }
        w.value = static_cast<std::uint8_t>(*v);
        what = what.substr(0, eq);
    }
    char text_out[48];
    if (what.rfind("MEM:", 0) == 0) {
        std::string_view range = what.substr(4);
        const std::size_t dash = range.find('-');
        // Without a dash, substr(0, npos) takes the whole rest and last equals first, so "mem:10"
        // watches the single offset 0010h. "mem:10-" is refused because its end is empty.
        const std::optional<std::uint32_t> first = hex_number(range.substr(0, dash));
        const std::optional<std::uint32_t> last =
            dash == std::string_view::npos ? first : hex_number(range.substr(dash + 1));
        if (!first || !last || *first > *last || *last > 0xFFFF) {
            return bad(
                ": video memory is a range of window offsets 0000-FFFF in hex, first to "
                "last (mem:0000-3E7F)");
        }
        w.kind = Watchpoint::Kind::memory;
        w.first = *first;
        w.last = *last;
        std::snprintf(text_out, sizeof text_out, "mem:%04X-%04Xh", w.first, w.last);
    } else {
        bool found = false;
        for (const RegisterFile& f : register_files) {
            if (what.size() == 4 && what.rfind(f.prefix, 0) == 0) {
                const std::optional<std::uint32_t> i = hex_number(what.substr(2));
                // At most two digits get here, so the cast to int cannot turn negative. CR has 25
                // indices: CR18 (24) passes, CR19 (25) is refused.
                if (!i || static_cast<int>(*i) >= f.count) {
                    char why[96];
                    std::snprintf(why, sizeof why, ": %s has indices 00 to %02X", f.prefix,
                                  f.count - 1);
                    return bad(why);
                }
                w.kind = Watchpoint::Kind::reg;
                w.port = f.data_port;
                w.index = static_cast<int>(*i);
                std::snprintf(text_out, sizeof text_out, "%s%02X", f.prefix, w.index);
                found = true;
                break;
            }
        }
        if (!found) {
            const std::optional<std::uint32_t> port = hex_number(what);
            // Words that matched no register prefix end here, so "CR0Ch", five characters long,
            // fails as hex and gets the general message.
            if (!port || *port < 0x3B0 || *port > 0x3DF) {
                return bad(taken);
            }
            w.kind = Watchpoint::Kind::port;
            w.port = static_cast<std::uint16_t>(*port);
            std::snprintf(text_out, sizeof text_out, "%03Xh", w.port);
        }
    }
    // The text is rebuilt from the parsed numbers, so "cr0c=4b" and "CR0C=4Bh" give equal
    // watchpoints, text included.
    w.text = text_out;
    if (w.value) {
        std::snprintf(text_out, sizeof text_out, "=%02Xh", *w.value);
        w.text += text_out;
    }
    *out = std::move(w);
    return true;
}

// Register watchpoints count too, since port_hit matches them by their data port.
bool Watchpoints::any_port() const {
    return std::any_of(list_.begin(), list_.end(),
                       [](const Watchpoint& w) { return w.kind != Watchpoint::Kind::memory; });
}

bool Watchpoints::any_memory() const {
    return std::any_of(list_.begin(), list_.end(),
                       [](const Watchpoint& w) { return w.kind == Watchpoint::Kind::memory; });
}

const Watchpoint* Watchpoints::port_hit(const ByteWrite& write) const {
    for (const Watchpoint& w : list_) {
        if (w.value && *w.value != write.value) {
            continue;
        }
        // The index is ignored here: a watchpoint on 3D5h meets a write to any CRTC register,
        // while CR0C needs index 0Ch as well.
        if (w.kind == Watchpoint::Kind::port && w.port == write.port) {
            return &w;
        }
        if (w.kind == Watchpoint::Kind::reg && w.port == write.port && w.index == write.index) {
            return &w;
        }
    }
    return nullptr;
}

const Watchpoint* Watchpoints::store_hit(std::uint32_t offset, std::uint32_t count,
                                         const std::uint8_t* values, std::uint8_t fill) const {
    // With a count of zero, the inclusive end below would fall before the offset, or wrap round at
    // offset 0.
    if (count == 0) {
        return nullptr;
    }
    const std::uint32_t end = offset + count - 1;
    for (const Watchpoint& w : list_) {
        if (w.kind != Watchpoint::Kind::memory || end < w.first || offset > w.last) {
            continue;
        }
        if (!w.value) {
            return &w;
        }
        // Only the overlap is compared. For 16 bytes stored at 0100h and a watch on 0108-0200,
        // offsets 0108 to 010F are checked, which are values[8] to values[15].
        const std::uint32_t from = std::max(offset, w.first);
        const std::uint32_t to = std::min(end, w.last);
        for (std::uint32_t a = from; a <= to; ++a) {
            if ((values ? values[a - offset] : fill) == *w.value) {
                return &w;
            }
        }
    }
    return nullptr;
}

}  // namespace platform
