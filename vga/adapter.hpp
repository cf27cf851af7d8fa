// The adapter: registers, video memory, the beam and scan-out, behind ports
// and the CPU window. It has no clock of its own: whoever owns it moves time
// forward with advance_to(), and at every vertical retrace start the start
// address is latched and the retrace handler runs. At every vertical display
// end the frame handler runs: the frame displayed since line 0 is complete.
//
// With line capture on, the picture is scanned out line by line, as the
// beam passes: before a write that can change what a line shows (the DAC,
// the PEL mask, the CRTC, the attribute controller, the sequencer's clocking,
// the graphics controller's mode, a store to video memory) every line whose
// display has ended is scanned out with the state as it was, then the write
// takes effect. A write that comes while no line has been passed since the
// last one costs one comparison.
//
// An adapter is a value: a copy holds every register, the planes and the
// beam, and assigning a saved copy back is a reset to that moment (the trace
// sink and the retrace handler are copied with it).
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <limits>
#include <optional>
#include <vector>

#include "vga/attribute_controller.hpp"
#include "vga/blanking.hpp"
#include "vga/crtc.hpp"
#include "vga/dac.hpp"
#include "vga/frame.hpp"
#include "vga/graphics_controller.hpp"
#include "vga/planes.hpp"
#include "vga/registers.hpp"
#include "vga/sequencer.hpp"
#include "vga/timing.hpp"

namespace vga {

struct IoEvent {
    std::uint16_t port = 0;
    std::uint8_t value = 0;
    bool write = false;
    bool operator==(const IoEvent&) const = default;
};

class Adapter {
public:
    using RetraceHandler = std::function<void(Adapter&)>;
    using FrameHandler = std::function<void(Adapter&)>;

    // Powers on with mode 13h's registers (the 400-line timing every
    // standard mode shares, so the beam runs) and an empty memory.
    Adapter();

    // What the video BIOS does for mode 13h: the standard register table and
    // default palette written through the ports, video memory cleared.
    void set_mode_13h();
    // What the video BIOS does for mode 03h: the register table and the
    // 64-colour palette through the ports, the 8x16 font and its 9x16
    // alternates into plane 2, and the text screen cleared to blanks in
    // light grey on black.
    void set_mode_03h();

    // Port access. A 16-bit out is the two byte outs, low byte first.
    std::uint8_t in8(std::uint16_t port);
    // The map mask, written before nearly every Mode X store, and the
    // sequencer's index before it are taken here; every other write goes
    // through the whole dispatch.
    void out8(std::uint16_t port, std::uint8_t value) {
        if (trace_ == nullptr) [[likely]] {
            if (port == port::sequencer_data && sequencer_.index == seq::map_mask) [[likely]] {
                // It only decides where stores go: the mask they use is made here.
                sequencer_.regs[seq::map_mask] = value;
                store_mask_ = sequencer_.map_mask();
                store_plane_ = routing_ == Routing::planar ? one_plane_of(store_mask_) : -1;
                return;
            }
            if (port == port::sequencer_index) {
                sequencer_.index = value;
                return;
            }
        }
        dispatch_out8(port, value);
    }
    void out16(std::uint16_t port, std::uint16_t value) {
        out8(port, static_cast<std::uint8_t>(value));
        out8(static_cast<std::uint16_t>(port + 1), static_cast<std::uint8_t>(value >> 8));
    }

