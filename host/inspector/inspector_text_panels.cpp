// The inspector's panels of words: the registers by block, the palette, the
// latches, the timing, the keys and the time controls.
#include <imgui.h>

#include <algorithm>
#include <cstdio>
#include <string>

#include "host/inspector/inspector_draw.hpp"
#include "host/inspector/inspector_view.hpp"
#include "vga/inspect.hpp"

namespace host {

namespace {

// "0100 0000"
std::string bits_of(std::uint8_t v) {
    std::string s;
    for (int b = 7; b >= 0; --b) {
        // >> binds tighter than &, so this takes bit b alone: 40h gives 1 at b = 6 and 0
        // elsewhere.
        s += static_cast<char>('0' + (v >> b & 1));
        if (b == 4) {
            s += ' ';
        }
    }
    return s;
}

}  // namespace

// Every register by block: name, value and what it means, wrapped at the
// column's edge; the ones written during the frame in amber. Hovering gives
// the register's bits and where the reference describes it.
void InspectorView::registers_panel(const Inspection& in, const SDL_Rect& r) {
    begin_panel(r, "##registers", "Registers (amber: written this frame)");
    const std::vector<vga::RegisterField> fields = vga::decode_registers(in.adapter);
    // inspector_layout() gives this panel 62% of the canvas width: at 1280 that is 793, so three
    // columns.
    const int columns = r.w >= 640 ? 3 : r.w >= 420 ? 2 : 1;
    // Must answer below `columns` for every block: a field whose column is never visited is
    // neither drawn nor entered in register_places_.
    const auto column_of = [&](vga::RegisterBlock b) {
        using B = vga::RegisterBlock;
        if (columns == 1) {
            return 0;
        }
        if (columns == 2) {
            return b == B::misc || b == B::sequencer || b == B::crtc ? 0 : 1;
        }
        return b == B::crtc ? 1 : b == B::misc || b == B::sequencer || b == B::graphics ? 0 : 2;
    };
    // Fetched before any tooltip opens: between BeginTooltip() and EndTooltip() the current
    // window, and so its draw list, is the tooltip's.
    ImDrawList* draw = ImGui::GetWindowDrawList();
    // EndTable() may be called only when this returns true. On false no register is drawn, and
    // position_of() finds none, as draw() has emptied register_places_.
    if (ImGui::BeginTable("blocks", columns)) {
        for (int column = 0; column < columns; ++column) {
            ImGui::TableNextColumn();
            ImGui::PushTextWrapPos(0.0f);
            // shown_block has to start as some real block, so `any` makes the first heading appear
            // even when a column opens with that very block.
            bool any = false;
            vga::RegisterBlock shown_block = vga::RegisterBlock::dac;
            for (const vga::RegisterField& f : fields) {
                if (column_of(f.block) != column) {
                    continue;
                }
                // A heading comes at each change of block, so the fields of a block must stand
                // together in `fields` or its heading repeats.
                if (!any || f.block != shown_block) {
                    ImGui::TextDisabled("%s", vga::block_name(f.block));
                    shown_block = f.block;
                    any = true;
                }
                const bool written = vga::written(in.log, f.block, f.index);
                if (written) {
                    ImGui::PushStyleColor(ImGuiCol_Text, written_colour);
                }
                // Relies on ascending order: index 0 starts a line with "AR00-07", index 8 one
                // with "AR08-0F", and each value joins the line of the item before it.
                if (f.block == vga::RegisterBlock::attribute && f.index < 16) {
                    // The sixteen palette registers, eight a line.
                    if (f.index % 8 == 0) {
                        ImGui::Text("AR%02X-%02X", f.index, f.index + 7);
                    }
                    ImGui::SameLine();
                    ImGui::Text("%02X", f.value);
                } else {
                    ImGui::TextWrapped("%-4s %02X %s", f.name.c_str(), f.value, f.meaning.c_str());
                }
                // Popped before the tooltip, so that its text is not amber too.
                if (written) {
                    ImGui::PopStyleColor();
                }
                // The rectangle is the last item's, so it must be read before the tooltip adds
                // items. For a palette register it covers the value, not the label at the line's
                // start.
                const ImVec2 p0 = ImGui::GetItemRectMin();
                const ImVec2 p1 = ImGui::GetItemRectMax();
                // position_of() adds half of the 1x1 cell, giving a point 4.5 right and 2.5 down
                // from the text's corner, inside the item, where a pointer hovers it.
                register_places_[f.name] = {p0.x + 4, p0.y + 2, 1, 1, true};
                if (ImGui::IsItemHovered()) {
                    draw->AddRect(ImVec2(p0.x - 2, p0.y), ImVec2(p1.x + 2, p1.y), hover_outline);
                    ImGui::BeginTooltip();
                    ImGui::PushTextWrapPos(ImGui::GetFontSize() * 40);
                    ImGui::Text("%s %s", f.name.c_str(), f.title.c_str());
                    ImGui::Text("value %02Xh, bits %s", f.value, bits_of(f.value).c_str());
                    ImGui::TextWrapped("%s", f.meaning.c_str());
                    ImGui::TextDisabled("%s", vga::register_reference(f).c_str());
                    if (written) {
                        for (const vga::PortWrite& w : in.log.writes) {
                            vga::RegisterBlock b;
                            int i = 0;
                            // b is read only once register_of() has returned true; until then it
                            // may be unset. A register written several times gets a line for each
                            // write, in the log's order.
                            if (vga::register_of(w, &b, &i) && b == f.block && i == f.index) {
                                ImGui::Text("written %s", write_text(w).c_str());
                            }
                        }
                    }
                    ImGui::PopTextWrapPos();
                    ImGui::EndTooltip();
                }
            }
            ImGui::PopTextWrapPos();
        }
        ImGui::EndTable();
    }
    end_panel();
}

// The 256 DAC colours and the timing the registers give.
void InspectorView::palette_panel(const Inspection& in, const SDL_Rect&) {
    const vga::Dac& dac = in.adapter.dac();
    const float cell = 8;
    const ImVec2 at = ImGui::GetCursorScreenPos();
    ImDrawList* draw = ImGui::GetWindowDrawList();
    const auto colours = colours_of(dac);
    for (int i = 0; i < 256; ++i) {
        // Sixteen colours a row: colour 37 is column 5, row 2, so 40 right and 16 down. The fill
        // is 7 wide, leaving a gap of one.
        const ImVec2 p0(at.x + static_cast<float>(i % 16) * cell,
                        at.y + static_cast<float>(i / 16) * cell);
        draw->AddRectFilled(p0, ImVec2(p0.x + cell - 1, p0.y + cell - 1), colours[i]);
    }
    // Drawing into the draw list takes no room in the layout; this button reserves the 128x128
    // grid and makes it hoverable.
    ImGui::InvisibleButton("palette", ImVec2(16 * cell, 16 * cell));
    palette_place_ = {at.x, at.y, cell, cell, true};
    if (ImGui::IsItemHovered()) {
        const ImVec2 m = ImGui::GetMousePos();
        // The inverse of the grid's layout: 44 right and 20 down is column 5, row 2, colour 37.
        // The clamps keep a pointer on the far edge from indexing past 255.
        const int i = std::clamp(static_cast<int>((m.y - at.y) / cell), 0, 15) * 16 +
                      std::clamp(static_cast<int>((m.x - at.x) / cell), 0, 15);
        const vga::Rgb c = dac.colours[i];
        const ImVec2 p0(at.x + static_cast<float>(i % 16) * cell,
                        at.y + static_cast<float>(i / 16) * cell);
        draw->AddRect(ImVec2(p0.x - 1, p0.y - 1), ImVec2(p0.x + cell, p0.y + cell), hover_outline);
        ImGui::SetTooltip(
            "colour %d (%02Xh)\nDAC red %d green %d blue %d (6 bits, of 63)\nshown as "
            "#%02X%02X%02X",
            i, i, c.r, c.g, c.b, vga::widen_6_to_8(c.r), vga::widen_6_to_8(c.g),
            vga::widen_6_to_8(c.b));
    }
    ImGui::SameLine();
    // Grouped so that each new line starts beside the grid and not back at the panel's left edge.
    ImGui::BeginGroup();
    const vga::TimingSummary t = vga::summarise_timing(in.adapter.timing());
    ImGui::TextWrapped(
        "%.3f MHz dot clock, %d x %d dots a frame; %d x %d shown; lines at %.3f "
        "kHz, frames at %.3f Hz",
        t.dot_clock_mhz, t.dots_per_line, t.total_lines, t.display_width, t.display_lines,
        t.line_khz, t.frame_hz);
    ImGui::Text("frame %llu, loop frames %llu",
                static_cast<unsigned long long>(in.displayed_frames),
                static_cast<unsigned long long>(in.loop_frames));
    std::string keys;
    for (const Inspection::Key& k : in.key_buffer) {
        char text[16];
        // The BIOS gives keys without a character 0 or E0h in its place, so the scan code tells
        // them apart. Otherwise 65 shows as 'A' and 13 as 0Dh.
        if (k.character == 0 || k.character == 0xE0) {
            std::snprintf(text, sizeof text, "scan %d ", k.scan);
        } else if (k.character >= 32 && k.character < 127) {
            std::snprintf(text, sizeof text, "'%c' ", k.character);
        } else {
            std::snprintf(text, sizeof text, "%02Xh ", k.character);
        }
        keys += text;
    }
    ImGui::TextWrapped("key buffer (%zu of 16): %s", in.key_buffer.size(),
                       keys.empty() ? "empty" : keys.c_str());
    ImGui::EndGroup();
}

// The four latches, loaded by the last CPU read of video memory, and what
// the next CPU write meets (latchcopy's subject).
void InspectorView::latches(const Inspection& in) {
    const vga::LatchSummary l = vga::latch_summary(in.adapter);
    ImGui::Spacing();
    ImGui::TextColored(ImVec4(0.6f, 0.75f, 1.0f, 1.0f), "Latches (loaded by a CPU read)");
    ImGui::Text("plane 0 %02Xh  plane 1 %02Xh  plane 2 %02Xh  plane 3 %02Xh", l.bytes[0],
                l.bytes[1], l.bytes[2], l.bytes[3]);
    // Shown in binary because each bit acts alone: in write modes 0 and 2, a 0 bit keeps the
    // latch's bit in the planes written.
    ImGui::Text("bit mask GR08 %02Xh = %s", l.bit_mask, bits_of(l.bit_mask).c_str());
    ImGui::TextWrapped("A write meets them so: %s", l.meets.c_str());
}

// Changes no state: clicks are only gathered in the Events returned, which draw() merges with the
// watch panel's. Title, button and radio marks come from in.time, so they follow a click only once
// an inspection with the new state is drawn.
Events InspectorView::time_panel(const Inspection& in, const SDL_Rect& r) {
    Events request;
    char title[128];
    std::snprintf(title, sizeof title,
                  "Time: %s, 1/%d speed (Pause or Alt+P, F3 a frame, F4 slower)",
                  in.time.paused ? "paused" : "running", in.time.slow_factor);
    begin_panel(r, "##time", title);
    if (ImGui::Button(in.time.paused ? "Resume" : "Pause")) {
        request.toggle_pause = true;
    }
    ImGui::SameLine();
    if (ImGui::Button("Step")) {
        request.step = true;
    }
    for (int factor : {1, 2, 4, 8, 16}) {
        char label[8];
        std::snprintf(label, sizeof label, factor == 1 ? "1/1" : "1/%d", factor);
        ImGui::SameLine();
        // The mark shows the current factor, and a factor outside these five leaves all unmarked.
        // Clicking the marked one still sends a request.
        if (ImGui::RadioButton(label, in.time.slow_factor == factor)) {
            request.slow_factor = factor;
        }
    }
    end_panel();
    return request;
}

}  // namespace host
