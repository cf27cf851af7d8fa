// The adapter's registers decoded into words, the displayed area, the timing
// summary and the memory views. Field meanings follow the IBM VGA technical
// reference's register descriptions and FreeVGA's "VGA/SVGA Video Programming"
// register pages.
#include "vga/inspect.hpp"

#include <algorithm>
#include <cstdarg>
#include <cstdio>

namespace vga {

namespace {

// Builds a printf-style message as a std::string. The attribute has the compiler check each call's
// arguments against its pattern, so a std::string argument has to go in as c_str(). It stands on a
// separate declaration because GCC does not accept it in this position on a definition.
std::string format(const char* pattern, ...) __attribute__((format(printf, 1, 2)));
std::string format(const char* pattern, ...) {
    char buffer[512];  // the longest text, a latch summary, is under 300
    va_list args;
    va_start(args, pattern);
    // vsnprintf is bounded by the buffer and ends the text with a null, so a message over 511
    // characters is cut short and cannot run past the end.
    std::vsnprintf(buffer, sizeof buffer, pattern, args);
    va_end(args);
    return buffer;
}

// "planes 0 2", or "no plane".
std::string plane_list(unsigned bits) {
    // The prefix is written only for the first set bit and a single space before each later one:
    // 0101b gives "planes ", "0", " ", "2". Bits above the low four are never looked at, though
    // callers mask them off as well.
    std::string s;
    for (unsigned p = 0; p < 4; ++p) {
        if (bits & (1u << p)) {
            s += s.empty() ? "planes " : " ";
            s += static_cast<char>('0' + p);
        }
    }
    if (s.empty()) {
        return "no plane";
    }
    // Seven characters of prefix and one digit make 8, so this length means exactly one plane was
    // listed.
    if (s.size() == 8) {
        s.replace(0, 6, "plane");  // "planes 1" -> "plane 1"
    }
    return s;
}

// The vertical values' bits 8 and 9 sit in the overflow register (CR07)
// and, for the line compare and the vertical blank start, in CR09.
int vertical(const Crtc& c, int low_index, int bit8_at, int bit9_at) {
    // Serves the values whose bits 8 and 9 are both in CR07, at positions that differ by register,
    // hence the two bit arguments. For a vertical total with CR06 = BFh and CR07 = 1Fh, bit 0 is
    // set and bit 5 is clear, giving 1BFh = 447. The start of vertical blank takes bit 9 from CR09
    // and is put together at its own entry.
    const std::uint8_t ov = c.regs[crtc::overflow];
    return c.regs[low_index] | ((ov >> bit8_at) & 1) << 8 | ((ov >> bit9_at) & 1) << 9;
}

// Scales the CRTC's counts to bytes: the CR13 text and displayed_area both multiply by it, so the
// two agree on a row's length. The return after the switch serves a value outside the enumeration.
int row_unit(Addressing a) {
    switch (a) {
        case Addressing::byte:
            return 1;
        case Addressing::word13:
        case Addressing::word15:
            return 2;
        case Addressing::doubleword:
            return 4;
    }
    return 1;
}

// Both word modes read "word" here; they differ in the address bit that wraps, which the CR17 text
// adds itself.
const char* addressing_name(Addressing a) {
    switch (a) {
        case Addressing::byte:
            return "byte";
        case Addressing::word13:
        case Addressing::word15:
            return "word";
        case Addressing::doubleword:
            return "doubleword";
    }
    return "byte";
}

// Turns one adapter's registers into a flat list of fields. Each block's method reads the adapter
// through a_ and appends to out_ by way of add(), so the order of the calls in run() is the order
// of the list. It holds only a reference, so the adapter must outlive it.
class Decoder {
public:
    explicit Decoder(const Adapter& a) : a_(a) {}
    std::vector<RegisterField> run() {
        misc();
        sequencer();
        crtc_registers();
        graphics();
        attribute();
        dac();
        // The list is moved out, which leaves the object spent: one Decoder is good for one run().
        return std::move(out_);
    }

private:
    void add(RegisterBlock block, int index, std::string name, const char* title,
             std::uint8_t value, std::string meaning) {
        out_.push_back({block, index, std::move(name), title, value, std::move(meaning)});
    }