    // The CPU window at A0000h. Offsets of 64 KiB and up are dropped. A
    // store goes through the graphics controller's write logic (write mode,
    // rotate, set/reset, logical function, bit mask, latches) and then the
    // sequencer's routing and map mask; the plain store, decided when GR00,
    // GR01, GR03, GR05 or GR08 is written, skips the logic. Always inlined:
    // a store is the hot path of every drawing program, and a call around
    // these few tests costs as much as they do.
    [[gnu::always_inline]] void cpu_write(std::uint32_t offset, std::uint8_t value) {
        if (now_ps_ >= next_catch_up_ps_) [[unlikely]] {
            before_store(offset);
        }
        if (graphics_.plain_store) [[likely]] {
            if (store_plane_ >= 0 && offset < aperture_bytes) [[likely]] {
                planes_.store_one(static_cast<unsigned>(store_plane_), offset, value);
            } else {
                planes_.cpu_write(offset, value, store_mask_, routing_);
            }
        } else {
            store_through_logic(offset, value);
        }
    }
    void cpu_fill(std::uint32_t offset, std::uint8_t value, std::uint32_t count);
    void cpu_copy(std::uint32_t offset, const std::uint8_t* source, std::uint32_t count);
    // A CPU read loads the four latches from the planes at the offset the
    // routing gives, and answers by the read mode: the byte of the plane GR04
    // selects (chain-4: offset & 3; odd/even reads: GR04 bit 1 and offset
    // bit 0), or in read mode 1 the colour compare of the latches. Past the
    // window it answers FFh and the latches keep what they held.
    std::uint8_t cpu_read(std::uint32_t offset);
    // The four latches, plane p's in bits 8p..8p+7.
    PlaneBytes latches() const { return latches_; }
    // Stores the CPU made outside the window (below it, or through a handle
    // that reaches no memory): counted like those past its end.
    void drop_stores(std::uint32_t count) { planes_.count_dropped(count); }
    // The CPU at a physical address. The adapter answers where GR06 bits
    // 2-3 map its memory (A0000h 128 KiB or 64 KiB, B0000h or B8000h 32 KiB)
    // and ignores the rest, as a bus does: not counted as dropped.
    void bus_write(std::uint32_t address, std::uint8_t value);
    std::uint8_t bus_read(std::uint32_t address);

