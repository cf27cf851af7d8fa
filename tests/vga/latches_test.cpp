// The graphics controller between the CPU and the planes: reads load the
// latches and answer by read mode; writes go through write modes 0-3, the
// rotate, the logical function, set/reset and the bit mask. Expected bytes
// follow FreeVGA ("VGA Memory Organization": Read Modes, Write Modes;
// "Graphics Registers") and the IBM VGA technical reference's graphics
// controller registers.
#include <gtest/gtest.h>

#include <array>
#include <initializer_list>
#include <utility>

#include "tests/support/vga_registers.hpp"
#include "vga/adapter.hpp"

namespace {

using test_support::gr;
using test_support::seq;
using vga::Adapter;
using Bytes = std::array<std::uint8_t, 4>;

// Mode 13h's registers, then memory mode 06h: planar, no odd/even.
Adapter unchained() {
    Adapter a;
    a.set_mode_13h();
    seq(a, 0x04, 0x06);
    return a;
}
void put(Adapter& a, std::uint32_t offset, const Bytes& b) {
    for (unsigned p = 0; p < 4; ++p) {
        seq(a, 0x02, 1 << p);
        a.cpu_write(offset, b[p]);
    }
    seq(a, 0x02, 0x0F);
}
Bytes planes_at(const Adapter& a, std::uint32_t offset) {
    return {a.planes().at(0, offset), a.planes().at(1, offset), a.planes().at(2, offset),
            a.planes().at(3, offset)};
}

constexpr std::uint32_t source = 0x100;  // what the latches are loaded from
constexpr std::uint32_t target = 0x200;  // what the write lands on
constexpr Bytes latch_bytes = {0x11, 0x22, 0x33, 0x44};
constexpr Bytes target_bytes = {0x5A, 0x5A, 0x5A, 0x5A};

// One CPU byte written after a read of `source` loaded the latches with
// 11 22 33 44, onto planes that held 5A at `target`.
TEST(WriteModes, CpuByteAndLatchesToPlaneBytes) {
    struct Case {
        const char* what;
        std::initializer_list<std::pair<int, int>> registers;  // GRnn, value
        int map_mask;
        std::uint8_t cpu;
        Bytes expected;
    };
    const Case cases[] = {
        // Write mode 0: the rotated data, or set/reset where enabled, then
        // the logical function with the latches, then the bit mask.
        {"mode 0, the plain store", {}, 0x0F, 0xAB, {0xAB, 0xAB, 0xAB, 0xAB}},
        {"mode 0, rotate right by 4", {{3, 0x04}}, 0x0F, 0xAB, {0xBA, 0xBA, 0xBA, 0xBA}},
        {"mode 0, rotate right by 1", {{3, 0x01}}, 0x0F, 0x01, {0x80, 0x80, 0x80, 0x80}},
        {"mode 0, set/reset 0101 in every plane",
         {{0, 0x05}, {1, 0x0F}},
         0x0F,
         0x12,
         {0xFF, 0x00, 0xFF, 0x00}},
        {"mode 0, set/reset enabled for planes 0 and 1 only",
         {{0, 0x05}, {1, 0x03}},
         0x0F,
         0x12,
         {0xFF, 0x00, 0x12, 0x12}},
        {"mode 0, set/reset is not rotated",
         {{0, 0x0F}, {1, 0x01}, {3, 0x04}},
         0x0F,
         0x12,
         {0xFF, 0x21, 0x21, 0x21}},
        {"mode 0, AND with the latches", {{3, 0x08}}, 0x0F, 0xF0, {0x10, 0x20, 0x30, 0x40}},
        {"mode 0, OR with the latches", {{3, 0x10}}, 0x0F, 0x0F, {0x1F, 0x2F, 0x3F, 0x4F}},
        {"mode 0, XOR with the latches", {{3, 0x18}}, 0x0F, 0xFF, {0xEE, 0xDD, 0xCC, 0xBB}},
        {"mode 0, bit mask 0Fh: high bits from the latches",
         {{8, 0x0F}},
         0x0F,
         0xFF,
         {0x1F, 0x2F, 0x3F, 0x4F}},
        {"mode 0, bit mask 00h: the latches, whatever the data",
         {{8, 0x00}},
         0x0F,
         0x77,
         latch_bytes},
        {"mode 0, map mask 0101: planes 1 and 3 untouched",
         {{0, 0x0F}, {1, 0x0F}},
         0x05,
         0x00,
         {0xFF, 0x5A, 0xFF, 0x5A}},
        // Write mode 1: the latches straight to the planes the map mask opens.
        {"mode 1, a latch copy", {{5, 0x41}}, 0x0F, 0x00, latch_bytes},
        {"mode 1 ignores the bit mask and function",
         {{5, 0x41}, {8, 0x00}, {3, 0x18}},
         0x0F,
         0xFF,
         latch_bytes},
        {"mode 1 under map mask 0110", {{5, 0x41}}, 0x06, 0x00, {0x5A, 0x22, 0x33, 0x5A}},
        // Write mode 2: CPU bits 0-3 fill planes 0-3, then function and mask.
        {"mode 2, colour 1010, bit mask F0h",
         {{5, 0x42}, {8, 0xF0}},
         0x0F,
         0x0A,
         {0x01, 0xF2, 0x03, 0xF4}},
        {"mode 2 ignores the rotate", {{5, 0x42}, {3, 0x04}}, 0x0F, 0x01, {0xFF, 0x00, 0x00, 0x00}},
        {"mode 2, XOR", {{5, 0x42}, {3, 0x18}}, 0x0F, 0x0F, {0xEE, 0xDD, 0xCC, 0xBB}},
        // Write mode 3: set/reset in every plane, rotated data AND bit mask
        // as the mask; enable set/reset plays no part.
        {"mode 3, set/reset 1100, data F0h",
         {{5, 0x43}, {0, 0x0C}},
         0x0F,
         0xF0,
         {0x01, 0x02, 0xF3, 0xF4}},
        {"mode 3, rotate 4 and bit mask 3Ch",
         {{5, 0x43}, {0, 0x0C}, {1, 0x00}, {3, 0x04}, {8, 0x3C}},
         0x0F,
         0x0F,
         {0x01, 0x02, 0x33, 0x74}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Adapter a = unchained();
        put(a, source, latch_bytes);
        put(a, target, target_bytes);
        (void)a.cpu_read(source);
        for (auto [index, value] : c.registers) {
            gr(a, index, value);
        }
        seq(a, 0x02, c.map_mask);
        a.cpu_write(target, c.cpu);
        EXPECT_EQ(planes_at(a, target), c.expected);
        EXPECT_EQ(planes_at(a, source), latch_bytes) << "the source changed";
    }
}

// The copy a Mode X program makes of a tile kept off screen: read a row of
// bytes, write it back elsewhere in write mode 1, four pixels a byte.
TEST(WriteModes, LatchCopyOfARowAndTheWayBack) {
    Adapter a = unchained();
    for (std::uint32_t i = 0; i < 8; ++i) {
        put(a, 0x8000 + i,
            {static_cast<std::uint8_t>(i), static_cast<std::uint8_t>(i + 0x10),
             static_cast<std::uint8_t>(i + 0x20), static_cast<std::uint8_t>(i + 0x30)});
    }
    gr(a, 0x05, 0x41);
    for (std::uint32_t i = 0; i < 8; ++i) {
        (void)a.cpu_read(0x8000 + i);
        a.cpu_write(40 + i, 0);
    }
    gr(a, 0x05, 0x40);  // back to write mode 0: the plain store again
    a.cpu_write(48, 0x99);
    for (std::uint32_t i = 0; i < 8; ++i) {
        EXPECT_EQ(planes_at(a, 40 + i), planes_at(a, 0x8000 + i)) << i;
    }
    EXPECT_EQ(planes_at(a, 48), (Bytes{0x99, 0x99, 0x99, 0x99}));
}

TEST(WriteModes, ChainedStoresGoThroughTheLogicToPlaneNAnd3) {
    Adapter a;
    a.set_mode_13h();  // chain-4
    for (std::uint32_t n = 0; n < 4; ++n) {
        a.cpu_write(0x40 + n, static_cast<std::uint8_t>(0x11 * (n + 1)));
    }
    // Any offset of the group loads all four planes at offset & ~3.
    EXPECT_EQ(a.cpu_read(0x42), 0x33);
    EXPECT_EQ(a.latches(), 0x44332211u);
    gr(a, 0x05, 0x41);  // write mode 1: plane 1's latch into plane 1 only
    a.cpu_write(0x81, 0);
    EXPECT_EQ(planes_at(a, 0x80), (Bytes{0x00, 0x22, 0x00, 0x00}));
    gr(a, 0x05, 0x40);
    gr(a, 0x00, 0x0A);  // set/reset 1010, enabled everywhere
    gr(a, 0x01, 0x0F);
    a.cpu_write(0x83, 0x12);
    a.cpu_write(0x82, 0x12);
    EXPECT_EQ(planes_at(a, 0x80), (Bytes{0x00, 0x22, 0x00, 0xFF}));
}

TEST(WriteModes, StoresPastTheWindowAreDroppedInEveryMode) {
    Adapter a = unchained();
    gr(a, 0x08, 0x00);
    a.cpu_write(0x10000, 1);
    a.cpu_fill(0xFFFE, 7, 4);
    EXPECT_EQ(a.planes().dropped_writes(), 3u);
    EXPECT_EQ(planes_at(a, 0), (Bytes{0, 0, 0, 0}));
}

TEST(ReadModes, ReadMapSelectAndColourCompare) {
    struct Case {
        const char* what;
        Bytes memory;
        int mode, read_map, compare, dont_care;
        std::uint8_t expected;
    };
    const Case cases[] = {
        {"mode 0, plane 0", {0x11, 0x22, 0x33, 0x44}, 0x40, 0, 0, 0x0F, 0x11},
        {"mode 0, plane 2", {0x11, 0x22, 0x33, 0x44}, 0x40, 2, 0, 0x0F, 0x33},
        {"mode 0, only bits 0-1 of GR04", {0x11, 0x22, 0x33, 0x44}, 0x40, 0xFF, 0, 0x0F, 0x44},
        // A bit is 1 where every plane in colour don't care matches the
        // colour compare's bit for that plane.
        {"mode 1, 0101 against F0 CC AA 00", {0xF0, 0xCC, 0xAA, 0x00}, 0x48, 0, 0x05, 0x0F, 0x20},
        {"mode 1, plane 0 only compared", {0xF0, 0xCC, 0xAA, 0x00}, 0x48, 0, 0x05, 0x01, 0xF0},
        {"mode 1, no plane compared: all match",
         {0xF0, 0xCC, 0xAA, 0x00},
         0x48,
         0,
         0x05,
         0x00,
         0xFF},
        {"mode 1, colour 15 in cleared memory",
         {0x00, 0x00, 0x00, 0x00},
         0x48,
         0,
         0x0F,
         0x0F,
         0x00},
        {"mode 1, colour 0 in cleared memory", {0x00, 0x00, 0x00, 0x00}, 0x48, 0, 0x00, 0x0F, 0xFF},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Adapter a = unchained();
        put(a, 0x1234, c.memory);
        gr(a, 0x05, c.mode);
        gr(a, 0x04, c.read_map);
        gr(a, 0x02, c.compare);
        gr(a, 0x07, c.dont_care);
        EXPECT_EQ(a.cpu_read(0x1234), c.expected);
        EXPECT_EQ(a.latches(), static_cast<std::uint32_t>(c.memory[0] | c.memory[1] << 8 |
                                                          c.memory[2] << 16 | c.memory[3] << 24));
    }
}

TEST(ReadModes, AReadPastTheWindowLeavesTheLatches) {
    Adapter a = unchained();
    put(a, 5, {1, 2, 3, 4});
    (void)a.cpu_read(5);
    EXPECT_EQ(a.cpu_read(0x10005), 0xFF);
    EXPECT_EQ(a.latches(), 0x04030201u);
    // A plain store does not touch them either.
    a.cpu_write(6, 0x77);
    EXPECT_EQ(a.latches(), 0x04030201u);
}

TEST(GraphicsRegisters, NineRegistersBehindFourIndexBits) {
    Adapter a;
    a.out8(0x3CE, 0x18);  // bits 0-3 select GR08
    a.out8(0x3CF, 0x3C);
    EXPECT_EQ(a.graphics_register(0x08), 0x3C);
    EXPECT_EQ(a.in8(0x3CE), 0x18);
    EXPECT_EQ(a.in8(0x3CF), 0x3C);
    a.out8(0x3CE, 0x09);  // GR09 is not there
    a.out8(0x3CF, 0x55);
    EXPECT_EQ(a.in8(0x3CF), 0xFF);
    EXPECT_FALSE(a.graphics_controller().plain_store);
}

}  // namespace