    void misc() {
        const std::uint8_t m = a_.misc_output();
        // Sync polarities tell the monitor the vertical size: h- v+ 400
        // lines, h+ v- 350, h- v- 480 (IBM, Miscellaneous Output Register).
        static const char* const sizes[4] = {"sizes unset", "400 lines", "350 lines", "480 lines"};
        // Bit 6 set is a negative horizontal sync and bit 7 a negative vertical one, so the top
        // two bits index the sizes table directly. A value of 63h has bit 6 alone, which gives
        // entry 1: sync -+ and 400 lines. Only clock select 1 is named as 28.322 MHz; every other
        // setting reads as 25.175 MHz.
        add(RegisterBlock::misc, 0, "Misc", "output", m,
            format("%s I/O at 3%cxh, %s, %s, sync %c%c: %s", (m & 1) ? "colour" : "mono",
                   (m & 1) ? 'D' : 'B', (m & 2) ? "RAM on" : "RAM off",
                   ((m >> 2) & 3) == 1 ? "28.322 MHz clock" : "25.175 MHz clock",
                   (m & 0x40) ? '-' : '+', (m & 0x80) ? '-' : '+', sizes[m >> 6]));
    }

    void sequencer() {
        const auto& r = a_.sequencer().regs;
        const auto b = RegisterBlock::sequencer;
        // Both low bits must be 1 for the sequencer to run. When they are not, a set bit 0 means
        // that bit 1 is the clear one, the synchronous reset: 01h reads "sync", while 00h and 02h
        // read "async".
        add(b, 0, "SR00", "reset", r[0],
            (r[0] & 3) == 3 ? "running" : format("in reset (%s)", (r[0] & 1) ? "sync" : "async"));
        add(b, 1, "SR01", "clocking mode", r[1],
            format("%d-dot characters%s%s%s", (r[1] & 1) ? 8 : 9,
                   (r[1] & 0x08) ? ", dot clock / 2" : "", (r[1] & 0x10) ? ", shift 4" : "",
                   (r[1] & 0x20) ? ", screen off" : ""));
        add(b, 2, "SR02", "map mask", r[2], "CPU writes " + plane_list(r[2] & 0x0F));
        // Each font number is three bits wide with its high bit stored apart: font A is bits 2-3
        // plus bit 5, font B is bits 0-1 plus bit 4. For 20h, font A is 4 and font B is 0.
        add(b, 3, "SR03", "character map select", r[3],
            format("font A %d, font B %d", (r[3] >> 2 & 3) | (r[3] >> 3 & 4),
                   (r[3] & 3) | (r[3] >> 2 & 4)));
        // The wording follows the sequencer's own routing() decision, the same one memory_view
        // tests, and not a second reading of SR04's bits here.
        const char* routing = a_.sequencer().routing() == Routing::chain4   ? "chain-4"
                              : a_.sequencer().routing() == Routing::planar ? "unchained (planar)"
                                                                            : "odd/even";
        add(b, 4, "SR04", "memory mode", r[4],
            format("%s%s", routing, (r[4] & 2) ? ", 256 KiB" : ", 64 KiB"));
    }