    // Time. advance_to never goes backwards; it runs the retrace handler once
    // for every retrace start it passes, with now_ps() at that retrace.
    std::int64_t now_ps() const { return now_ps_; }
    void advance_to(std::int64_t t_ps) {
        // Between a frame's start and its next event (retrace start or frame
        // end) moving time is all there is to do: every access of the bus
        // comes here, and the path laid out straight through is a tenth of
        // a put_pixel's time.
        if (t_ps < next_event_ps_) [[likely]] {
            if (t_ps > now_ps_) {
                now_ps_ = t_ps;
            }
            return;
        }
        advance_through_events(t_ps);
    }
    std::int64_t next_retrace_start_ps() const { return next_retrace_ps_; }
    // The next time after now at which input status 1 bit 3 changes, if ever.
    std::optional<std::int64_t> next_retrace_edge_ps() const;
    // The next time after now at which input status 1 bit 0 (display
    // inactive) or bit 3 (vertical retrace) changes, if ever: where a loop
    // that reads 3DAh until either bit differs would see the change. `bits`
    // narrows it to the edges of those bits.
    std::optional<std::int64_t> next_status_edge_ps(
        std::uint8_t bits = status_display_inactive | status_vertical_retrace) const {
        // A spin on both bits (nearly every stop) waits for the very next
        // edge of the table.
        if (bits == (status_display_inactive | status_vertical_retrace)) [[likely]] {
            if (const std::int64_t edge = next_status_change_ps(); edge >= 0) {
                return edge;
            }
        }
        return next_status_edge_after_ps(bits);
    }
    // Bits 0 and 3 of input status 1 now, without the read's side effect
    // (it resets the attribute controller's flip-flop). Read from the status
    // cursor: between two edges it is one comparison.
    std::uint8_t input_status_1_bits() const {
        if (now_ps_ >= status_until_ps_) [[unlikely]] {
            move_status_cursor();
        }
        return status_edges_[status_index_].bits;
    }
    // The very next edge of input status 1, when one of bits 0 and 3
    // changes there (-1 where the next entry of the table changes neither,
    // as where neither ever changes): what a spin on 3DAh waits for.
    std::int64_t next_status_change_ps() const {
        const std::uint8_t bits = input_status_1_bits();
        return status_edges_[status_index_ + 1].bits != bits ? status_until_ps_ : -1;
    }
    // After the beam reached that edge: the cursor one step on, without a
    // search (unless an event at the edge changed the timing meanwhile).
    void status_edge_reached(std::int64_t edge_ps) {
        if (status_until_ps_ == edge_ps && now_ps_ >= edge_ps) [[likely]] {
            std::size_t i = status_index_ + 1;
            if (i == status_edges_.size() - 1) {
                i = 0;
                status_frame_ps_ += timing_.frame_ps();
            }
            status_index_ = i;
            status_until_ps_ = status_frame_ps_ + status_edges_[i + 1].at_ps;
        }
    }
    // A read of 3DAh in virtual time at `t_ps` (the beam's time after the
    // read's bus time) that repeats `last_bits`: the spin. When neither that
    // time nor the next edge brings an event (retrace start, display end,
    // frame end) and the cursor needs no search, the beam moves to t_ps, or
    // on to the next edge where the bits would read as last time; t_ps is
    // set to where it went and the read's value returned. Otherwise -1 and
    // nothing has moved: the caller takes the general path.
    int spin_read_input_status_1(std::int64_t& t_ps, std::uint8_t last_bits) {
        const std::int64_t t = t_ps > now_ps_ ? t_ps : now_ps_;
        if (t >= next_event_ps_ || t >= status_until_ps_) [[unlikely]] {
            return -1;
        }
        std::uint8_t bits = status_edges_[status_index_].bits;
        if (bits == last_bits) {
            const std::size_t i = status_index_ + 1;
            const std::int64_t edge = status_until_ps_;
            if (status_edges_[i].bits == bits || edge >= next_event_ps_ ||
                i + 1 == status_edges_.size()) [[unlikely]] {
                return -1;
            }
            status_index_ = i;
            status_until_ps_ = status_frame_ps_ + status_edges_[i + 1].at_ps;
            bits = status_edges_[i].bits;
            now_ps_ = edge;
            t_ps = edge;
        } else {
            now_ps_ = t;
        }
        attribute_.flip_flop_data = false;  // reading 3DAh resets the attribute flip-flop
        if (trace_) [[unlikely]] {
            trace_->push_back(IoEvent{port::input_status_1, bits, false});
        }
        return bits;
    }
    // The read of 3DAh: the bits, and the attribute flip-flop reset to
    // "index". The same as in8(0x3DA) without the port dispatch.
    std::uint8_t read_input_status_1() {
        attribute_.flip_flop_data = false;
        const std::uint8_t v = input_status_1_bits();
        if (trace_) [[unlikely]] {
            trace_->push_back(IoEvent{port::input_status_1, v, false});
        }
        return v;
    }
    // Whether the vertical retrace interrupt is pending (input status 0 bit 7).
    bool retrace_interrupt_pending() const { return retrace_interrupt_pending_; }
    bool in_vertical_retrace() const;
    const Timing& timing() const { return timing_; }
    std::uint64_t retrace_count() const { return retrace_count_; }
    // The beam time of the last vertical retrace start (0 before the first).
    std::int64_t last_retrace_ps() const { return last_retrace_ps_; }
    // The scan line the beam is on now (0 at the top of the frame) and when
    // that frame's line 0 began.
    int beam_line() const;
    std::int64_t beam_frame_start_ps() const;
    void set_retrace_handler(RetraceHandler handler) { on_retrace_ = std::move(handler); }
    // Runs at every vertical display end (the start of line CR12 + 1, or the
    // frame's end when the display runs past the vertical total): the frame
    // shown since line 0 is complete and take_frame() gives it.
    void set_frame_handler(FrameHandler handler) { on_frame_ = std::move(handler); }
    // Line by line scan-out on or off. Off, nothing is scanned until
    // take_frame() or scan_out() asks, and then the whole frame at once.
    void set_line_capture(bool on);
    bool line_capture() const { return line_capture_; }
    // The frame of the display now ending (or, between a display end and the
    // next frame's first line, the one just ended): the lines scanned out as
    // the beam passed them, the rest from the state now. Without line
    // capture, or with no line scanned yet, the whole frame is scanned from
    // the state now, as scan_out() does. `time_ps` is that of the retrace
    // whose latched start address it shows.
    void take_frame(Frame& frame);
    // The frame on its way out is finished now from the state as it is, and
    // goes out at the display end whatever comes before it: for a mode set,
    // which a monitor meets by losing sync.
    void end_frame_here();
    // Every displayed line the beam has passed is scanned out (line capture
    // on); call before a write that changes what a line shows. Cheap when no
    // line has been passed since the last call.
    void before_visible_write() {
        if (now_ps_ >= next_catch_up_ps_) [[unlikely]] {
            catch_up();
        }
    }

