// The adapter's registers apart from its planes, for an inspector's look-back.
#include "vga/adapter.hpp"

namespace vga {

Adapter::Registers Adapter::registers() const {
    // The values fill Registers by position, so their order must match its field order;
    // misc_output_ and feature_control_, or now_ps_ and frame_start_ps_, share a type and would
    // swap without a compile error.
    return {sequencer_,      crtc_,          dac_,          misc_output_, feature_control_,
            graphics_,       latches_,       attribute_,    timing_,      now_ps_,
            frame_start_ps_, retrace_count_, latched_start_};
}

// Plane memory is untouched here: the caller puts it back separately through planes_to_restore().
void Adapter::restore_registers(const Registers& r) {
    sequencer_ = r.sequencer;
    crtc_ = r.crtc;
    dac_ = r.dac;
    misc_output_ = r.misc_output;
    feature_control_ = r.feature_control;
    graphics_ = r.graphics;
    latches_ = r.latches;
    attribute_ = r.attribute;
    // The saved timing is copied as it was, not derived again from the CRTC registers.
    timing_ = r.timing;
    now_ps_ = r.now_ps;
    frame_start_ps_ = r.frame_start_ps;
    retrace_count_ = r.retrace_count;
    latched_start_ = r.latched_start;
}

}  // namespace vga
