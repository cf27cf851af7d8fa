// The beam strip: the frame whose retrace latched the picture's start
// address, its scan lines from left to right, with the video stores of each
// line, each port write as a tick and each run of port reads as a span.
#include <imgui.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "host/inspector/inspector_draw.hpp"
#include "host/inspector/inspector_view.hpp"
#include "host/inspector/watch_panel.hpp"
#include "vga/inspect.hpp"

namespace host {

namespace {

// legend() repeats this colour as bare numbers, as it does the strip's other colours, so a change
// here has to be made there too.
constexpr std::uint32_t read_colour = IM_COL32(240, 240, 120, 255);

}  // namespace

// Everything on the strip goes straight to the draw list, later rectangles covering earlier ones:
// the blank, the displayed lines, the retrace, store bars, read spans, then write ticks. One
// invisible button then claims the same area, so that hovering works and the text that follows
// lands below it.
void InspectorView::beam_panel(const Inspection& in, const SDL_Rect& r) {
    begin_panel(r, "##beam",
                "Beam: the frame that latched this picture's start address, line by line");
    const vga::Timing& t = in.adapter.timing();
    const vga::FrameLog& log = in.log;
    // At least 1, because lx divides by it and the hovered line is clamped to total - 1.
    const int total = std::max(1, t.total_lines);
    const ImVec2 avail = ImGui::GetContentRegionAvail();
    const float strip_h = 64;
    const ImVec2 at = ImGui::GetCursorScreenPos();
    // Pixels a scan line, often a fraction: 449 lines across 898 pixels give 2, across 300 about
    // 0.67.
    const float lx = avail.x / static_cast<float>(total);
    ImDrawList* draw = ImGui::GetWindowDrawList();
    // The left edge of a line; x_of(line + 1) is therefore its right edge.
    const auto x_of = [&](int line) { return at.x + static_cast<float>(line) * lx; };
    draw->AddRectFilled(at, ImVec2(at.x + avail.x, at.y + strip_h), IM_COL32(70, 70, 80, 255));
    draw->AddRectFilled(at, ImVec2(x_of(std::min(t.display_lines, total)), at.y + strip_h),
                        IM_COL32(30, 30, 40, 255));
    if (t.has_retrace()) {
        draw->AddRectFilled(ImVec2(x_of(t.retrace_start_line), at.y),
                            ImVec2(x_of(std::min(t.retrace_end_line, total)), at.y + strip_h),
                            IM_COL32(110, 30, 30, 255));
    }
    // Starting at 1 keeps log1p(most) above zero when the frame stored nothing.
    std::uint32_t most = 1;
    for (std::uint32_t s : log.stores) {
        most = std::max(most, s);
    }
    // Ticks on the top 10 rows, read spans on the next 6, store bars below.
    const float bar_top = at.y + 18;
    const float bar_h = at.y + strip_h - bar_top;
    for (std::size_t line = 0; line < log.stores.size(); ++line) {
        if (log.stores[line] == 0) {
            continue;
        }
        // A log scale keeps quiet lines visible beside busy ones: with a peak of 1000, a line of
        // 10 stores gets 46 * 2.40 / 6.91, about 16 pixels, where a linear bar would get half a
        // pixel.
        const float h = bar_h * std::log1p(static_cast<float>(log.stores[line])) /
                        std::log1p(static_cast<float>(most));
        const float x = x_of(static_cast<int>(line));
        draw->AddRectFilled(ImVec2(x, at.y + strip_h - h),
                            ImVec2(x + std::max(lx, 1.0f), at.y + strip_h),
                            IM_COL32(90, 200, 90, 255));
    }
    // last_line is inclusive, hence the + 1. A span is at least 2 pixels wide, so a single read
    // still shows when lines are narrower than a pixel.
    for (const vga::PortReadSpan& s : log.reads) {
        draw->AddRectFilled(
            ImVec2(x_of(s.first_line), at.y + 11),
            ImVec2(std::max(x_of(s.last_line + 1), x_of(s.first_line) + 2), at.y + 16),
            read_colour);
    }
    for (const vga::PortWrite& w : log.writes) {
        // CRTC registers 0Ch and 0Dh are the high and low bytes of the start address.
        const bool start = w.port == 0x3D5 && (w.index == 0x0C || w.index == 0x0D);
        const bool dac = w.port >= 0x3C6 && w.port <= 0x3C9;
        const std::uint32_t colour = start ? written_colour
                                     : dac ? IM_COL32(230, 80, 230, 255)
                                           : IM_COL32(80, 220, 230, 255);
        const float x = x_of(w.line);
        // A tick is 3 pixels wide whatever lx is, so where writes crowd together the later one in
        // the log covers the earlier.
        draw->AddRectFilled(ImVec2(x - 1, at.y), ImVec2(x + 2, at.y + 10), colour);
    }
    mark_watch_stop(in, draw, at.x, at.y, lx, strip_h);
    // Draw list rectangles don't move the layout cursor; this button does, and it is the item
    // IsItemHovered asks about below.
    ImGui::InvisibleButton("strip", ImVec2(avail.x, strip_h));
    strip_place_ = {at.x, at.y + strip_h / 2 - lx / 2, lx, lx, true};
    if (ImGui::IsItemHovered()) {
        const int line =
            std::clamp(static_cast<int>((ImGui::GetMousePos().x - at.x) / lx), 0, total - 1);
        draw->AddRect(ImVec2(x_of(line) - 1, at.y - 1),
                      ImVec2(x_of(line + 1) + 1, at.y + strip_h + 1), hover_outline);
        // The store list may be shorter than the frame; lines past its end count as zero.
        const std::uint32_t stores = static_cast<std::size_t>(line) < log.stores.size()
                                         ? log.stores[static_cast<std::size_t>(line)]
                                         : 0;
        const char* where = line < t.display_lines ? "displayed"
                            : line >= t.retrace_start_line && line < t.retrace_end_line
                                ? "vertical retrace"
                                : "blank";
        std::string text = "line ";
        text += std::to_string(line);
        text += " (";
        text += where;
        text += "): ";
        text += std::to_string(stores);
        text += " video stores";
        // The reads first (a wait is one line), then the writes, a dozen of
        // them at most: a retrace line of warpfield holds hundreds.
        for (const vga::PortReadSpan& s : log.reads) {
            if (s.first_line <= line + 1 && s.last_line >= line - 1) {
                text += '\n';
                text += read_text(s);
            }
        }
        int near = 0;
        for (const vga::PortWrite& w : log.writes) {
            if (std::abs(w.line - line) <= 1) {
                // near goes on counting past twelve, which gives the remainder below: 300 writes
                // print 12 and then "288 more".
                if (++near <= 12) {
                    text += '\n';
                    text += write_text(w);
                }
            }
        }
        if (near > 12) {
            text += "\n... and ";
            text += std::to_string(near - 12);
            text += " more writes on these lines";
        }
        ImGui::SetTooltip("%s", text.c_str());
    }
    std::uint64_t reads = 0;
    for (const vga::PortReadSpan& s : log.reads) {
        reads += s.count;
    }
    ImGui::TextWrapped(
        "%zu port writes, %llu port reads in %zu spans, %llu video stores; lines "
        "0-%d shown, retrace %d-%d of %d",
        log.writes.size(), static_cast<unsigned long long>(reads), log.reads.size(),
        static_cast<unsigned long long>(log.store_count()), t.display_lines - 1,
        t.retrace_start_line, t.retrace_end_line, total);
    const std::string note = vga::start_address_note(in.adapter, log);
    if (!note.empty()) {
        ImGui::PushStyleColor(ImGuiCol_Text, written_colour);
        ImGui::TextWrapped("%s", note.c_str());
        ImGui::PopStyleColor();
    }
    std::string listed;
    int n = 0;
    for (const vga::PortWrite& w : log.writes) {
        // Skipped before n is counted, so single colour bytes don't use up the eight places. Runs
        // with a count above 1 are still listed.
        if (w.port == 0x3C9 && w.count == 1) {
            continue;  // one colour byte at a time: counted above, not listed
        }
        if (n > 0) {
            listed += ",  ";
        }
        listed += write_text(w);
        if (++n == 8) {
            break;
        }
    }
    if (!log.reads.empty()) {
        if (n > 0) {
            listed += ";  ";
        }
        listed += read_text(log.reads.front());
    }
    ImGui::TextWrapped("%s", listed.c_str());
    end_panel();
}

}  // namespace host