    // The start address the CRTC latched at the last retrace start: what the
    // frame now on screen was scanned from.
    std::uint32_t latched_start() const { return latched_start_; }
    // Build the picture from the latched start, CR13, the addressing mode,
    // the display end and scan doubling: 256-colour dots when GR06 bit 0
    // says graphics, else characters through the font and the attribute
    // controller. Reads only plane memory, wrapping every address at 64 KiB.
    void scan_out(Frame& frame) const;
    bool text_mode() const { return !graphics_.graphics_mode(); }

    // Register and memory views, for hosts, tests and tools.
    const Sequencer& sequencer() const { return sequencer_; }
    const Crtc& crtc() const { return crtc_; }
    const Dac& dac() const { return dac_; }
    const Planes& planes() const { return planes_; }
    std::uint8_t misc_output() const { return misc_output_; }
    const GraphicsController& graphics_controller() const { return graphics_; }
    // Graphics controller register GRnn (bits 0-3 of i select; GR09-0F read FFh).
    std::uint8_t graphics_register(int i) const { return graphics_.reg(i); }
    std::uint8_t attribute(int i) const { return attribute_.regs[i & 0x1F]; }
    const AttributeController& attribute_controller() const { return attribute_; }

    // Every port access in order, when a sink is given (nullptr: off).
    void set_trace(std::vector<IoEvent>* sink) { trace_ = sink; }

    // An inspector's look-back keeps each frame's adapter as its registers
    // and its planes apart, so that frames which left most of memory alone
    // share it (adapter_history.cpp). A copy of the adapter takes both back,
    // and then reads as the adapter did at that moment; the machine's own
    // adapter is never restored, a program sees nothing of it.
    struct Registers {
        Sequencer sequencer;
        Crtc crtc;
        Dac dac;
        std::uint8_t misc_output = 0;
        std::uint8_t feature_control = 0;
        GraphicsController graphics;
        PlaneBytes latches = 0;
        AttributeController attribute;
        Timing timing;
        std::int64_t now_ps = 0;
        std::int64_t frame_start_ps = 0;
        std::uint64_t retrace_count = 0;
        std::uint32_t latched_start = 0;
    };
    Registers registers() const;
    void restore_registers(const Registers& r);
    Planes& planes_to_restore() { return planes_; }

private:
    void program_registers(std::uint8_t misc, const std::array<std::uint8_t, seq::count>& seq,
                           const std::array<std::uint8_t, crtc::count>& crtc,
                           const std::array<std::uint8_t, gr::count>& graphics,
                           const std::array<std::uint8_t, attr::count>& attribute);
    void load_font();
    std::optional<std::uint32_t> window_offset(std::uint32_t address) const;
    // Out of line, so the plain store stays small enough to inline wherever
    // the CPU's stores arrive.
    [[gnu::noinline]] void store_through_logic(std::uint32_t offset, std::uint8_t value);
    void dispatch_out8(std::uint16_t port, std::uint8_t value);
    // The map mask and the routing as stores use them, made when the
    // sequencer is written.
    void sequencer_written() {
        store_mask_ = sequencer_.map_mask();
        routing_ = sequencer_.routing();
        store_plane_ = routing_ == Routing::planar ? one_plane_of(store_mask_) : -1;
    }
    // The plane a map mask of one bit opens (a Mode X pixel's), else -1.
    static int one_plane_of(std::uint8_t mask) {
        return mask != 0 && (mask & (mask - 1)) == 0 ? __builtin_ctz(mask) : -1;
    }
    // Where the CRTC is in a frame, scan line by scan line.
    struct LineState {
        std::uint32_t row_address = 0;
        int row_scan = 0;
        bool second_of_pair = false;
        bool panning_reset = false;  // a split with AR10 bit 5 has passed
    };
    LineState first_line_state() const;
    bool blanked() const;
    void apply_blanking(Frame& frame) const;
    void start_frame(Frame& frame, int width, int height) const;
    void frame_size(int* width, int* height) const;
    static void frame_size_of(const Timing& timing, bool text, std::uint8_t max_scan_line,
                              int* width, int* height);
    void seal();
    void seal_if_reshaped(std::uint8_t misc, const Sequencer& sequencer, const Crtc& crtc,
                          bool text);
    void scan_out_graphics(Frame& frame) const;
    void scan_out_text(Frame& frame) const;
    void scan_graphics_lines(Frame& frame, LineState& state, int from, int to) const;
    void scan_text_lines(Frame& frame, LineState& state, int from, int to) const;
    [[gnu::noinline]] void catch_up();
    [[gnu::noinline]] void before_store(std::uint32_t offset);
    bool store_may_show(std::uint32_t offset) const;
    void scan_captured_lines(int to);
    int lines_passed() const;
    int display_end_line() const;
    void schedule_catch_up();
    void schedule_display_end();
    void display_ended();
    void advance_through_events(std::int64_t t_ps);
    std::uint8_t input_status_0() const;
    std::optional<std::int64_t> next_status_edge_after_ps(std::uint8_t bits) const;
    void build_status_edges();
    void move_status_cursor() const;
    std::int64_t display_end_in_line_ps() const;
    void timing_may_have_changed();
    void schedule_next_retrace();
    int line_at(std::int64_t t_ps) const;

