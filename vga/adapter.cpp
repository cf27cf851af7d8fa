// The adapter: port dispatch, the CPU's path into the planes, the beam and its events.
#include "vga/adapter.hpp"

#include <algorithm>
#include <limits>
#include <numeric>

#include "vga/font.hpp"
#include "vga/mode_03h.hpp"
#include "vga/mode_13h.hpp"

namespace vga {

namespace {
constexpr std::int64_t never = std::numeric_limits<std::int64_t>::max();
}

Adapter::Adapter() {
    // Power-on: the 400-line timing every standard mode shares, so the beam
    // runs (and retraces come) before any mode is set.
    misc_output_ = mode_13h::misc_output;
    for (std::size_t i = 0; i < mode_13h::sequencer.size(); ++i) {
        sequencer_.regs[i] = mode_13h::sequencer[i];
    }
    for (std::size_t i = 0; i < mode_13h::crtc.size(); ++i) {
        crtc_.regs[i] = mode_13h::crtc[i];
    }
    for (std::size_t i = 0; i < mode_13h::graphics.size(); ++i) {
        graphics_.regs[i] = mode_13h::graphics[i];
    }
    graphics_.decode();
    sequencer_written();
    timing_ = derive_timing(misc_output_, sequencer_, crtc_);
    build_status_edges();
    frame_start_ps_ = 0;
    schedule_next_retrace();
    schedule_display_end();
}

void Adapter::program_registers(std::uint8_t misc,
                                const std::array<std::uint8_t, seq::count>& sequencer,
                                const std::array<std::uint8_t, crtc::count>& crtc,
                                const std::array<std::uint8_t, gr::count>& graphics,
                                const std::array<std::uint8_t, attr::count>& attribute) {
    out8(port::misc_output_write, misc);
    // Sequencer: hold it in synchronous reset while the clocking changes.
    out16(port::sequencer_index, 0x0100);
    for (std::size_t i = 1; i < sequencer.size(); ++i) {
        out16(port::sequencer_index, static_cast<std::uint16_t>(sequencer[i] << 8 | i));
    }
    out16(port::sequencer_index, static_cast<std::uint16_t>(sequencer[0] << 8));
    // CRTC: CR11 bit 7 guards CR00-07, so clear it before the table.
    out16(port::crtc_index, 0x0011);
    for (std::size_t i = 0; i < crtc.size(); ++i) {
        out16(port::crtc_index, static_cast<std::uint16_t>(crtc[i] << 8 | i));
    }
    for (std::size_t i = 0; i < graphics.size(); ++i) {
        out16(port::graphics_index, static_cast<std::uint16_t>(graphics[i] << 8 | i));
    }
    // Attribute controller: reading 3DAh puts its flip-flop at "index".
    (void)in8(port::input_status_1);
    for (std::size_t i = 0; i < attribute.size(); ++i) {
        out8(port::attribute_index_data, static_cast<std::uint8_t>(i));
        out8(port::attribute_index_data, attribute[i]);
    }
    out8(port::attribute_index_data, 0x20);  // palette address source: screen on
    out8(port::dac_pel_mask, 0xFF);
}

void Adapter::set_mode_13h() {
    program_registers(mode_13h::misc_output, mode_13h::sequencer, mode_13h::crtc,
                      mode_13h::graphics, mode_13h::attribute);
    out8(port::dac_write_index, 0);
    for (const Rgb& c : mode_13h::default_palette()) {
        out8(port::dac_data, c.r);
        out8(port::dac_data, c.g);
        out8(port::dac_data, c.b);
    }
    // The BIOS clears the picture: with chain-4 on, 64000 CPU bytes.
    cpu_fill(0, 0, 64000);
}

void Adapter::set_mode_03h() {
    program_registers(mode_03h::misc_output, mode_03h::sequencer, mode_03h::crtc,
                      mode_03h::graphics, mode_03h::attribute);
    // Only DAC 0-63 are loaded: with AR10 bit 7 and AR14 clear no attribute
    // reaches the others, which keep what they held.
    out8(port::dac_write_index, 0);
    for (const Rgb& c : mode_03h::palette()) {
        out8(port::dac_data, c.r);
        out8(port::dac_data, c.g);
        out8(port::dac_data, c.b);
    }
    load_font();
    // The whole 32 KiB window: eight pages of 80x25 cells, each a blank in
    // light grey on black.
    for (std::uint32_t a = 0; a < 0x8000; a += 2) {
        bus_write(mode_03h::text_window + a, mode_03h::blank_character);
        bus_write(mode_03h::text_window + a + 1, mode_03h::normal_attribute);
    }
}

// The font goes to plane 2 the way the BIOS puts it there: planar writes
// through a 64 KiB window at A0000h, plane 2 alone in the map mask, 32 bytes
// a character (16 of glyph, 16 unused). The characters are 9 dots wide
// (SR01 bit 0 clear), so the 9x16 alternates go over their 8x16 forms.
void Adapter::load_font() {
    out16(port::sequencer_index, 0x0402);  // map mask: plane 2
    out16(port::sequencer_index, 0x0604);  // memory mode: planar, extended memory
    out16(port::graphics_index, 0x0204);   // read map: plane 2
    out16(port::graphics_index, 0x0005);   // mode: no odd/even reads
    out16(port::graphics_index, 0x0406);   // misc: A0000h, 64 KiB, no chaining
    constexpr std::uint32_t glyph_bytes = 32;
    for (std::uint32_t code = 0; code < 256; ++code) {
        const font::Glyph& g = font::glyphs_8x16[code];
        for (std::uint32_t line = 0; line < glyph_bytes; ++line) {
            bus_write(0xA0000 + code * glyph_bytes + line, line < g.size() ? g[line] : 0);
        }
    }
    if (sequencer_.dots_per_char() == 9) {
        for (const font::Alternate& alt : font::alternates_9x16) {
            for (std::uint32_t line = 0; line < alt.lines.size(); ++line) {
                bus_write(0xA0000 + alt.code * glyph_bytes + line, alt.lines[line]);
            }
        }
    }
    out16(port::sequencer_index,
          static_cast<std::uint16_t>(mode_03h::sequencer[seq::map_mask] << 8 | seq::map_mask));
    out16(
        port::sequencer_index,
        static_cast<std::uint16_t>(mode_03h::sequencer[seq::memory_mode] << 8 | seq::memory_mode));
    for (int i : {gr::read_map_select, gr::mode, gr::misc}) {
        out16(port::graphics_index, static_cast<std::uint16_t>(mode_03h::graphics[i] << 8 | i));
    }
}

std::uint8_t Adapter::in8(std::uint16_t p) {
    std::uint8_t v = 0xFF;  // an unclaimed port floats high
    switch (p) {
        case port::attribute_index_data:
            // The attribute address register reads back here, bit 5 (palette
            // address source) with it; the flip-flop does not move.
            v = attribute_.index & 0x3F;
            break;
        case port::attribute_data_read:
            v = attribute_.read_data();
            break;
        case port::misc_output_write:
            v = input_status_0();
            break;
        case port::misc_output_read:
            v = misc_output_;
            break;
        case port::feature_control_read:
            v = feature_control_;
            break;
        case port::sequencer_index:
            v = sequencer_.index;
            break;
        case port::sequencer_data:
            v = sequencer_.read_data();
            break;
        case port::dac_pel_mask:
            v = dac_.pel_mask;
            break;
        case port::dac_read_index:
            v = dac_.state();
            break;
        case port::dac_write_index:
            v = dac_.write_index;
            break;
        case port::dac_data:
            v = dac_.read_data();
            break;
        case port::graphics_index:
            v = graphics_.index;
            break;
        case port::graphics_data:
            v = graphics_.read_data();
            break;
        case port::crtc_index:
            v = crtc_.index;
            break;
        case port::crtc_data:
            v = crtc_.read_data();
            break;
        case port::input_status_1:
            attribute_.flip_flop_data = false;  // reading 3DAh resets the attribute flip-flop
            v = input_status_1_bits();
            break;
        default:
            break;
    }
    if (trace_) {
        trace_->push_back(IoEvent{p, v, false});
    }
    return v;
}

void Adapter::dispatch_out8(std::uint16_t p, std::uint8_t v) {
    if (trace_) {
        trace_->push_back(IoEvent{p, v, true});
    }
    switch (p) {
        case port::attribute_index_data:
            // The palette registers, AR10, AR13 and the index's bit 5 (the
            // palette to the screen) all change what a line shows.
            before_visible_write();
            attribute_.write(v);
            break;
        case port::misc_output_write:
            before_visible_write();
            misc_output_ = v;
            timing_may_have_changed();
            break;
        case port::sequencer_index:
            sequencer_.index = v;
            break;
        case port::sequencer_data:
            // The map mask, written before nearly every Mode X store, only
            // decides where stores go.
            if (sequencer_.index == seq::map_mask) [[likely]] {
                sequencer_.regs[seq::map_mask] = v;
                sequencer_written();
                break;
            }
            // SR01: dots per character, the halved clock, screen off; SR03:
            // the font.
            if (sequencer_.index == seq::clocking_mode ||
                sequencer_.index == seq::char_map_select) {
                before_visible_write();
                if (sequencer_.index == seq::clocking_mode && frame_open_) {
                    Sequencer next = sequencer_;
                    next.write_data(v);
                    seal_if_reshaped(misc_output_, next, crtc_, text_mode());
                }
            }
            sequencer_.write_data(v);
            sequencer_written();
            if (sequencer_.index == seq::clocking_mode) {
                timing_may_have_changed();
            }
            break;
        case port::dac_pel_mask:
            before_visible_write();
            dac_.pel_mask = v;
            break;
        case port::dac_read_index:
            dac_.set_read_index(v);
            break;
        case port::dac_write_index:
            dac_.set_write_index(v);
            break;
        case port::dac_data:
            before_visible_write();
            dac_.write_data(v);
            break;
        case port::graphics_index:
            graphics_.index = v;
            break;
        case port::graphics_data:
            // GR05 bit 6 (256-colour shift) and GR06 bit 0 (graphics or text).
            if ((graphics_.index & 0x0F) == gr::mode || (graphics_.index & 0x0F) == gr::misc) {
                before_visible_write();
                if ((graphics_.index & 0x0F) == gr::misc && frame_open_) {
                    seal_if_reshaped(misc_output_, sequencer_, crtc_, (v & 0x01) == 0);
                }
            }
            graphics_.write_data(v);
            break;
        case port::crtc_index:
            crtc_.index = v;
            break;
        case port::crtc_data:
            // Nearly every CRTC register shapes the lines still to come.
            before_visible_write();
            if (frame_open_ && Crtc::affects_timing(crtc_.index)) {
                Crtc next = crtc_;
                next.write_data(v);
                seal_if_reshaped(misc_output_, sequencer_, next, text_mode());
            }
            crtc_.write_data(v);
            if (crtc_.index == crtc::vertical_retrace_end && (v & 0x10) == 0) {
                // CR11 bit 4 clear clears the retrace interrupt and holds it clear.
                retrace_interrupt_pending_ = false;
            }
            if (Crtc::affects_timing(crtc_.index) || crtc_.index == crtc::start_vertical_blanking ||
                crtc_.index == crtc::end_vertical_blanking) {
                blanking_stale_ = true;
            }
            if (Crtc::affects_timing(crtc_.index)) {
                timing_may_have_changed();
            }
            break;
        case port::input_status_1:  // a write here is feature control
            feature_control_ = v;
            break;
        default:
            break;  // not a VGA port: the write goes nowhere
    }
}

void Adapter::cpu_fill(std::uint32_t offset, std::uint8_t value, std::uint32_t count) {
    before_visible_write();
    const std::uint64_t end = std::uint64_t{offset} + count;
    const std::uint32_t inside =
        end > aperture_bytes ? (offset >= aperture_bytes ? 0 : aperture_bytes - offset) : count;
    if (graphics_.plain_store) {
        for (std::uint32_t i = 0; i < inside; ++i) {
            planes_.cpu_write(offset + i, value, store_mask_, routing_);
        }
    } else {
        for (std::uint32_t i = 0; i < inside; ++i) {
            store_through_logic(offset + i, value);
        }
    }
    planes_.count_dropped(count - inside);
}

void Adapter::cpu_copy(std::uint32_t offset, const std::uint8_t* source, std::uint32_t count) {
    before_visible_write();
    if (!graphics_.plain_store) {
        for (std::uint32_t i = 0; i < count; ++i) {
            store_through_logic(offset + i, source[i]);  // drops past the window
        }
        return;
    }
    for (std::uint32_t i = 0; i < count; ++i) {
        planes_.cpu_write(offset + i, source[i], store_mask_, routing_);  // drops past the window
    }
}

// The latches hold what the last read loaded; every write mode but the plain
// store combines the CPU byte with them (write mode 1 stores them as they
// are), and the map mask picks which of the planes the routing opens take
// the result.
void Adapter::store_through_logic(std::uint32_t offset, std::uint8_t value) {
    if (now_ps_ >= next_catch_up_ps_) {
        before_store(offset);
    }
    if (offset >= aperture_bytes) {
        planes_.count_dropped(1);
        return;
    }
    const Planes::Target t = Planes::target(offset, sequencer_.routing());
    planes_.store(t.offset, graphics_.write_bytes(value, latches_),
                  static_cast<std::uint8_t>(t.planes & sequencer_.map_mask()));
}

std::uint8_t Adapter::cpu_read(std::uint32_t offset) {
    if (offset >= aperture_bytes) {
        return 0xFF;
    }
    std::uint32_t at = offset;
    unsigned plane = graphics_.read_map;
    if (sequencer_.chain4()) {
        at = offset & ~3u;
        plane = offset & 3;
    } else if (graphics_.odd_even_reads) {
        // GR05 bit 4, odd/even reads: bit 0 picks the plane of the pair that
        // GR04 bit 1 selects, as odd/even writes store it.
        at = offset & ~1u;
        plane = (graphics_.read_map & 2) | (offset & 1);
    }
    latches_ = planes_.bytes_at(at);
    if (graphics_.read_mode_compare) {
        return graphics_.compare(latches_);
    }
    return plane_byte(latches_, plane);
}

std::optional<std::uint32_t> Adapter::window_offset(std::uint32_t address) const {
    // GR06 bits 2-3: 0 A0000h 128 KiB, 1 A0000h 64 KiB, 2 B0000h 32 KiB,
    // 3 B8000h 32 KiB. The 128 KiB map's upper half reaches the same 64 KiB
    // of each plane again.
    struct Window {
        std::uint32_t base, bytes;
    };
    constexpr Window windows[] = {
        {0xA0000, 0x20000}, {0xA0000, 0x10000}, {0xB0000, 0x8000}, {0xB8000, 0x8000}};
    const Window w = windows[graphics_.memory_map()];
    if (address < w.base || address - w.base >= w.bytes) {
        return std::nullopt;
    }
    return (address - w.base) & (plane_bytes - 1);
}

void Adapter::bus_write(std::uint32_t address, std::uint8_t value) {
    if (const auto offset = window_offset(address)) {
        cpu_write(*offset, value);
    }
}

std::uint8_t Adapter::bus_read(std::uint32_t address) {
    const auto offset = window_offset(address);
    return offset ? cpu_read(*offset) : 0xFF;  // nothing answers: the bus floats high
}

// ---- the beam ------------------------------------------------------------

int Adapter::line_at(std::int64_t t_ps) const {
    return static_cast<int>((t_ps - frame_start_ps_) / timing_.line_ps);
}

// frame_start_ps_ moves on at each display end, so the frame the beam is in
// may be one or more frames past it.
std::int64_t Adapter::beam_frame_start_ps() const {
    const std::int64_t frame = timing_.frame_ps();
    if (frame <= 0 || now_ps_ < frame_start_ps_) {
        return frame_start_ps_;
    }
    return frame_start_ps_ + (now_ps_ - frame_start_ps_) / frame * frame;
}

int Adapter::beam_line() const {
    if (timing_.line_ps <= 0) {
        return 0;
    }
    return static_cast<int>((now_ps_ - beam_frame_start_ps()) / timing_.line_ps);
}

void Adapter::schedule_next_retrace() {
    const std::int64_t frame_end = frame_start_ps_ + timing_.frame_ps();
    if (!timing_.has_retrace()) {
        next_retrace_ps_ = never;
        next_event_ps_ = std::min(frame_end, next_display_end_ps_);
        return;
    }
    std::int64_t r = frame_start_ps_ + timing_.retrace_start_line * timing_.line_ps;
    while (r <= now_ps_) {
        r += timing_.frame_ps();
    }
    next_retrace_ps_ = r;
    next_event_ps_ = std::min({r, frame_end, next_display_end_ps_});
}

// The vertical display end: the start of the first line past CR12's, or the
// frame's end when the display runs past the vertical total.
int Adapter::display_end_line() const {
    return std::min(timing_.display_lines, timing_.total_lines);
}

void Adapter::schedule_display_end() {
    const std::int64_t frame = timing_.frame_ps();
    std::int64_t d = frame_start_ps_ + std::int64_t{display_end_line()} * timing_.line_ps;
    if (d <= now_ps_) {
        d += ((now_ps_ - d) / frame + 1) * frame;
    }
    next_display_end_ps_ = d;
    next_event_ps_ = std::min(next_event_ps_, d);
}

void Adapter::display_ended() {
    frame_start_ps_ = now_ps_ - std::int64_t{display_end_line()} * timing_.line_ps;
    schedule_display_end();
    if (on_frame_) {
        on_frame_(*this);
    }
    // Whatever was not taken is dropped: the next lines are the next frame's.
    frame_open_ = false;
    sealed_ = false;
    captured_frame_ps_ = frame_start_ps_;
    captured_complete_ = true;
    schedule_catch_up();
}

// ---- line by line --------------------------------------------------------

void Adapter::set_line_capture(bool on) {
    if (on == line_capture_) {
        return;
    }
    line_capture_ = on;
    captured_frame_ps_ = -1;
    captured_lines_ = 0;
    captured_complete_ = false;
    schedule_catch_up();
}

// Displayed lines of the current frame whose display has ended: line l is
// done once the beam passes the display end (CR01) in it.
int Adapter::lines_passed() const {
    const std::int64_t since = now_ps_ - frame_start_ps_;
    const std::int64_t h_end = display_end_in_line_ps();
    if (since < h_end) {
        return 0;
    }
    const std::int64_t passed = (since - h_end) / timing_.line_ps + 1;
    return static_cast<int>(std::min<std::int64_t>(passed, display_end_line()));
}

// When the next displayed line will be done: the next write after that
// moment catches up.
void Adapter::schedule_catch_up() {
    if (!line_capture_) {
        next_catch_up_ps_ = never;
        return;
    }
    const std::int64_t h_end = display_end_in_line_ps();
    if (captured_frame_ps_ == frame_start_ps_ &&
        (captured_complete_ || captured_lines_ >= display_end_line())) {
        next_catch_up_ps_ = frame_start_ps_ + timing_.frame_ps() + h_end;
        return;
    }
    const int done = captured_frame_ps_ == frame_start_ps_ ? captured_lines_ : 0;
    next_catch_up_ps_ = frame_start_ps_ + std::int64_t{done} * timing_.line_ps + h_end;
}

void Adapter::catch_up() {
    if (sealed_) {
        next_catch_up_ps_ = next_display_end_ps_;
        return;
    }
    if (!line_capture_) {
        next_catch_up_ps_ = never;
        return;
    }
    if (captured_frame_ps_ != frame_start_ps_) {
        captured_frame_ps_ = frame_start_ps_;
        captured_lines_ = 0;
        captured_complete_ = false;
    }
    if (!captured_complete_) {
        const int passed = lines_passed();
        if (passed > captured_lines_) {
            scan_captured_lines(passed);
        }
    }
    schedule_catch_up();
}

// A store the lines still to be scanned can't read needs no catch-up: a
// program drawing its hidden page while the other is displayed costs a
// comparison a store, not a scan a line.
void Adapter::before_store(std::uint32_t offset) {
    if (store_may_show(offset)) {
        catch_up();
    }
}

// Whether a store at CPU offset `offset` lands where this frame's rows are
// fetched from: in 256-colour mode without a split, the plane offsets from
// the latched start to one row past the last, when they don't wrap. Text
// reads the font from anywhere in plane 2, so every store counts there.
bool Adapter::store_may_show(std::uint32_t offset) const {
    if (text_mode() || crtc_.line_compare() < timing_.display_lines) {
        return true;
    }
    // The lines still to scan start where the scan stopped, or at the frame's
    // first line.
    const bool scanning = captured_frame_ps_ == frame_start_ps_ && captured_lines_ > 0;
    const std::uint32_t first =
        scanning ? captured_state_.row_address : first_line_state().row_address;
    const int lines_left = timing_.display_lines - (scanning ? captured_lines_ : 0);
    const std::uint32_t rows =
        static_cast<std::uint32_t>(std::max(lines_left, 0) / timing_.scan_lines_per_row + 2);
    const std::uint32_t end = first + rows * 2u * crtc_.regs[crtc::offset] +
                              static_cast<std::uint32_t>(timing_.display_chars) + 1;
    // Below these counters the address is the counter shifted, no bits
    // coming round (see memory_address).
    int shift = 0;
    std::uint32_t limit = 0;
    switch (addressing_of(crtc_)) {
        case Addressing::byte:
            limit = 0x10000;
            break;
        case Addressing::word13:
            shift = 1;
            limit = 0x2000;
            break;
        case Addressing::word15:
            shift = 1;
            limit = 0x8000;
            break;
        case Addressing::doubleword:
            shift = 2;
            limit = 0x4000;
            break;
    }
    if (end > limit) {
        return true;
    }
    const std::uint32_t at = Planes::target(offset, sequencer_.routing()).offset;
    return at >= first << shift && at < end << shift;
}

void Adapter::frame_size(int* width, int* height) const {
    frame_size_of(timing_, text_mode(), crtc_.regs[crtc::max_scan_line], width, height);
}

void Adapter::frame_size_of(const Timing& timing, bool text, std::uint8_t max_scan_line, int* width,
                            int* height) {
    if (text) {
        // CR09 bit 7 shows each scan line twice: the picture has half as many.
        const bool doubled = (max_scan_line & 0x80) != 0;
        *width = timing.display_chars * timing.dots_per_char;
        *height = doubled ? (timing.display_lines + 1) / 2 : timing.display_lines;
    } else {
        const int per_row = timing.scan_lines_per_row;
        *width = timing.display_chars * 4;
        *height = (timing.display_lines + per_row - 1) / per_row;
    }
}

// A write about to change the picture's shape (text or graphics, its width
// or height) while a frame is on its way out: that frame can't hold lines of
// another shape, so it is finished now with the registers as they are (a
// monitor loses sync at such a moment; the last whole picture is what it
// had), and goes out at the display end.
void Adapter::seal_if_reshaped(std::uint8_t misc, const Sequencer& sequencer, const Crtc& crtc,
                               bool text) {
    if (!line_capture_ || !frame_open_ || sealed_) {
        return;
    }
    int width = 0, height = 0, new_width = 0, new_height = 0;
    frame_size(&width, &height);
    frame_size_of(derive_timing(misc, sequencer, crtc), text, crtc.regs[crtc::max_scan_line],
                  &new_width, &new_height);
    if (text == text_mode() && new_width == width && new_height == height) {
        return;
    }
    seal();
}

void Adapter::end_frame_here() {
    if (line_capture_ && frame_open_ && !sealed_) {
        before_visible_write();
        seal();
    }
}

void Adapter::seal() {
    // The frame on its way out: the one being displayed, or in the blank
    // after a retrace, the one whose first line comes next.
    const bool in_display =
        now_ps_ - frame_start_ps_ < std::int64_t{display_end_line()} * timing_.line_ps;
    const std::int64_t upcoming =
        in_display ? frame_start_ps_ : frame_start_ps_ + timing_.frame_ps();
    if (captured_frame_ps_ != upcoming || captured_complete_) {
        captured_frame_ps_ = upcoming;
        captured_lines_ = 0;
        captured_complete_ = false;
    }
    scan_captured_lines(timing_.display_lines);
    sealed_ = true;
}

// Scans the captured frame's lines up to `to` with the state now. A frame
// whose shape changes part-way (a mode set, a new display end) starts over
// in the new shape: a frame of one size can't hold lines of another.
void Adapter::scan_captured_lines(int to) {
    int width = 0, height = 0;
    frame_size(&width, &height);
    const bool text = text_mode();
    int from = captured_lines_;
    if (from > 0 &&
        (width != captured_.width || height != captured_.height || text != captured_text_)) {
        from = 0;
    }
    // Scan lines a frame row stands for: graphics rows, or CR09 bit 7's pairs.
    const int per_row =
        text ? ((crtc_.regs[crtc::max_scan_line] & 0x80) ? 2 : 1) : timing_.scan_lines_per_row;
    const auto first_row = [per_row, height](int line) {
        return std::min((line + per_row - 1) / per_row, height);
    };
    const int row_from = first_row(from);
    const int row_to = first_row(to);
    // What the wire carries: the DAC, with colour 0 black while blanked.
    const bool blank = blanked();
    const auto same_as_dac = [this, blank](const std::array<Rgb, 256>& shown) {
        return shown[0] == (blank ? Rgb{} : dac_.colours[0]) &&
               std::equal(shown.begin() + 1, shown.end(), dac_.colours.begin() + 1);
    };
    if (from == 0) {
        start_frame(captured_, width, height);
        captured_.palette_changes.clear();
        if (blank) {
            captured_.dac6[0] = Rgb{};
            captured_.palette[0] = Rgb{};
        }
        captured_text_ = text;
        captured_state_ = first_line_state();
    } else if (row_to > row_from) {
        std::vector<PaletteChange>& changes = captured_.palette_changes;
        const std::array<Rgb, 256>& shown = changes.empty() ? captured_.dac6 : changes.back().dac6;
        if (!same_as_dac(shown)) {
            if (changes.empty() || changes.back().first_row != row_from) {
                changes.emplace_back();
                changes.back().first_row = row_from;
            }
            PaletteChange& c = changes.back();
            c.dac6 = dac_.colours;
            if (blank) {
                c.dac6[0] = Rgb{};
            }
            const std::array<Rgb, 256>& dac = c.dac6;
            for (int i = 0; i < 256; ++i) {
                c.palette[i] =
                    Rgb{widen_6_to_8(dac[i].r), widen_6_to_8(dac[i].g), widen_6_to_8(dac[i].b)};
            }
            // A change back to the palette before it is no change.
            const std::array<Rgb, 256>& before =
                changes.size() > 1 ? changes[changes.size() - 2].dac6 : captured_.dac6;
            if (before == c.dac6) {
                changes.pop_back();
            }
        }
    }
    if (text) {
        scan_text_lines(captured_, captured_state_, from, to);
    } else {
        scan_graphics_lines(captured_, captured_state_, from, to);
    }
    if (blank && row_to > row_from) {
        std::fill(captured_.pixels.begin() + static_cast<std::ptrdiff_t>(row_from) * width,
                  captured_.pixels.begin() + static_cast<std::ptrdiff_t>(row_to) * width,
                  std::uint8_t{0});
    }
    captured_lines_ = to;
}

namespace {

// A DAC change that alters no colour its rows show (a palette loaded into
// entries the picture does not use yet, say) is no change to the picture:
// it is dropped, so such a frame stays a frame of one palette.
void drop_unseen_palette_changes(Frame& frame) {
    std::vector<PaletteChange>& changes = frame.palette_changes;
    std::size_t kept = 0;
    const std::array<Rgb, 256>* shown = &frame.palette;
    for (std::size_t k = 0; k < changes.size(); ++k) {
        const int first = changes[k].first_row;
        const int end = k + 1 < changes.size() ? changes[k + 1].first_row : frame.height;
        std::array<bool, 256> used{};
        const std::uint8_t* p = frame.pixels.data() + static_cast<std::size_t>(first) * frame.width;
        const std::uint8_t* p_end =
            frame.pixels.data() + static_cast<std::size_t>(end) * frame.width;
        for (; p < p_end; ++p) {
            used[*p] = true;
        }
        bool seen = false;
        for (int i = 0; i < 256 && !seen; ++i) {
            seen = used[i] && changes[k].palette[i] != (*shown)[i];
        }
        if (seen) {
            if (kept != k) {
                changes[kept] = changes[k];
            }
            shown = &changes[kept].palette;
            ++kept;
        }
    }
    changes.resize(kept);
}

}  // namespace

void Adapter::take_frame(Frame& frame) {
    if (sealed_) {
        std::swap(frame, captured_);
        apply_blanking(frame);
        drop_unseen_palette_changes(frame);
        sealed_ = false;
    } else if (line_capture_ && captured_frame_ps_ == frame_start_ps_ && !captured_complete_ &&
               captured_lines_ > 0) {
        scan_captured_lines(timing_.display_lines);
        std::swap(frame, captured_);
        apply_blanking(frame);
        drop_unseen_palette_changes(frame);
    } else {
        scan_out(frame);
    }
    captured_frame_ps_ = frame_start_ps_;
    captured_complete_ = true;
    schedule_catch_up();
    frame.time_ps = last_retrace_ps_;
}

void Adapter::advance_through_events(std::int64_t t_ps) {
    if (t_ps <= now_ps_) {
        return;
    }
    for (;;) {
        // The display end before a retrace at the same moment: the frame
        // is complete before the next start address is latched.
        if (next_display_end_ps_ <= t_ps && next_display_end_ps_ <= next_retrace_ps_) {
            now_ps_ = next_display_end_ps_;
            display_ended();
            continue;
        }
        if (next_retrace_ps_ > t_ps) {
            break;
        }
        now_ps_ = next_retrace_ps_;
        last_retrace_ps_ = now_ps_;
        frame_open_ = true;
        frame_start_ps_ = now_ps_ - std::int64_t{timing_.retrace_start_line} * timing_.line_ps;
        ++retrace_count_;
        // The CRTC copies the start address registers into its counter here:
        // a write before this moment shows in the coming frame, one after
        // it waits for the next.
        latched_start_ = crtc_.start_address();
        // The retrace interrupt: enabled by CR11 bit 5 clear, not held clear
        // by CR11 bit 4.
        if ((crtc_.regs[crtc::vertical_retrace_end] & 0x30) == 0x10) {
            retrace_interrupt_pending_ = true;
        }
        schedule_next_retrace();
        if (on_retrace_) {
            on_retrace_(*this);
        }
    }
    now_ps_ = t_ps;
    const std::int64_t frame = timing_.frame_ps();
    if (now_ps_ - frame_start_ps_ >= frame) {
        frame_start_ps_ += (now_ps_ - frame_start_ps_) / frame * frame;
    }
    next_event_ps_ = std::min({next_retrace_ps_, next_display_end_ps_, frame_start_ps_ + frame});
    if (line_capture_ && captured_frame_ps_ != frame_start_ps_) {
        schedule_catch_up();  // a new frame: its first line is the next to catch
    }
}

void Adapter::timing_may_have_changed() {
    const Timing next = derive_timing(misc_output_, sequencer_, crtc_);
    if (next == timing_) {
        return;
    }
    // Keep the beam where it is (line and place in the line) and carry on
    // with the new timing; a line past the new total wraps to line 0 at once.
    const std::int64_t since = now_ps_ - frame_start_ps_;
    int line = static_cast<int>(since / timing_.line_ps);
    std::int64_t into_line = since % timing_.line_ps;
    timing_ = next;
    build_status_edges();
    if (line >= timing_.total_lines) {
        line = 0;
        into_line = 0;
    }
    if (into_line >= timing_.line_ps) {
        into_line = timing_.line_ps - 1;
    }
    frame_start_ps_ = now_ps_ - line * timing_.line_ps - into_line;
    schedule_next_retrace();
    schedule_display_end();
    schedule_catch_up();
}

bool Adapter::in_vertical_retrace() const {
    const int line = line_at(now_ps_);
    return line >= timing_.retrace_start_line && line < timing_.retrace_end_line &&
           line < timing_.total_lines;
}

std::optional<std::int64_t> Adapter::next_retrace_edge_ps() const {
    // No retrace start inside the frame: bit 3 stays clear. A retrace from
    // line 0 that ends past the last line: bit 3 stays set, as the next
    // frame's line 0 starts it again at the moment this one ends.
    if (!timing_.has_retrace() ||
        (timing_.retrace_start_line == 0 && timing_.retrace_end_line >= timing_.total_lines)) {
        return std::nullopt;
    }
    if (in_vertical_retrace()) {
        const int end = std::min(timing_.retrace_end_line, timing_.total_lines);
        return frame_start_ps_ + end * timing_.line_ps;
    }
    return next_retrace_ps_;
}

// The first moment of a line at which its character c < display_chars (CR01
// + 1) is no longer being shown.
std::int64_t Adapter::display_end_in_line_ps() const {
    const std::int64_t product = std::int64_t{timing_.display_chars} * timing_.line_ps;
    return (product + timing_.chars_per_line - 1) / timing_.chars_per_line;
}

// The status edges of one frame. Display enable goes inactive at the display
// end of each line (CR01) and from the vertical display end (CR12) to the
// frame's end: input status 1 bit 0 is its inverse. Bit 3 is set from the
// retrace start line to its end line. In a line, character c is shown while
// c < display_chars; display_end_in_line_ps() is the first moment of the
// line at which that is no longer so.
void Adapter::build_status_edges() {
    status_edges_.clear();
    const std::int64_t h_end = display_end_in_line_ps();
    const auto bits_of = [this](int line, bool past_display_end) {
        std::uint8_t v = 0;
        if (line >= timing_.display_lines || past_display_end) {
            v |= status_display_inactive;
        }
        if (line >= timing_.retrace_start_line && line < timing_.retrace_end_line) {
            v |= status_vertical_retrace;
        }
        return v;
    };
    const auto add = [this](std::int64_t at_ps, std::uint8_t bits) {
        if (status_edges_.empty() || status_edges_.back().bits != bits) {
            status_edges_.push_back(StatusEdge{at_ps, bits});
        }
    };
    for (int line = 0; line < timing_.total_lines; ++line) {
        const std::int64_t start = std::int64_t{line} * timing_.line_ps;
        add(start, bits_of(line, false));
        if (h_end < timing_.line_ps) {
            add(start + h_end, bits_of(line, true));
        }
    }
    status_edges_.push_back(StatusEdge{timing_.frame_ps(), status_edges_.front().bits});
    status_until_ps_ = std::numeric_limits<std::int64_t>::min();  // place the cursor anew
}

void Adapter::move_status_cursor() const {
    constexpr std::int64_t unplaced = std::numeric_limits<std::int64_t>::min();
    const std::int64_t frame = timing_.frame_ps();
    const std::size_t last = status_edges_.size() - 1;  // the frame's end
    // The usual case: the beam has just reached the next edge, or a few
    // edges on (a status read after some other accesses).
    if (status_until_ps_ != unplaced) {
        for (int steps = 0; steps < 4 && now_ps_ >= status_until_ps_; ++steps) {
            if (++status_index_ == last) {
                status_index_ = 0;
                status_frame_ps_ += frame;
            }
            status_until_ps_ = status_frame_ps_ + status_edges_[status_index_ + 1].at_ps;
        }
        if (now_ps_ < status_until_ps_) {
            return;
        }
    }
    // Anywhere else: the frame the beam is in (frame_start_ps_ moves on at
    // each display end, so it may be a frame or more behind), then the span.
    std::int64_t frame_start = frame_start_ps_;
    if (now_ps_ > frame_start) {
        frame_start += (now_ps_ - frame_start) / frame * frame;
    }
    const std::int64_t since = now_ps_ - frame_start;
    const auto after = std::upper_bound(
        status_edges_.begin(), status_edges_.begin() + static_cast<std::ptrdiff_t>(last), since,
        [](std::int64_t t, const StatusEdge& e) { return t < e.at_ps; });
    status_index_ = static_cast<std::size_t>(after - status_edges_.begin()) - 1;
    status_frame_ps_ = frame_start;
    status_until_ps_ = frame_start + status_edges_[status_index_ + 1].at_ps;
}

// The first edge after now that changes one of `bits`: along the table, a
// frame round at most; the retrace bit alone from the retrace lines.
std::optional<std::int64_t> Adapter::next_status_edge_after_ps(std::uint8_t bits) const {
    if ((bits & status_display_inactive) == 0) {
        return (bits & status_vertical_retrace) ? next_retrace_edge_ps() : std::nullopt;
    }
    const std::uint8_t now_bits = input_status_1_bits();
    const std::size_t last = status_edges_.size() - 1;
    std::size_t i = status_index_;
    std::int64_t frame_start = status_frame_ps_;
    for (std::size_t steps = 0; steps <= last; ++steps) {
        if (++i == last) {
            i = 0;
            frame_start += timing_.frame_ps();
        }
        if ((status_edges_[i].bits ^ now_bits) & bits) {
            return frame_start + status_edges_[i].at_ps;
        }
    }
    return std::nullopt;  // neither bit ever changes
}

// Input status 0: bit 7 the retrace interrupt; bits 4-6 read 1, the value an
// IBM VGA gives in every BIOS mode (70h, with a colour monitor attached and
// no feature connector).
std::uint8_t Adapter::input_status_0() const {
    std::uint8_t v = status0_switch_sense | status0_feature_inputs;
    if (retrace_interrupt_pending_) {
        v |= status0_retrace_interrupt;
    }
    return v;
}

}  // namespace vga
