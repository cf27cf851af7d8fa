// Read-only views of an adapter for an inspector: every register by block
// with its fields decoded in words, the part of video memory a frame shows,
// and video memory as a program addresses it. All of it is computed from a
// const adapter (or a copy of one) and returned as plain values.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "vga/adapter.hpp"
#include "vga/frame_log.hpp"

namespace vga {

enum class RegisterBlock { misc, sequencer, crtc, graphics, attribute, dac };
inline constexpr int register_block_count = 6;
// "Miscellaneous", "Sequencer", "CRT controller", ...
const char* block_name(RegisterBlock block);

struct RegisterField {
    RegisterBlock block = RegisterBlock::misc;
    int index = 0;      // the register's index in its block (misc and DAC: its order)
    std::string name;   // "CR13", "SR02", "Misc"
    std::string title;  // "offset", "map mask"
    std::uint8_t value = 0;
    std::string meaning;  // "40: 80 bytes a line"
};
// "CR13 offset 40: 80 bytes a line"
std::string describe(const RegisterField& field);

// The register a logged port write reached; false for a write that names
// no register (an index port alone, 3DAh's feature control).
bool register_of(const PortWrite& write, RegisterBlock* block, int* index);
// Whether the log holds a write to that register.
bool written(const FrameLog& log, RegisterBlock block, int index);

// Every register of the adapter, block by block in index order, decoded.
std::vector<RegisterField> decode_registers(const Adapter& adapter);

// The part of video memory the frame on screen is scanned from, in plane
// offsets: from the start address latched at the retrace, `row_bytes` apart,
// `rows` frame rows of `width_bytes` each; below the split (when the line
// compare falls inside the display) the rest of the rows come from offset 0.
struct DisplayedArea {
    std::uint32_t start = 0;  // plane offset of the first row
    int row_bytes = 0;        // plane bytes from one row to the next
    int width_bytes = 0;      // plane bytes a row shows
    int rows = 0;             // frame rows from the start address
    int split_rows = 0;       // frame rows from offset 0 below the split (0: no split)
    int width_pixels = 0;     // the frame's size
    int height_pixels = 0;
    bool operator==(const DisplayedArea&) const = default;
};
DisplayedArea displayed_area(const Adapter& adapter);

// The beam's timing in the units people quote.
struct TimingSummary {
    double dot_clock_mhz = 0;
    int dots_per_line = 0;
    int total_lines = 0;
    int display_width = 0;  // dots shown a line
    int display_lines = 0;
    double line_khz = 0;
    double frame_hz = 0;
};
TimingSummary summarise_timing(const Timing& timing);

// Video memory as a program sees it through the CPU window: unchained
// (planar), byte n of plane p is the pixel at column 4 (n mod row_bytes) + p
// of row n / row_bytes, so the picture is 4 x row_bytes pixels wide; chain-4,
// CPU byte n is the pixel at column n mod row_bytes. The whole 64 KiB window,
// row by row.
struct MemoryView {
    int width = 0;
    int height = 0;
    bool chained = false;
    std::vector<std::uint8_t> pixels;  // width * height colour indices
};
// `row_bytes` is the program's row width in CPU window bytes (the CRTC
// offset's width: displayed_area().row_bytes).
void memory_view(const Adapter& adapter, int row_bytes, MemoryView* view);

// Where pixel (x, y) of a memory view lives: its CPU window offset, and the
// plane and plane offset that hold it.
struct PixelPlace {
    std::uint32_t window_offset = 0;
    unsigned plane = 0;
    std::uint32_t plane_offset = 0;
    bool operator==(const PixelPlace&) const = default;
};
PixelPlace pixel_place(bool chained, int row_bytes, int x, int y);

// The rows of a memory view `row_bytes` wide that the frame's stores
// reached, as runs of whole rows: warpfield's scattered stars on one page are
// many short runs, never one band over both pages.
struct RowRun {
    int first = 0;
    int last = 0;  // inclusive
    bool operator==(const RowRun&) const = default;
};
std::vector<RowRun> stored_rows(const FrameLog& log, int row_bytes);

// The four latches and what a CPU write meets now (IBM VGA, Graphics
// Controller: the write modes, GR03's function and rotate, GR08's bit mask).
struct LatchSummary {
    std::array<std::uint8_t, 4> bytes{};  // plane 0 to 3
    int write_mode = 0;
    std::uint8_t bit_mask = 0xFF;
    std::string meets;  // "write mode 1: each enabled plane takes its latch byte ..."
};
LatchSummary latch_summary(const Adapter& adapter);

// Why the start address on show differs from the one last written, as a
// learner reads it: the CRTC latches CR0C/CR0D at the start of the vertical
// retrace (IBM VGA, Start Address High/Low). Empty when they agree or the
// frame holds no start address write.
std::string start_address_note(const Adapter& adapter, const FrameLog& log);

// Where the register is described: the reference's block and index, and
// FreeVGA's page, as "IBM VGA CRT controller 0Dh; FreeVGA: Start Address Low".
std::string register_reference(const RegisterField& field);

// One plane as an image `row_bytes` wide: plane byte n at (n mod row_bytes,
// n / row_bytes).
void plane_image(const Adapter& adapter, unsigned plane, int row_bytes,
                 std::vector<std::uint8_t>* pixels, int* height);

}  // namespace vga