    void crtc_registers() {
        const Crtc& c = a_.crtc();
        const auto& r = c.regs;
        const auto b = RegisterBlock::crtc;
        const Timing& t = a_.timing();
        // The one index gives the field's number, its name and its value from r, so the three
        // cannot disagree within an entry; only the meaning is worked out by the caller.
        const auto cr = [&](int i, const char* title, std::string meaning) {
            add(b, i, format("CR%02X", i), title, r[i], std::move(meaning));
        };
        // The register holds the total less 5, so 5Fh (95) is 100 characters. The other biased
        // counts are undone in the same way: the display end is stored less 1 and the vertical
        // total less 2.
        cr(0x00, "horizontal total", format("%d characters a line", r[0] + 5));
        cr(0x01, "horizontal display end", format("%d characters shown", r[1] + 1));
        cr(0x02, "start horizontal blank", format("at character %d", r[2]));
        cr(0x03, "end horizontal blank",
           format("low bits %d, skew %d", r[3] & 0x1F, r[3] >> 5 & 3));
        cr(0x04, "start horizontal retrace", format("at character %d", r[4]));
        cr(0x05, "end horizontal retrace", format("low bits %d", r[5] & 0x1F));
        cr(0x06, "vertical total", format("%d lines a frame", vertical(c, 0x06, 0, 5) + 2));
        cr(0x07, "overflow", "bits 8-9 of the vertical values");
        cr(0x08, "preset row scan",
           format("first row from line %d, byte pan %d", c.preset_row_scan(), c.byte_panning()));
        cr(0x09, "maximum scan line",
           format("%d line%s a row%s", (r[9] & 0x1F) + 1, (r[9] & 0x1F) ? "s" : "",
                  (r[9] & 0x80) ? ", doubled" : ""));
        cr(0x0A, "cursor start",
           (r[0x0A] & 0x20) ? "cursor off" : format("from line %d", r[0x0A] & 0x1F));
        cr(0x0B, "cursor end", format("to line %d", r[0x0B] & 0x1F));
        cr(0x0C, "start address high", format("start %04Xh", c.start_address()));
        cr(0x0D, "start address low",
           format("start %04Xh, latched %04Xh", c.start_address(), a_.latched_start()));
        cr(0x0E, "cursor location high", format("cursor %04Xh", r[0x0E] << 8 | r[0x0F]));
        cr(0x0F, "cursor location low", format("cursor %04Xh", r[0x0E] << 8 | r[0x0F]));
        cr(0x10, "vertical retrace start", format("line %d", vertical(c, 0x10, 2, 7)));
        // The register carries only the low bits of the end line, so the full line number comes
        // from the computed timing.
        cr(0x11, "vertical retrace end",
           format("at line %d%s", t.retrace_end_line,
                  (r[0x11] & 0x80) ? ", CR00-07 protected" : ""));
        cr(0x12, "vertical display end", format("%d lines shown", vertical(c, 0x12, 1, 6) + 1));
        const Addressing addressing = addressing_of(c);
        // The offset counts pairs of addressing units, hence the factor of 2. A value of 28h (40)
        // is 80 bytes a line in byte mode, 160 in word mode and 320 in doubleword mode.
        cr(0x13, "offset",
           format("%d: %d bytes a line", r[0x13], 2 * r[0x13] * row_unit(addressing)));
        cr(0x14, "underline location",
           format("%s%s", (r[0x14] & 0x40) ? "doubleword mode" : "not doubleword",
                  (r[0x14] & 0x20) ? ", count by 4" : ""));
        // Bit 8 is bit 3 of CR07, but bit 9 is bit 5 of CR09, so vertical() cannot be used for
        // this value.
        cr(0x15, "start vertical blank",
           format("line %d", r[0x15] | (r[7] >> 3 & 1) << 8 | (r[9] >> 5 & 1) << 9));
        cr(0x16, "end vertical blank", format("low bits %d", r[0x16]));
        // The wrap bit is named only while bit 6 is clear; with bit 6 set the byte addressing does
        // not use it.
        cr(0x17, "mode control",
           format("%s mode%s%s", addressing_name(addressing),
                  (r[0x17] & 0x40) ? "" : ((r[0x17] & 0x20) ? ", wrap bit 15" : ", wrap bit 13"),
                  (r[0x17] & 0x80) ? "" : ", syncs off"));
        // Lines after the compare value restart at offset 0, so a split shows only if at least one
        // displayed line follows it. With 400 lines shown, a value of 398 splits and 399 does not.
        const int split = c.line_compare();
        cr(0x18, "line compare",
           split < t.display_lines - 1 ? format("split after line %d", split)
                                       : format("%d: no split", split));
    }