    Planes planes_;
    Sequencer sequencer_;
    std::uint8_t store_mask_ = 0;        // SR02 bits 0-3
    Routing routing_ = Routing::planar;  // from SR04
    int store_plane_ = -1;               // planar with one plane in the mask: that plane
    Crtc crtc_;
    Dac dac_;
    std::uint8_t misc_output_ = 0;
    std::uint8_t feature_control_ = 0;
    GraphicsController graphics_;
    PlaneBytes latches_ = 0;
    AttributeController attribute_;

    Timing timing_;
    std::int64_t now_ps_ = 0;
    std::int64_t frame_start_ps_ = 0;  // when line 0 of the current frame began
    std::int64_t next_retrace_ps_ = 0;
    std::int64_t next_display_end_ps_ = 0;
    std::int64_t next_event_ps_ =
        0;  // the soonest of the retrace, the display end, the frame's end
    std::int64_t last_retrace_ps_ = 0;
    std::uint64_t retrace_count_ = 0;
    std::uint32_t latched_start_ = 0;
    bool retrace_interrupt_pending_ = false;
    RetraceHandler on_retrace_;
    FrameHandler on_frame_;

    // The frame being scanned out line by line: captured_lines_ scan lines
    // of the frame whose line 0 began at captured_frame_ps_ are in it.
    bool line_capture_ = false;
    std::int64_t next_catch_up_ps_ = std::numeric_limits<std::int64_t>::max();
    Frame captured_;
    bool captured_text_ = false;
    LineState captured_state_;
    int captured_lines_ = 0;
    std::int64_t captured_frame_ps_ = -1;
    bool captured_complete_ = false;
    // From a retrace to the display end after it the frame of that retrace is
    // on its way out; a write that reshapes the picture seals it as it is.
    bool frame_open_ = false;
    bool sealed_ = false;
    std::vector<IoEvent>* trace_ = nullptr;
    // Where the blanking periods fall in the displayed area: made again
    // after a write to a register that moves them.
    mutable Blanking blanking_;
    mutable bool blanking_stale_ = true;

    // Input status 1 as state moved by the beam, the way a VGA's own
    // counters hold it: the edges of bits 0 and 3 in one frame, from its
    // line 0, each with the bits from then on (the last entry is the frame's
    // end, with line 0's bits), rebuilt only when the timing changes; and a
    // cursor on the span the beam is in. A read between two edges is one
    // comparison; a spin to the next edge is a step of the cursor. The
    // cursor is a cache of what the beam's time gives, so const reads move it.
    struct StatusEdge {
        std::int64_t at_ps;  // from the frame's line 0
        std::uint8_t bits;
    };
    std::vector<StatusEdge> status_edges_;
    mutable std::size_t status_index_ = 0;
    mutable std::int64_t status_frame_ps_ = 0;  // line 0 of the frame the cursor is in
    // The end of the span the cursor is on (the time never goes back, so
    // its start need not be kept).
    mutable std::int64_t status_until_ps_ = std::numeric_limits<std::int64_t>::min();
};

}  // namespace vga
