// The inspector's shared drawing pieces.
#include "host/inspector/inspector_draw.hpp"

#include <cstdio>

namespace host {

// DAC components have 6 bits, so each is widened to 8 before packing. The array index is the
// colour number, ready for pictures made of colour indexes.
std::array<std::uint32_t, 256> colours_of(const vga::Dac& dac) {
    std::array<std::uint32_t, 256> out{};
    for (int i = 0; i < 256; ++i) {
        const vga::Rgb c = dac.colours[i];
        out[i] =
            IM_COL32(vga::widen_6_to_8(c.r), vga::widen_6_to_8(c.g), vga::widen_6_to_8(c.b), 255);
    }
    return out;
}

// For palettes that already hold 8-bit components, such as a frame's row palettes: they are packed
// without widening, so 6-bit values passed here would come out dark.
std::array<std::uint32_t, 256> colours_of(const std::array<vga::Rgb, 256>& palette8) {
    std::array<std::uint32_t, 256> out{};
    for (int i = 0; i < 256; ++i) {
        out[i] = IM_COL32(palette8[i].r, palette8[i].g, palette8[i].b, 255);
    }
    return out;
}

// Leaves a child window and a text wrap position open, so each call needs a matching end_panel().
void begin_panel(const SDL_Rect& r, const char* id, const char* title, bool scroll) {
    ImGui::SetCursorPos(ImVec2(static_cast<float>(r.x), static_cast<float>(r.y)));
    // The result is ignored because ImGui wants EndChild whatever BeginChild returns.
    ImGui::BeginChild(id, ImVec2(static_cast<float>(r.w), static_cast<float>(r.h)), true,
                      scroll ? ImGuiWindowFlags_HorizontalScrollbar : 0);
    // Wrap at the panel's visible edge: a panel that scrolls sideways is as
    // wide as its image, and text wrapped there would run out of sight.
    ImGui::PushTextWrapPos(static_cast<float>(r.w) - ImGui::GetStyle().WindowPadding.x -
                           ImGui::GetStyle().ScrollbarSize);
    ImGui::PushStyleColor(ImGuiCol_Text, ImVec4(0.6f, 0.75f, 1.0f, 1.0f));
    ImGui::TextWrapped("%s", title);
    ImGui::PopStyleColor();
}

// The wrap position was pushed inside the child, so it is popped before the child closes.
void end_panel() {
    ImGui::PopTextWrapPos();
    ImGui::EndChild();
}

// Returns a string literal in every case, so nobody has to free it or test it for null.
const char* port_name(std::uint16_t port) {
    switch (port) {
        case 0x3C0:
            return "AR";
        case 0x3C2:
            return "Misc";
        case 0x3C4:
            return "SR index";
        case 0x3C5:
            return "SR";
        case 0x3C6:
            return "pel mask";
        case 0x3C7:
            return "DAC read";
        case 0x3C8:
            return "DAC index";
        case 0x3C9:
            return "DAC data";
        case 0x3CE:
            return "GR index";
        case 0x3CF:
            return "GR";
        case 0x3D4:
            return "CR index";
        case 0x3D5:
            return "CR";
        case 0x3DA:
            return "input status 1";
        default:
            return "port";
    }
}

std::string write_text(const vga::PortWrite& w) {
    char text[64];
    if (w.port == 0x3C9 && w.count > 1) {
        std::snprintf(text, sizeof text, "line %d: DAC data x%u", w.line, w.count);
    } else if (w.index >= 0) {
        std::snprintf(text, sizeof text, "line %d: %s%02X = %02Xh", w.line, port_name(w.port),
                      w.index & 0xFF, w.value);
    } else {
        std::snprintf(text, sizeof text, "line %d: %s (%03Xh) = %02Xh", w.line, port_name(w.port),
                      w.port, w.value);
    }
    return text;
}

// A run shows its first and last values alone; those in between don't appear.
std::string read_text(const vga::PortReadSpan& r) {
    char text[96];
    if (r.count == 1) {
        std::snprintf(text, sizeof text, "line %d: %s (%03Xh) read %02Xh", r.first_line,
                      port_name(r.port), r.port, r.first_value);
    } else {
        std::snprintf(text, sizeof text, "lines %d-%d: %s (%03Xh) read %u times, %02Xh ... %02Xh",
                      r.first_line, r.last_line, port_name(r.port), r.port, r.count, r.first_value,
                      r.last_value);
    }
    return text;
}

}  // namespace host