    // Mixes raw registers with the controller's decoded fields. The two agree because the
    // controller's write_data() decodes again after each register it stores.
    void graphics() {
        const GraphicsController& g = a_.graphics_controller();
        const auto& r = g.regs;
        const auto b = RegisterBlock::graphics;
        const auto gr = [&](int i, const char* title, std::string meaning) {
            add(b, i, format("GR%02X", i), title, r[i], std::move(meaning));
        };
        // Indexed by GR03 bits 3-4, so the order has to match GraphicsController::Function.
        static const char* const functions[4] = {"replace", "AND", "OR", "XOR"};
        static const char* const maps[4] = {"A0000h 128 KiB", "A0000h 64 KiB", "B0000h 32 KiB",
                                            "B8000h 32 KiB"};
        gr(0, "set/reset", "colour " + plane_list(r[0] & 0x0F));
        gr(1, "enable set/reset", "from set/reset: " + plane_list(r[1] & 0x0F));
        gr(2, "colour compare", format("colour %d", r[2] & 0x0F));
        gr(3, "data rotate", format("rotate %d, %s", g.rotate_count, functions[r[3] >> 3 & 3]));
        gr(4, "read map select", format("reads plane %d", g.read_map));
        gr(5, "mode",
           format("write mode %d, read mode %d%s%s", g.write_mode, g.read_mode_compare ? 1 : 0,
                  g.odd_even_reads ? ", odd/even" : "", (r[5] & 0x40) ? ", 256 colours" : ""));
        gr(6, "miscellaneous",
           format("%s, %s", g.graphics_mode() ? "graphics" : "text", maps[g.memory_map()]));
        gr(7, "colour don't care", "compares " + plane_list(r[7] & 0x0F));
        gr(8, "bit mask",
           r[8] == 0xFF ? std::string("all bits from the CPU")
                        : format("bits %02Xh from the CPU, the rest from the latches", r[8]));
    }

    void attribute() {
        const AttributeController& at = a_.attribute_controller();
        const auto& r = at.regs;
        const auto b = RegisterBlock::attribute;
        for (int i = 0; i < 16; ++i) {
            add(b, i, format("AR%02X", i), "palette", r[i],
                format("attribute %d -> colour %d", i, r[i] & 0x3F));
        }
        const std::uint8_t m = r[attr::mode_control];
        add(b, 0x10, "AR10", "mode control", m,
            format("%s%s%s%s", (m & 1) ? "graphics" : "text", (m & 0x40) ? ", 256 colours" : "",
                   (m & 0x20) ? ", no panning below the split" : "", (m & 0x08) ? ", blink" : ""));
        add(b, 0x11, "AR11", "overscan colour", r[0x11], format("colour %d", r[0x11]));
        add(b, 0x12, "AR12", "colour plane enable", r[0x12], plane_list(r[0x12] & 0x0F));
        // In 256-colour mode the panning is given in pixels, as the attribute controller works it
        // out; otherwise the low four bits are shown as they stand.
        add(b, 0x13, "AR13", "horizontal pel panning", r[0x13],
            (m & 0x40) ? format("%d pixels left", at.pixel_panning_256())
                       : format("%d dots left", r[0x13] & 0x0F));
        add(b, 0x14, "AR14", "colour select", r[0x14], format("bits 7-6: %d", r[0x14] >> 2 & 3));
        // Index 20h lies outside the five-bit range that register_of returns for this block, so
        // this entry never matches a logged write.
        add(b, 0x20, "ARX", "index", at.index,
            at.palette_to_screen() ? "screen shows the palette" : "CPU has the palette: blanked");
    }

