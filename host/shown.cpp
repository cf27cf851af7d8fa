// Outside values made safe to print in one line.
#include "host/shown.hpp"

#include <cstdint>
#include <cstdio>

namespace host {

namespace {

// The length of the UTF-8 sequence at text[i] when it is well formed (shortest form, no
// surrogate, at most U+10FFFF), else 0; *code gets its code point.
std::size_t utf8_length(std::string_view text, std::size_t i, std::uint32_t* code) {
    const auto lead = static_cast<unsigned char>(text[i]);
    std::size_t n = 0;
    std::uint32_t c = 0;
    std::uint32_t least = 0;
    if (lead >= 0xC2 && lead <= 0xDF) {
        n = 2, c = lead & 0x1Fu, least = 0x80;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        n = 3, c = lead & 0x0Fu, least = 0x800;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        n = 4, c = lead & 0x07u, least = 0x10000;
    } else {
        return 0;
    }
    if (i + n > text.size()) {
        return 0;
    }
    for (std::size_t k = 1; k < n; ++k) {
        const auto b = static_cast<unsigned char>(text[i + k]);
        if ((b & 0xC0u) != 0x80u) {
            return 0;
        }
        c = (c << 6) | (b & 0x3Fu);
    }
    if (c < least || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) {
        return 0;
    }
    *code = c;
    return n;
}

// Code points that are printable UTF-8 but act on the terminal or on the reading order: the
// C1 controls, the line and paragraph separators, and the bidirectional embeddings,
// overrides and isolates.
bool acts(std::uint32_t c) {
    return (c >= 0x80 && c <= 0x9F) || c == 0x2028 || c == 0x2029 || (c >= 0x202A && c <= 0x202E) ||
           (c >= 0x2066 && c <= 0x2069);
}

void escape(std::string* out, std::string_view bytes) {
    for (const char b : bytes) {
        char escaped[8];
        std::snprintf(escaped, sizeof escaped, "\\x%02x", static_cast<unsigned char>(b));
        *out += escaped;
    }
}

// Whole characters of `value` as shown, from byte `from` until `stop` bytes of it are read.
std::string shown_part(std::string_view value, std::size_t from, std::size_t stop) {
    std::string out;
    std::size_t i = from;
    while (i < stop) {
        const auto byte = static_cast<unsigned char>(value[i]);
        if (byte < 0x80) {
            if (byte < 0x20 || byte == 0x7F || byte == '\\') {
                escape(&out, value.substr(i, 1));
            } else {
                out += static_cast<char>(byte);
            }
            ++i;
            continue;
        }
        std::uint32_t code = 0;
        const std::size_t n = utf8_length(value, i, &code);
        if (n == 0 || acts(code)) {
            escape(&out, value.substr(i, n == 0 ? 1 : n));
            i += n == 0 ? 1 : n;
        } else {
            out.append(value.substr(i, n));
            i += n;
        }
    }
    return out;
}

// The first byte at or after `i` that starts a character (no UTF-8 continuation byte).
std::size_t character_start(std::string_view value, std::size_t i) {
    while (i < value.size() && (static_cast<unsigned char>(value[i]) & 0xC0u) == 0x80u) {
        ++i;
    }
    return i;
}

}  // namespace

std::string shown(std::string_view value) {
    if (value.size() <= most_shown_bytes) {
        return shown_part(value, 0, value.size());
    }
    // Its start and its end, which for a path are the parts that tell it from others.
    const std::size_t head = character_start(value, most_shown_bytes / 2);
    const std::size_t tail = character_start(value, value.size() - most_shown_bytes / 3);
    return shown_part(value, 0, head) + "...(" + std::to_string(value.size()) + " bytes)..." +
           shown_part(value, tail, value.size());
}

}  // namespace host
