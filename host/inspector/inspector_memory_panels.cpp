// The inspector's pictures of memory: video memory as the program addresses
// it, the four planes, and the frame as the beam scanned it out.
#include <imgui.h>

#include <algorithm>
#include <cstdio>
#include <string>

#include "host/inspector/inspector_draw.hpp"
#include "host/inspector/inspector_view.hpp"
#include "vga/inspect.hpp"

namespace host {

namespace {

// The whole factor an image of w x h is shown at in a box: as large as fits,
// never below 1:1 (the panel scrolls instead).
int whole_factor(int w, int h, float box_w, float box_h) {
    // The tighter side decides and the cast rounds down: 320 x 200 in a box of 700 x 500 gives
    // 2.18 and 2.5, so 2. An empty image counts as 1 x 1 to keep the division valid.
    const int f = static_cast<int>(std::min(box_w / static_cast<float>(std::max(w, 1)),
                                            box_h / static_cast<float>(std::max(h, 1))));
    // An image wider than its box, say 640 in 500, would otherwise get factor 0 and vanish.
    return std::max(f, 1);
}

// The index is masked to 0-255, so it can't run off the DAC's table. Components are the DAC's own
// 6-bit values, hence "of 63".
std::string colour_text(const vga::Dac& dac, int index) {
    const vga::Rgb c = dac.colours[index & 0xFF];
    char text[64];
    std::snprintf(text, sizeof text, "colour %d: red %d green %d blue %d (of 63)", index, c.r, c.g,
                  c.b);
    return text;
}

// A frame pixel's place in memory, if the displayed area shows it there.
bool displayed_at(const vga::DisplayedArea& area, bool chained, std::uint32_t plane_offset,
                  unsigned plane, int* fx, int* fy) {
    // The inverse of the sum in scanned_panel: from a plane and offset back to a frame pixel. The
    // row width is a divisor below, so it is at least 1.
    const int rb = std::max(area.row_bytes, 1);
    // Tries one block of rows, laid out in memory from `from` and shown from first_row on. It may
    // write fx and fy and still return false, so they count only after a true result.
    const auto shown_from = [&](std::uint32_t from, int rows, int first_row) {
        // The offsets are unsigned: without this test, one below `from` would wrap to a huge
        // distance.
        if (plane_offset < from) {
            return false;
        }
        // Unchained, 80 bytes a row, start 16000: offset 16165 on plane 2 is 165 bytes in, so row
        // 2, column 5, and frame pixel 4 * 5 + 2 = 22.
        const std::uint32_t rel = plane_offset - from;
        const int row = static_cast<int>(rel / static_cast<std::uint32_t>(rb));
        const int col = static_cast<int>(rel % static_cast<std::uint32_t>(rb));
        // A row in memory may be wider than the part on show; columns past width_bytes are off
        // screen.
        if (row >= rows || col >= area.width_bytes) {
            return false;
        }
        *fx = chained ? col + static_cast<int>(plane) : 4 * col + static_cast<int>(plane);
        *fy = first_row + row;
        return *fx < area.width_pixels;
    };
    // The upper area is tried first, so a byte shown both there and below the split is reported at
    // its upper place. The split part reads from offset 0 and starts under the upper rows.
    return shown_from(area.start, area.rows, 0) ||
           (area.split_rows > 0 && shown_from(0, area.split_rows, area.rows));
}

}  // namespace

// Video memory as the program addresses it, at the CRTC offset's row width:
// the displayed area outlined in yellow (cyan below a split), the row runs
// the program stored into during the frame in magenta. Hovering names the
// pixel's address, plane, value and colour.
void InspectorView::memory_panel(const Inspection& in, const SDL_Rect& r) {
    const vga::Adapter& a = in.adapter;
    const vga::DisplayedArea area = vga::displayed_area(a);
    const bool chained = a.sequencer().routing() == vga::Routing::chain4;
    // In chain-4 the CRTC's doubleword rows are CPU bytes too: either way
    // the offset's width is the program's row width.
    const int row_bytes = std::max(1, area.row_bytes);
    char title[96];
    std::snprintf(title, sizeof title, "Video memory: start %04Xh, %d bytes a row, %s", area.start,
                  area.row_bytes, chained ? "chain-4" : "unchained");
    begin_panel(r, "##memory", title, true);
    // The picture holds colour indexes, one per pixel; the DAC's colours are applied at the
    // upload.
    vga::MemoryView view;
    vga::memory_view(a, row_bytes, &view);
    upload(&memory_, view.width, view.height, view.pixels.data(), colours_of(a.dac()));
    const ImVec2 avail = ImGui::GetContentRegionAvail();
    // The huge box height takes height out of the question, so this is the largest factor the
    // width allows.
    const int f = whole_factor(view.width, view.height, avail.x, 1e9f);
    // Also fits the first 480 rows into the visible height; taller pictures scroll. A 320 x 819
    // view in 700 x 700 could be doubled by its width, but 480 rows allow just 1, so it is shown
    // at 1.
    const int f_fit =
        std::min(f, whole_factor(view.width, std::min(view.height, 480), avail.x, avail.y));
    const float s = static_cast<float>(f_fit);
    // Read before the image is placed, because placing it moves the cursor; every mark below is
    // measured from this corner.
    const ImVec2 at = ImGui::GetCursorScreenPos();
    const ImVec2 shown(static_cast<float>(view.width) * s, static_cast<float>(view.height) * s);
    ImGui::Image(static_cast<ImTextureID>(memory_.texture), shown);
    // Asks about the last item, so it is taken straight after the image and kept for the tooltip
    // further down.
    const bool hovered = ImGui::IsItemHovered();
    // planes_panel takes the scale stored here as the upper limit for its own pictures.
    memory_place_ = {at.x, at.y, s, s, true};
    ImDrawList* draw = ImGui::GetWindowDrawList();
    // Turns an offset into a box on the picture. Unchained, one offset covers four pixels: at 80
    // bytes a row, offset 16002 is row 200, byte 2, so the box starts 8 picture pixels from the
    // left.
    const auto offset_box = [&](std::uint32_t from_offset, int rows, std::uint32_t colour) {
        const float y0 =
            static_cast<float>(from_offset / static_cast<std::uint32_t>(row_bytes)) * s;
        const float x0 = static_cast<float>(from_offset % static_cast<std::uint32_t>(row_bytes)) *
                         (chained ? 1.0f : 4.0f) * s;
        const float w = static_cast<float>(area.width_pixels) * s;
        const float h = static_cast<float>(std::max(rows, 1)) * s;
        draw->AddRect(ImVec2(at.x + x0, at.y + y0), ImVec2(at.x + x0 + w, at.y + y0 + h), colour,
                      0.0f, 0, 2.0f);
    };
    // Text mode gets neither the store bars nor the outlines of the displayed area.
    if (!a.text_mode()) {
        // The stores by runs of rows: a bar at the left edge and a frame
        // round each run, so two pages never read as one band.
        for (const vga::RowRun& run : vga::stored_rows(in.log, row_bytes)) {
            const float y0 = at.y + static_cast<float>(run.first) * s;
            // run.last is the last row stored into, so the bar ends at the top of the row after
            // it.
            const float y1 = at.y + static_cast<float>(run.last + 1) * s;
            draw->AddRectFilled(ImVec2(at.x, y0), ImVec2(at.x + 3, y1), drawn_outline);
            draw->AddRectFilled(ImVec2(at.x + shown.x - 3, y0), ImVec2(at.x + shown.x, y1),
                                drawn_outline);
        }
        offset_box(area.start, area.rows, displayed_outline);
        if (area.split_rows > 0) {
            offset_box(0, area.split_rows, split_outline);
        }
    }
    // The byte another panel's pointer is over.
    if (hover_.kind == Hover::Kind::plane || hover_.kind == Hover::Kind::scanned) {
        const int x =
            static_cast<int>(hover_.plane_offset % static_cast<std::uint32_t>(row_bytes)) *
                (chained ? 1 : 4) +
            (chained ? 0 : static_cast<int>(hover_.plane));
        const int y = static_cast<int>(hover_.plane_offset / static_cast<std::uint32_t>(row_bytes));
        draw->AddRect(
            ImVec2(at.x + static_cast<float>(x) * s - 2, at.y + static_cast<float>(y) * s - 2),
            ImVec2(at.x + static_cast<float>(x + 1) * s + 2,
                   at.y + static_cast<float>(y + 1) * s + 2),
            hover_outline);
    }
    if (hovered) {
        const ImVec2 m = ImGui::GetMousePos();
        // The clamp keeps the far edges of the image inside the view, so no place outside it is
        // looked up.
        const int x = std::clamp(static_cast<int>((m.x - at.x) / s), 0, view.width - 1);
        const int y = std::clamp(static_cast<int>((m.y - at.y) / s), 0, view.height - 1);
        const vga::PixelPlace p = vga::pixel_place(chained, row_bytes, x, y);
        const int value = a.planes().at(p.plane, p.plane_offset);
        // A plane and an offset name the byte whatever the layout, which lets each panel find it
        // in its own picture. The -1 says there is no frame row; scanned_panel is the one that
        // supplies a row.
        hovered_now_ = {Hover::Kind::memory, p.plane, p.plane_offset, -1};
        draw->AddRect(
            ImVec2(at.x + static_cast<float>(x) * s - 2, at.y + static_cast<float>(y) * s - 2),
            ImVec2(at.x + static_cast<float>(x + 1) * s + 2,
                   at.y + static_cast<float>(y + 1) * s + 2),
            hover_outline);
        int fx = 0, fy = 0;
        // Stays as it is unless displayed_at finds the byte within the area on show.
        char shown_at[48] = "not on show";
        if (displayed_at(area, chained, p.plane_offset, p.plane, &fx, &fy)) {
            std::snprintf(shown_at, sizeof shown_at, "on show at %d,%d", fx, fy);
        }
        ImGui::SetTooltip(
            "pixel %d,%d of video memory\nwindow offset %04Xh (A000:%04X)\nplane %u offset "
            "%04Xh\nvalue %d, %s\n%s%s",
            x, y, p.window_offset, p.window_offset, p.plane, p.plane_offset, value,
            colour_text(a.dac(), value).c_str(), shown_at,
            in.log.stored_at(p.plane_offset) ? "\nstored into during this frame" : "");
    }
    end_panel();
}

// The four planes side by side, each a plane's bytes at the row width.
void InspectorView::planes_panel(const Inspection& in, const SDL_Rect& r) {
    const vga::Adapter& a = in.adapter;
    std::string t = "Planes (a byte a pixel); the map mask lets the CPU write:";
    for (unsigned p = 0; p < 4; ++p) {
        // The shift binds tighter than the &, so this tests bit p: a mask of 5 lists planes 0 and
        // 2.
        if (a.sequencer().map_mask() >> p & 1) {
            t += " " + std::to_string(p);
        }
    }
    begin_panel(r, "##planes", t.c_str(), true);
    // The same row width as in memory_panel, so a byte is on the same row in both pictures.
    const int row_bytes = std::max(1, vga::displayed_area(a).row_bytes);
    const auto colours = colours_of(a.dac());
    const ImVec2 avail = ImGui::GetContentRegionAvail();
    // Four pictures have three gaps between them: 1000 pixels with gaps of 8 leave 244 each.
    const float box_w = (avail.x - 3 * ImGui::GetStyle().ItemSpacing.x) / 4;
    for (unsigned p = 0; p < 4; ++p) {
        int height = 0;
        // scratch_ is filled afresh for each plane, so its upload has to happen in the same pass.
        // The call also sets the height.
        vga::plane_image(a, p, row_bytes, &scratch_, &height);
        upload(&planes_[p], row_bytes, height, scratch_.data(), colours);
        if (p > 0) {
            ImGui::SameLine();
        }
        // The group makes label and picture one item, so SameLine puts the next plane beside both.
        ImGui::BeginGroup();
        ImGui::Text("plane %u%s", p, (a.sequencer().map_mask() >> p & 1) ? " *" : "");
        // Never larger than the memory view: if that is at 2 and a plane would fit at 3, it is
        // drawn at 2. Without a memory view on show the limit is 1.
        const int f = std::min(memory_place_.shown ? static_cast<int>(memory_place_.sx) : 1,
                               whole_factor(row_bytes, std::min(height, 480), box_w, avail.y));
        const float s = static_cast<float>(f);
        const ImVec2 at = ImGui::GetCursorScreenPos();
        ImGui::Image(static_cast<ImTextureID>(planes_[p].texture),
                     ImVec2(static_cast<float>(row_bytes) * s, static_cast<float>(height) * s));
        plane_places_[p] = {at.x, at.y, s, s, true};
        ImDrawList* draw = ImGui::GetWindowDrawList();
        // A pointer over a plane gets its outline in the branch below; here a byte pointed at in
        // another panel is marked, and on its own plane alone.
        if (hover_.kind != Hover::Kind::none && hover_.kind != Hover::Kind::plane &&
            hover_.plane == p) {
            const float x =
                static_cast<float>(hover_.plane_offset % static_cast<std::uint32_t>(row_bytes));
            const float y =
                static_cast<float>(hover_.plane_offset / static_cast<std::uint32_t>(row_bytes));
            draw->AddRect(ImVec2(at.x + x * s - 2, at.y + y * s - 2),
                          ImVec2(at.x + (x + 1) * s + 2, at.y + (y + 1) * s + 2), hover_outline);
        }
        if (ImGui::IsItemHovered()) {
            const ImVec2 m = ImGui::GetMousePos();
            const int x = std::clamp(static_cast<int>((m.x - at.x) / s), 0, row_bytes - 1);
            const int y = std::clamp(static_cast<int>((m.y - at.y) / s), 0, height - 1);
            // A plane has 64K offsets, which a row width of 80 doesn't divide: row 819, column 20
            // would be 65540 and wraps to 4.
            const auto offset = static_cast<std::uint32_t>(y * row_bytes + x) & 0xFFFF;
            const int value = a.planes().at(p, offset);
            hovered_now_ = {Hover::Kind::plane, p, offset, -1};
            draw->AddRect(
                ImVec2(at.x + static_cast<float>(x) * s - 2, at.y + static_cast<float>(y) * s - 2),
                ImVec2(at.x + static_cast<float>(x + 1) * s + 2,
                       at.y + static_cast<float>(y + 1) * s + 2),
                hover_outline);
            ImGui::SetTooltip("plane %u offset %04Xh\nvalue %d, %s\nin the memory view at %d,%d", p,
                              offset, value, colour_text(a.dac(), value).c_str(),
                              4 * (x % row_bytes) + static_cast<int>(p), y);
        }
        ImGui::EndGroup();
    }
    end_panel();
}

// The frame as the beam scanned it, each row through the palette it met:
// rows where the palette changed are marked at the left, and the palette of
// the chosen row (the row under the pointer, or clicked) is shown below.
void InspectorView::scanned_panel(const Inspection& in, const SDL_Rect& r) {
    const vga::Frame& frame = in.frame;
    char title[96];
    std::snprintf(title, sizeof title, "Scanned out: %dx%d from %04Xh, %zu palette change%s",
                  frame.width, frame.height, frame.start_address, frame.palette_changes.size(),
                  frame.palette_changes.size() == 1 ? "" : "s");
    begin_panel(r, "##scanned", title, true);
    upload_frame(frame);
    // An empty frame is laid out as 1 x 1 so the divisions and clamps hold; its pixels are never
    // read, because the hover branch requires a width above 0.
    const int w = std::max(frame.width, 1);
    const int h = std::max(frame.height, 1);
    const ImVec2 avail = ImGui::GetContentRegionAvail();
    // Half the height is left for the palette and the legend, and 10 pixels of width for the marks
    // at the left.
    const float s = static_cast<float>(whole_factor(w, h, avail.x - 10, avail.y / 2));
    ImGui::SetCursorPosX(ImGui::GetCursorPosX() + 8);  // room for the row marks
    const ImVec2 at = ImGui::GetCursorScreenPos();
    ImGui::Image(static_cast<ImTextureID>(frame_.texture),
                 ImVec2(static_cast<float>(w) * s, static_cast<float>(h) * s));
    scanned_place_ = {at.x, at.y, s, s, frame.width > 0};
    ImDrawList* draw = ImGui::GetWindowDrawList();
    for (const vga::PaletteChange& c : frame.palette_changes) {
        const float y = at.y + static_cast<float>(c.first_row) * s;
        // At least 2 pixels tall, so a change on a single row can be seen at 1:1.
        draw->AddRectFilled(ImVec2(at.x - 7, y), ImVec2(at.x - 2, y + std::max(s, 2.0f)),
                            drawn_outline);
    }
    const vga::DisplayedArea area = vga::displayed_area(in.adapter);
    const bool chained = in.adapter.sequencer().routing() == vga::Routing::chain4;
    if (ImGui::IsItemHovered() && frame.width > 0) {
        const ImVec2 m = ImGui::GetMousePos();
        const int x = std::clamp(static_cast<int>((m.x - at.x) / s), 0, w - 1);
        const int y = std::clamp(static_cast<int>((m.y - at.y) / s), 0, h - 1);
        // A click is remembered in chosen_row_, so that row's palette stays below once the pointer
        // has left.
        if (ImGui::IsMouseClicked(ImGuiMouseButton_Left)) {
            chosen_row_ = y;
        }
        const int rb = std::max(area.row_bytes, 1);
        // Where the pixel came from: the frame's rows from the latched
        // start, below a split from 0; a byte holds four pixels unchained.
        const bool below_split = area.split_rows > 0 && y >= area.rows;
        // With 150 rows above the split, frame row 160 is row 10 counted from offset 0.
        const std::uint32_t from = below_split ? 0 : area.start;
        const int row = below_split ? y - area.rows : y;
        const auto plane = static_cast<unsigned>(x & 3);
        // At x = 22, the low two bits choose plane 2. Unchained at 80 bytes a row, row 10 below
        // the split gives 800 + 5 = 805; chained, the byte part is 20 instead of 5. The mask wraps
        // the sum within 64K.
        const std::uint32_t offset = (from + static_cast<std::uint32_t>(row * rb) +
                                      static_cast<std::uint32_t>(chained ? (x & ~3) : x / 4)) &
                                     0xFFFF;
        hovered_now_ = {Hover::Kind::scanned, plane, offset, y};
        // The colour goes through the palette of its own row, since the same index may look
        // different further down the frame.
        const vga::Rgb c = frame.row_palette(y)[frame.at(x, y)];
        ImGui::SetTooltip(
            "frame pixel %d,%d: colour %d\nshown as red %d green %d blue %d (of "
            "255) in row %d's palette\nfrom plane %u offset %04Xh%s",
            x, y, frame.at(x, y), c.r, c.g, c.b, y, plane, offset,
            frame.one_palette() ? "" : "\nclick: show this row's palette");
    }
    // The chosen row's palette, sixteen a line.
    int row = chosen_row_;
    // The row under the pointer goes before the clicked one for as long as it is pointed at.
    if (hover_.kind == Hover::Kind::scanned) {
        row = hover_.row;
    }
    // Nothing chosen yet, or a row beyond a frame that is now shorter: fall back to the first
    // palette change, or to row 0.
    if (row < 0 || row >= h) {
        row = frame.palette_changes.empty() ? 0 : frame.palette_changes.front().first_row;
    }
    ImGui::Text("row %d's palette%s", row,
                frame.one_palette() ? " (one palette for the whole frame)" : "");
    // The row may come from the change list, so it is held to the frame's last row before the
    // lookup.
    const auto colours = colours_of(frame.row_palette(std::min(row, h - 1)));
    const ImVec2 p0 = ImGui::GetCursorScreenPos();
    const float cell = 6;
    for (int i = 0; i < 256; ++i) {
        const ImVec2 c0(p0.x + static_cast<float>(i % 32) * cell,
                        p0.y + static_cast<float>(i / 32) * cell);
        draw->AddRectFilled(c0, ImVec2(c0.x + cell - 1, c0.y + cell - 1), colours[i]);
    }
    // Reserves the space of the cells, which went to the draw list and left the cursor where it
    // was; the legend would otherwise be drawn over them.
    ImGui::Dummy(ImVec2(32 * cell, 8 * cell));
    legend();
    end_panel();
}

// What each colour of the marks means.
void InspectorView::legend() {
    ImDrawList* draw = ImGui::GetWindowDrawList();
    // The swatch is drawn without moving the cursor, so the text is pushed 14 pixels right to
    // clear its 10.
    const auto entry = [&](std::uint32_t colour, const char* text) {
        const ImVec2 p = ImGui::GetCursorScreenPos();
        draw->AddRectFilled(ImVec2(p.x, p.y + 3), ImVec2(p.x + 10, p.y + 11), colour);
        ImGui::SetCursorPosX(ImGui::GetCursorPosX() + 14);
        ImGui::TextWrapped("%s", text);
    };
    ImGui::Spacing();
    ImGui::TextColored(ImVec4(0.6f, 0.75f, 1.0f, 1.0f), "Legend");
    entry(displayed_outline, "the area scanned out, from the latched start address");
    entry(split_outline, "below a split screen: the rows from address 0");
    entry(drawn_outline,
          "rows stored into this frame (memory); rows whose palette changed (scanned out)");
    entry(written_colour, "registers written this frame; start address writes on the strip");
    entry(hover_outline, "the byte under the pointer, in every panel that shows it");
    // From here on the colours are copies of the literals in beam_panel, with nothing tying the
    // two together: change both or the legend is wrong.
    entry(IM_COL32(30, 30, 40, 255), "strip: displayed lines");
    entry(IM_COL32(70, 70, 80, 255), "strip: the blank");
    entry(IM_COL32(110, 30, 30, 255), "strip: the vertical retrace");
    entry(IM_COL32(90, 200, 90, 255), "strip: video stores a line (log scale)");
    entry(IM_COL32(230, 80, 230, 255), "strip tick: a DAC write");
    entry(IM_COL32(80, 220, 230, 255), "strip tick: any other port write");
    entry(IM_COL32(240, 240, 120, 255), "strip span: reads of one port in a row (a wait loop)");
}

}  // namespace host