    // The indices 0 to 2 here are the ones register_of returns for the DAC ports and must change
    // together with it. Index 3, the state, is a read-only answer that no write maps to.
    void dac() {
        const Dac& d = a_.dac();
        const auto b = RegisterBlock::dac;
        add(b, 0, "3C6h", "pel mask", d.pel_mask,
            d.pel_mask == 0xFF ? std::string("all bits") : format("bits %02Xh", d.pel_mask));
        // write_phase counts the bytes already taken for the current colour, so it names the
        // component that the next data byte sets.
        add(b, 1, "3C8h", "write index", d.write_index,
            format("colour %d, next %s", d.write_index,
                   d.write_phase == 0   ? "red"
                   : d.write_phase == 1 ? "green"
                                        : "blue"));
        add(b, 2, "3C7h", "read index", d.read_index, format("colour %d", d.read_index));
        add(b, 3, "3C7h", "state", d.state(), d.last_was_read ? "reading" : "writing");
    }

    const Adapter& a_;
    std::vector<RegisterField> out_;
};

}  // namespace

const char* block_name(RegisterBlock block) {
    switch (block) {
        case RegisterBlock::misc:
            return "Miscellaneous";
        case RegisterBlock::sequencer:
            return "Sequencer";
        case RegisterBlock::crtc:
            return "CRT controller";
        case RegisterBlock::graphics:
            return "Graphics controller";
        case RegisterBlock::attribute:
            return "Attribute controller";
        case RegisterBlock::dac:
            return "DAC";
    }
    return "";
}

std::string describe(const RegisterField& field) {
    return field.name + " " + field.title + " " + field.meaning;
}

// Maps a logged port write to the block and index that decode_registers uses for the same
// register. It returns false for a port that is not listed, such as an index port, and for a data
// write logged without an index. In that last case *block has already been set, so the outputs
// mean something only after a true result.
bool register_of(const PortWrite& write, RegisterBlock* block, int* index) {
    switch (write.port) {
        case port::misc_output_write:
            *block = RegisterBlock::misc;
            *index = 0;
            return true;
        case port::sequencer_data:
            *block = RegisterBlock::sequencer;
            break;
        case port::crtc_data:
            *block = RegisterBlock::crtc;
            break;
        case port::graphics_data:
            *block = RegisterBlock::graphics;
            break;
        case port::attribute_index_data:
            *block = RegisterBlock::attribute;
            break;
        case port::dac_pel_mask:
        case port::dac_write_index:
        case port::dac_data:
        case port::dac_read_index:
            // The DAC fields in decode order: pel mask, write index (the
            // colours written move it), read index.
            *block = RegisterBlock::dac;
            *index = write.port == port::dac_pel_mask     ? 0
                     : write.port == port::dac_read_index ? 2
                                                          : 1;
            return true;
        default:
            return false;
    }
    // The attribute controller takes its index and its data on one port; its index writes carry -1
    // in the log and are turned away here.
    if (write.index < 0) {
        return false;
    }
    *index = *block == RegisterBlock::graphics    ? (write.index & 0x0F)
             : *block == RegisterBlock::attribute ? (write.index & 0x1F)
                                                  : write.index;
    return true;
}

// True if the logged frame wrote this register at least once, whatever the value and even if it
// did not change. The locals b and i are compared only after register_of has returned true, so the
// order of the && terms matters.
bool written(const FrameLog& log, RegisterBlock block, int index) {
    for (const PortWrite& w : log.writes) {
        RegisterBlock b;
        int i = 0;
        if (register_of(w, &b, &i) && b == block && i == index) {
            return true;
        }
    }
    return false;
}

std::vector<RegisterField> decode_registers(const Adapter& adapter) {
    return Decoder(adapter).run();
}

// Works out which part of memory is on show from the latched start address and not the one last
// written, since a new start takes effect only once it is latched.
DisplayedArea displayed_area(const Adapter& adapter) {
    const Timing& t = adapter.timing();
    const Crtc& c = adapter.crtc();
    const Addressing addressing = addressing_of(c);
    const int unit = row_unit(addressing);
    DisplayedArea area;
    // Byte panning is added while the address is still in the CRTC's own count; memory_address
    // then converts the sum under the current addressing mode.
    area.start = memory_address(adapter.latched_start() + c.byte_panning(), addressing);
    area.row_bytes = 2 * c.regs[crtc::offset] * unit;
    // Keeps the divisions below valid if the timing reports no scan lines per row.
    const int per_row = std::max(t.scan_lines_per_row, 1);
    // A display end set beyond the vertical total cannot show more lines than the frame has.
    const int lines = std::min(t.display_lines, t.total_lines);
    area.width_bytes = t.display_chars * unit;
    // A graphics character clock is counted as 4 pixels, so 80 characters make 320; in text mode
    // the width is in dots.
    area.width_pixels = t.display_chars * (adapter.text_mode() ? t.dots_per_char : 4);
    area.height_pixels = (lines + per_row - 1) / per_row;
    // The line compare names the last line from the start address; the
    // line after it comes from offset 0.
    const int split = c.line_compare();
    // The upper part holds split + 1 lines, rounded up to whole rows. With 400 lines, 2 a row and
    // a compare of 199, the upper part is (200 + 1) / 2 = 100 rows and the 100 left over lie below
    // the split.
    if (split < lines - 1) {
        area.rows = (split + 1 + per_row - 1) / per_row;
        area.split_rows = area.height_pixels - area.rows;
    } else {
        area.rows = area.height_pixels;
    }
    return area;
}

TimingSummary summarise_timing(const Timing& t) {
    TimingSummary s;
    s.dot_clock_mhz = static_cast<double>(t.dot_clock_hz) / 1e6;
    s.dots_per_line = t.chars_per_line * t.dots_per_char;
    s.total_lines = t.total_lines;
    s.display_width = t.display_chars * t.dots_per_char;
    s.display_lines = t.display_lines;
    // line_ps is in picoseconds, so 1e12 / line_ps would be hertz and 1e9 / line_ps is kilohertz.
    // A line of 31,777,557 ps gives about 31.47 kHz. Both rates read 0 when the line has no
    // length, which avoids dividing by it.
    s.line_khz = t.line_ps > 0 ? 1e9 / static_cast<double>(t.line_ps) : 0;
    s.frame_hz = t.line_ps > 0 ? t.refresh_hz() : 0;
    return s;
}

// Finds the byte behind a pixel. Chained, each pixel has its own CPU address and the low two bits
// pick the plane: with 320-byte rows, (5, 1) is offset 325, plane 1, plane offset 324. Unchained,
// four pixels share an address: with 80-byte rows, (5, 1) is offset 81 in plane 1. Offsets wrap at
// 64 KiB.
PixelPlace pixel_place(bool chained, int row_bytes, int x, int y) {
    PixelPlace place;
    if (chained) {
        place.window_offset = static_cast<std::uint32_t>(y * row_bytes + x) & 0xFFFF;
        place.plane = place.window_offset & 3;
        place.plane_offset = place.window_offset & ~3u;
    } else {
        place.window_offset = static_cast<std::uint32_t>(y * row_bytes + x / 4) & 0xFFFF;
        place.plane = static_cast<unsigned>(x) & 3;
        place.plane_offset = place.window_offset;
    }
    return place;
}

// Lays out the whole aperture as a picture, not just the displayed part. The caller chooses the
// row length, and a value below 1 is raised to 1. Unchained, each address supplies four pixels,
// one from each plane, so the picture is four times as wide as the row.
void memory_view(const Adapter& adapter, int row_bytes, MemoryView* view) {
    row_bytes = std::max(row_bytes, 1);
    const Planes& planes = adapter.planes();
    view->chained = adapter.sequencer().routing() == Routing::chain4;
    view->width = view->chained ? row_bytes : 4 * row_bytes;
    // Rounded up, so that a last row only partly filled is still shown.
    view->height = static_cast<int>((aperture_bytes + row_bytes - 1) / row_bytes);
    view->pixels.assign(static_cast<std::size_t>(view->width) * view->height, 0);
    for (int y = 0; y < view->height; ++y) {
        std::uint8_t* out = view->pixels.data() + static_cast<std::size_t>(y) * view->width;
        for (int x = 0; x < view->width; ++x) {
            const PixelPlace p = pixel_place(view->chained, row_bytes, x, y);
            // pixel_place wraps its offsets, so without this test the unused end of the last row
            // could repeat bytes from the start of memory. Those pixels keep the 0 they were
            // assigned.
            if (static_cast<std::uint32_t>(y) * row_bytes + (view->chained ? x : x / 4) <
                aperture_bytes) {
                out[x] = planes.at(p.plane, p.plane_offset);
            }
        }
    }
}

// Gathers the rows touched by the frame's stores into runs, in rising order, with both ends
// included. With 80-byte rows, stores at offsets 100 and 250 give the runs 1-1 and 3-3; one more
// at 170 falls in row 2 and joins them into 1-3. No stores, or a row length of zero or less, gives
// an empty list.
std::vector<RowRun> stored_rows(const FrameLog& log, int row_bytes) {
    std::vector<RowRun> runs;
    if (!log.any_store() || row_bytes <= 0) {
        return runs;
    }
    const auto width = static_cast<std::uint32_t>(row_bytes);
    const std::uint32_t rows = (0x10000 + width - 1) / width;
    // Only rows between the lowest and highest store are searched. The highest is limited to FFFFh
    // because the log records it unclamped, while its bitmap covers only 64 Ki offsets.
    for (std::uint32_t row = log.lowest_store / width;
         row < rows && row * width <= std::min<std::uint32_t>(log.highest_store, 0xFFFF); ++row) {
        bool any = false;
        for (std::uint32_t at = row * width;
             at < std::min<std::uint32_t>((row + 1) * width, 0x10000); ++at) {
            if (log.stored_at(at)) {
                any = true;
                break;
            }
        }
        if (!any) {
            continue;
        }
        // A row that directly follows the last run extends it, so neighbouring runs always have at
        // least one untouched row between them.
        if (!runs.empty() && runs.back().last + 1 == static_cast<int>(row)) {
            runs.back().last = static_cast<int>(row);
        } else {
            runs.push_back({static_cast<int>(row), static_cast<int>(row)});
        }
    }
    return runs;
}

// Puts into words what write_bytes does with the latches in the current write mode, next to the
// latch bytes themselves. The wording is kept apart from that logic, so a change to one needs a
// matching change to the other.
LatchSummary latch_summary(const Adapter& adapter) {
    const GraphicsController& g = adapter.graphics_controller();
    LatchSummary s;
    const PlaneBytes latches = adapter.latches();
    for (unsigned p = 0; p < 4; ++p) {
        s.bytes[p] = static_cast<std::uint8_t>(latches >> (8 * p));
    }
    s.write_mode = g.write_mode;
    s.bit_mask = g.bit_mask;
    // These verbs sit between the data and "each plane's latch" in the sentences for modes 0 and
    // 2. Their order must follow GraphicsController::Function.
    static const char* const functions[4] = {"replaces", "is ANDed with", "is ORed with",
                                             "is XORed with"};
    const char* function = functions[static_cast<int>(g.function) & 3];
    const std::string mask =
        g.bit_mask == 0xFF ? std::string("all bits from it, none from the latch")
        : g.bit_mask == 0  ? std::string("no bit from it: every bit from the latch")
                           : format("bits %02Xh from it, the rest from the latch", g.bit_mask);
    switch (g.write_mode) {
        case 0:
            // The temporary string from plane_list lives until this whole statement ends, so its
            // c_str() is still valid while format reads it.
            s.meets = format(
                "write mode 0: the CPU byte, rotated right %d (set/reset for %s), "
                "%s each plane's latch; bit mask %02Xh: %s",
                g.rotate_count, plane_list(g.regs[1] & 0x0F).c_str(), function, g.bit_mask,
                mask.c_str());
            break;
        case 1:
            s.meets =
                "write mode 1: each plane the map mask enables takes its latch byte as it "
                "is, four bytes for one CPU byte (a latch copy); the CPU byte and the bit "
                "mask play no part";
            break;
        case 2:
            s.meets = format(
                "write mode 2: the CPU byte's bits 0-3 as a colour, a plane FFh or "
                "00h each, %s each plane's latch; bit mask %02Xh: %s",
                function, g.bit_mask, mask.c_str());
            break;
        default:
            s.meets = format(
                "write mode 3: the set/reset colour, through the CPU byte rotated "
                "right %d ANDed with the bit mask %02Xh; the rest from the latch",
                g.rotate_count, g.bit_mask);
            break;
    }
    return s;
}

// Explains why the start address on show differs from the one in the registers. The result is
// empty when the two are equal, even if the frame's log has writes to those registers.
std::string start_address_note(const Adapter& adapter, const FrameLog& log) {
    const Crtc& c = adapter.crtc();
    const std::uint32_t written = c.start_address();
    const std::uint32_t latched = adapter.latched_start();
    if (written == latched) {
        return "";
    }
    // -1 stands for no logged write. The loop does not stop at a match, so a program that writes
    // the high and low bytes on different lines is reported at the later write, the one that
    // completed the address.
    int line = -1;
    for (const PortWrite& w : log.writes) {
        if (w.port == port::crtc_data &&
            (w.index == crtc::start_address_high || w.index == crtc::start_address_low)) {
            line = w.line;
        }
    }
    const Timing& t = adapter.timing();
    const int retrace = t.retrace_start_line;
    if (line < 0) {
        return format(
            "start address: %04Xh written, %04Xh latched at the retrace start (line "
            "%d): the write came after that retrace, and the next one latches it",
            written, latched, retrace);
    }
    return format(
        "start address: %04Xh written at line %d, %04Xh on show, latched at the "
        "retrace start of line %d%s",
        written, line, latched, retrace,
        line >= retrace ? ": the write came after the latch, so the next frame shows it"
                        : ": the write came before that retrace, in the frame before");
}

// Gives the place to look a register up in the two references. The misc and DAC blocks have one
// fixed text each; the others fill in the field's index and title, so changing a title in Decoder
// changes this text too.
std::string register_reference(const RegisterField& f) {
    switch (f.block) {
        case RegisterBlock::misc:
            return "IBM VGA: External (General) Registers, Miscellaneous Output (3C2h write, "
                   "3CCh read); FreeVGA: Miscellaneous Output Register";
        case RegisterBlock::sequencer:
            return format(
                "IBM VGA: Sequencer Registers, index %02Xh (3C4h/3C5h); FreeVGA: "
                "Sequencer Registers, %s",
                f.index, f.title.c_str());
        case RegisterBlock::crtc:
            return format(
                "IBM VGA: CRT Controller Registers, index %02Xh (3D4h/3D5h); FreeVGA: "
                "CRT Controller Registers, %s",
                f.index, f.title.c_str());
        case RegisterBlock::graphics:
            return format(
                "IBM VGA: Graphics Controller Registers, index %02Xh (3CEh/3CFh); "
                "FreeVGA: Graphics Registers, %s",
                f.index, f.title.c_str());
        case RegisterBlock::attribute:
            return format(
                "IBM VGA: Attribute Controller Registers, index %02Xh (3C0h, the "
                "flip-flop reset by reading 3DAh); FreeVGA: Attribute Controller "
                "Registers, %s",
                f.index, f.title.c_str());
        case RegisterBlock::dac:
            return "IBM VGA: Video DAC (3C6h-3C9h); FreeVGA: DAC Operation";
    }
    return "";
}

// Shows a single plane as a picture with one pixel a byte, whatever the routing, where memory_view
// interleaves all four.
void plane_image(const Adapter& adapter, unsigned plane, int row_bytes,
                 std::vector<std::uint8_t>* pixels, int* height) {
    row_bytes = std::max(row_bytes, 1);
    *height = static_cast<int>((plane_bytes + row_bytes - 1) / row_bytes);
    // The height was rounded up, so the buffer holds at least plane_bytes and the copy below fits.
    // Whatever remains of the last row stays 0.
    pixels->assign(static_cast<std::size_t>(row_bytes) * *height, 0);
    const std::uint8_t* p = adapter.planes().plane(plane);
    std::copy(p, p + plane_bytes, pixels->begin());
}

}  // namespace vga
