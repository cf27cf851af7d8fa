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
    timing_ = derive_timing(misc_output_, sequencer_, crtc_);
    frame_start_ps_ = 0;
    schedule_next_retrace();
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
            v = input_status_1();
            break;
        default:
            break;
    }
    if (trace_) {
        trace_->push_back(IoEvent{p, v, false});
    }
    return v;
}

void Adapter::out8(std::uint16_t p, std::uint8_t v) {
    if (trace_) {
        trace_->push_back(IoEvent{p, v, true});
    }
    switch (p) {
        case port::attribute_index_data:
            attribute_.write(v);
            break;
        case port::misc_output_write:
            misc_output_ = v;
            timing_may_have_changed();
            break;
        case port::sequencer_index:
            sequencer_.index = v;
            break;
        case port::sequencer_data:
            sequencer_.write_data(v);
            if (sequencer_.index == seq::clocking_mode) {
                timing_may_have_changed();
            }
            break;
        case port::dac_pel_mask:
            dac_.pel_mask = v;
            break;
        case port::dac_read_index:
            dac_.set_read_index(v);
            break;
        case port::dac_write_index:
            dac_.set_write_index(v);
            break;
        case port::dac_data:
            dac_.write_data(v);
            break;
        case port::graphics_index:
            graphics_.index = v;
            break;
        case port::graphics_data:
            graphics_.write_data(v);
            break;
        case port::crtc_index:
            crtc_.index = v;
            break;
        case port::crtc_data:
            crtc_.write_data(v);
            if (crtc_.index == crtc::vertical_retrace_end && (v & 0x10) == 0) {
                // CR11 bit 4 clear clears the retrace interrupt and holds it clear.
                retrace_interrupt_pending_ = false;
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
    const std::uint64_t end = std::uint64_t{offset} + count;
    const std::uint32_t inside =
        end > aperture_bytes ? (offset >= aperture_bytes ? 0 : aperture_bytes - offset) : count;
    if (graphics_.plain_store) {
        const std::uint8_t mask = sequencer_.map_mask();
        const Routing routing = sequencer_.routing();
        for (std::uint32_t i = 0; i < inside; ++i) {
            planes_.cpu_write(offset + i, value, mask, routing);
        }
    } else {
        for (std::uint32_t i = 0; i < inside; ++i) {
            store_through_logic(offset + i, value);
        }
    }
    planes_.count_dropped(count - inside);
}

void Adapter::cpu_copy(std::uint32_t offset, const std::uint8_t* source, std::uint32_t count) {
    if (!graphics_.plain_store) {
        for (std::uint32_t i = 0; i < count; ++i) {
            store_through_logic(offset + i, source[i]);  // drops past the window
        }
        return;
    }
    const std::uint8_t mask = sequencer_.map_mask();
    const Routing routing = sequencer_.routing();
    for (std::uint32_t i = 0; i < count; ++i) {
        planes_.cpu_write(offset + i, source[i], mask, routing);  // drops past the window
    }
}

// The latches hold what the last read loaded; every write mode but the plain
// store combines the CPU byte with them (write mode 1 stores them as they
// are), and the map mask picks which of the planes the routing opens take
// the result.
void Adapter::store_through_logic(std::uint32_t offset, std::uint8_t value) {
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

void Adapter::schedule_next_retrace() {
    const std::int64_t frame_end = frame_start_ps_ + timing_.frame_ps();
    if (!timing_.has_retrace()) {
        next_retrace_ps_ = never;
        next_event_ps_ = frame_end;
        return;
    }
    std::int64_t r = frame_start_ps_ + timing_.retrace_start_line * timing_.line_ps;
    while (r <= now_ps_) {
        r += timing_.frame_ps();
    }
    next_retrace_ps_ = r;
    next_event_ps_ = std::min(r, frame_end);
}

void Adapter::advance_through_events(std::int64_t t_ps) {
    if (t_ps <= now_ps_) {
        return;
    }
    while (next_retrace_ps_ <= t_ps) {
        now_ps_ = next_retrace_ps_;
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
    next_event_ps_ = std::min(next_retrace_ps_, frame_start_ps_ + frame);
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
    if (line >= timing_.total_lines) {
        line = 0;
        into_line = 0;
    }
    if (into_line >= timing_.line_ps) {
        into_line = timing_.line_ps - 1;
    }
    frame_start_ps_ = now_ps_ - line * timing_.line_ps - into_line;
    schedule_next_retrace();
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

// Display enable goes inactive at the display end of each line (CR01) and
// from the vertical display end (CR12) to the frame's end: input status 1 bit
// 0 is its inverse. In a line, character c is shown while c < display_chars;
// this is the first moment of the line at which that is no longer so.
std::int64_t Adapter::display_end_in_line_ps() const {
    const std::int64_t product = std::int64_t{timing_.display_chars} * timing_.line_ps;
    return (product + timing_.chars_per_line - 1) / timing_.chars_per_line;
}

std::optional<std::int64_t> Adapter::next_display_enable_edge_ps() const {
    const std::int64_t since = now_ps_ - frame_start_ps_;
    const int line = static_cast<int>(since / timing_.line_ps);
    const std::int64_t line_start = frame_start_ps_ + line * timing_.line_ps;
    const std::int64_t into = since % timing_.line_ps;
    const std::int64_t h_end = display_end_in_line_ps();
    const bool h_blank = timing_.display_chars < timing_.chars_per_line;
    const bool v_blank = timing_.display_lines < timing_.total_lines;
    if (line >= timing_.display_lines) {
        return frame_start_ps_ + timing_.frame_ps();  // line 0 starts displayed
    }
    if (into < h_end) {
        if (h_blank) {
            return line_start + h_end;
        }
        if (v_blank) {
            return frame_start_ps_ + std::int64_t{timing_.display_lines} * timing_.line_ps;
        }
        return std::nullopt;  // displayed all the time
    }
    // Past the display end: the next line (or the next frame's line 0)
    // starts displayed, unless this was the last displayed line, when the
    // bit stays set through the vertical blank.
    if (line + 1 < timing_.display_lines || !v_blank) {
        return line_start + timing_.line_ps;
    }
    return frame_start_ps_ + timing_.frame_ps();
}

std::optional<std::int64_t> Adapter::next_status_edge_ps(std::uint8_t bits) const {
    const std::optional<std::int64_t> retrace =
        (bits & status_vertical_retrace) ? next_retrace_edge_ps() : std::nullopt;
    const std::optional<std::int64_t> display =
        (bits & status_display_inactive) ? next_display_enable_edge_ps() : std::nullopt;
    if (retrace && display) {
        return std::min(*retrace, *display);
    }
    return retrace ? retrace : display;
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

std::uint8_t Adapter::input_status_1() {
    attribute_.flip_flop_data = false;  // reading 3DAh resets the attribute flip-flop
    return input_status_1_bits();
}

std::uint8_t Adapter::input_status_1_bits() const {
    const std::int64_t since = now_ps_ - frame_start_ps_;
    const int line = static_cast<int>(since / timing_.line_ps);
    std::uint8_t v = 0;
    if (line >= timing_.display_lines || since % timing_.line_ps >= display_end_in_line_ps()) {
        v |= status_display_inactive;
    }
    if (in_vertical_retrace()) {
        v |= status_vertical_retrace;
    }
    return v;
}

}  // namespace vga
