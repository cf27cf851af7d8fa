// Graphics controller (3CEh index, 3CFh data): the CPU's side of video memory.
// GR00-GR08 say how a CPU byte and the four latches become the bytes the
// planes are written with, and how a CPU read answers. A write decodes the
// fields once, so the store path reads decoded values, and keeps a flag for
// the plain store (write mode 0 with nothing to combine), which the adapter
// takes without looking at the latches at all.
#pragma once

#include <array>
#include <cstdint>

#include "vga/registers.hpp"

namespace vga {

// Four plane bytes in one word: plane p in bits 8p..8p+7. The latches, the
// set/reset colour and the results of the write logic travel this way.
using PlaneBytes = std::uint32_t;

// A byte in all four planes.
constexpr PlaneBytes in_every_plane(std::uint8_t b) {
    return b * PlaneBytes{0x01010101};
}
// FFh in each plane whose bit is set in the low four bits of `bits`, else 00h.
constexpr PlaneBytes planes_of_bits(unsigned bits) {
    return ((bits & 1) ? 0x000000FFu : 0) | ((bits & 2) ? 0x0000FF00u : 0) |
           ((bits & 4) ? 0x00FF0000u : 0) | ((bits & 8) ? 0xFF000000u : 0);
}
constexpr std::uint8_t plane_byte(PlaneBytes bytes, unsigned plane) {
    return static_cast<std::uint8_t>(bytes >> (8 * plane));
}

struct GraphicsController {
    // GR03 bits 3-4: how the data meets the latches before the bit mask.
    enum class Function : std::uint8_t { replace, and_latch, or_latch, xor_latch };

    // The index as written (3CEh reads it back); only bits 0-3 select.
    std::uint8_t index = 0;
    std::array<std::uint8_t, gr::count> regs{};

    // Decoded from regs by decode(), kept in step by every write.
    PlaneBytes set_reset = 0;         // GR00 bits 0-3, one byte of FFh or 00h a plane
    PlaneBytes enable_set_reset = 0;  // GR01 bits 0-3, likewise
    std::uint8_t colour_compare = 0;  // GR02 bits 0-3
    int rotate_count = 0;             // GR03 bits 0-2: rotate right before the logic
    Function function = Function::replace;
    unsigned read_map = 0;              // GR04 bits 0-1
    int write_mode = 0;                 // GR05 bits 0-1
    bool read_mode_compare = false;     // GR05 bit 3: read mode 1
    bool odd_even_reads = false;        // GR05 bit 4
    std::uint8_t colour_dont_care = 0;  // GR07 bits 0-3: planes that take part in a compare
    std::uint8_t bit_mask = 0xFF;       // GR08: bits taken from the data; the rest from the latch
    // Write mode 0, no rotate, no set/reset plane enabled, no logical
    // function and all eight bits from the data: the plane bytes are the CPU
    // byte, the latches play no part.
    bool plain_store = true;

    // GR09 to GR0F do not exist on the VGA: a write goes nowhere.
    void write_data(std::uint8_t value) {
        const int i = index & 0x0F;
        if (i < gr::count) {
            regs[i] = value;
            decode();
        }
    }
    std::uint8_t read_data() const {
        const int i = index & 0x0F;
        return i < gr::count ? regs[i] : 0xFF;
    }
    std::uint8_t reg(int i) const { return (i & 0x0F) < gr::count ? regs[i & 0x0F] : 0xFF; }

    // GR06 bit 0: graphics (1) or text (0).
    bool graphics_mode() const { return (regs[gr::misc] & 0x01) != 0; }
    // GR06 bits 2-3: which window the adapter answers in.
    int memory_map() const { return (regs[gr::misc] >> 2) & 3; }

    void decode() {
        set_reset = planes_of_bits(regs[gr::set_reset]);
        enable_set_reset = planes_of_bits(regs[gr::enable_set_reset]);
        colour_compare = regs[gr::colour_compare] & 0x0F;
        rotate_count = regs[gr::data_rotate] & 0x07;
        function = static_cast<Function>((regs[gr::data_rotate] >> 3) & 3);
        read_map = regs[gr::read_map_select] & 3;
        write_mode = regs[gr::mode] & 3;
        read_mode_compare = (regs[gr::mode] & 0x08) != 0;
        odd_even_reads = (regs[gr::mode] & 0x10) != 0;
        colour_dont_care = regs[gr::colour_dont_care] & 0x0F;
        bit_mask = regs[gr::bit_mask];
        plain_store = write_mode == 0 && rotate_count == 0 && enable_set_reset == 0 &&
                      function == Function::replace && bit_mask == 0xFF;
    }

    // The four plane bytes a CPU byte becomes, given the latches (IBM VGA
    // technical reference, graphics controller data flow; FreeVGA "VGA
    // Hardware: Write Modes"). The map mask then picks the planes written.
    PlaneBytes write_bytes(std::uint8_t cpu, PlaneBytes latch) const {
        PlaneBytes data = 0;
        std::uint8_t mask = bit_mask;
        switch (write_mode) {
            case 0:
                // Rotated data, or set/reset in each plane it is enabled for.
                data = (in_every_plane(rotated(cpu)) & ~enable_set_reset) |
                       (set_reset & enable_set_reset);
                break;
            case 1:
                // The latches as they are: no logic, no bit mask.
                return latch;
            case 2:
                // CPU bits 0-3 each fill a plane; no rotate.
                data = planes_of_bits(cpu);
                break;
            default:
                // Write mode 3: set/reset in every plane, the rotated data
                // ANDed with the bit mask as the mask.
                data = set_reset;
                mask = static_cast<std::uint8_t>(mask & rotated(cpu));
                break;
        }
        switch (function) {
            case Function::replace:
                break;
            case Function::and_latch:
                data &= latch;
                break;
            case Function::or_latch:
                data |= latch;
                break;
            case Function::xor_latch:
                data ^= latch;
                break;
        }
        const PlaneBytes keep = in_every_plane(mask);
        return (data & keep) | (latch & ~keep);
    }

    // Read mode 1: a bit is 1 where every plane enabled in colour don't
    // care has the colour compare's bit for that plane (FreeVGA "Read
    // Modes"; IBM, GR02 and GR07).
    std::uint8_t compare(PlaneBytes latch) const {
        const PlaneBytes differ =
            (latch ^ planes_of_bits(colour_compare)) & planes_of_bits(colour_dont_care);
        const std::uint8_t any =
            static_cast<std::uint8_t>(plane_byte(differ, 0) | plane_byte(differ, 1) |
                                      plane_byte(differ, 2) | plane_byte(differ, 3));
        return static_cast<std::uint8_t>(~any);
    }

private:
    std::uint8_t rotated(std::uint8_t cpu) const {
        return static_cast<std::uint8_t>((cpu >> rotate_count) | (cpu << ((8 - rotate_count) & 7)));
    }
};

}  // namespace vga
