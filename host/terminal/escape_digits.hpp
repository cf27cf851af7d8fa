// Numbers of escape codes written straight into a buffer: a picture of 180x64 cells in 24-bit
// colour is some 300 KB of codes, up to five numbers a cell, 70 times a second. Each number
// below 1000 (every colour channel, most cursor positions) is copied from a table of its
// digits; no string is made for it.
#pragma once

#include <array>
#include <cstdint>
#include <cstring>

namespace host {

struct DecimalDigits {
    char text[3];
    std::uint8_t length;
};

inline constexpr std::array<DecimalDigits, 1000> decimal_digits = [] {
    std::array<DecimalDigits, 1000> table{};
    for (unsigned v = 0; v < 1000; ++v) {
        DecimalDigits& d = table[v];
        const unsigned hundreds = v / 100, tens = v / 10 % 10, ones = v % 10;
        if (v >= 100) {
            d = {{static_cast<char>('0' + hundreds), static_cast<char>('0' + tens),
                  static_cast<char>('0' + ones)},
                 3};
        } else if (v >= 10) {
            d = {{static_cast<char>('0' + tens), static_cast<char>('0' + ones), 0}, 2};
        } else {
            d = {{static_cast<char>('0' + ones), 0, 0}, 1};
        }
    }
    return table;
}();

// Writes v in decimal at p; returns the byte after its last digit.
inline char* put_decimal(char* p, std::uint32_t v) {
    if (v < 1000) {
        const DecimalDigits& d = decimal_digits[v];
        std::memcpy(p, d.text, 3);  // the bytes past its length are overwritten next
        return p + d.length;
    }
    char reversed[10];
    int n = 0;
    do {
        reversed[n++] = static_cast<char>('0' + v % 10);
        v /= 10;
    } while (v != 0);
    while (n > 0) {
        *p++ = reversed[--n];
    }
    return p;
}

// Writes text (a literal) at p; returns the byte after it.
template <std::size_t N>
char* put_text(char* p, const char (&text)[N]) {
    std::memcpy(p, text, N - 1);
    return p + (N - 1);
}

}  // namespace host
