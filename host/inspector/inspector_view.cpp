// The inspector's panels, drawn with Dear ImGui from one inspection.
#include "host/inspector/inspector_view.hpp"

#include <imgui.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "host/inspector/imgui_sdl_renderer.hpp"
#include "host/inspector/watch_panel.hpp"
#include "vga/dac.hpp"
#include "vga/inspect.hpp"

namespace host {

namespace {

constexpr std::uint32_t written_colour = 0xFF40E0FF;  // amber: written this frame

std::array<std::uint32_t, 256> colours_of(const vga::Dac& dac) {
    std::array<std::uint32_t, 256> out{};
    for (int i = 0; i < 256; ++i) {
        const vga::Rgb c = dac.colours[i];
        out[i] =
            IM_COL32(vga::widen_6_to_8(c.r), vga::widen_6_to_8(c.g), vga::widen_6_to_8(c.b), 255);
    }
    return out;
}

void place(const SDL_Rect& r, const char* title) {
    ImGui::SetNextWindowPos(ImVec2(static_cast<float>(r.x), static_cast<float>(r.y)),
                            ImGuiCond_Always);
    ImGui::SetNextWindowSize(ImVec2(static_cast<float>(r.w), static_cast<float>(r.h)),
                             ImGuiCond_Always);
    ImGui::Begin(title, nullptr,
                 ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoResize | ImGuiWindowFlags_NoCollapse |
                     ImGuiWindowFlags_NoSavedSettings);
}

// The largest size of w x h that fits in the box, keeping the shape.
ImVec2 fit(int w, int h, float box_w, float box_h) {
    const float s = std::min(box_w / static_cast<float>(w), box_h / static_cast<float>(h));
    return ImVec2(std::floor(static_cast<float>(w) * s), std::floor(static_cast<float>(h) * s));
}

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

}  // namespace

InspectorLayout inspector_layout(int width, int height) {
    const int half = width / 2;
    const int beam_h = std::max(150, height / 5);
    const int top_h = height - beam_h;
    const int memory_h = top_h * 5 / 8;
    const int registers_h = top_h - std::min(200, top_h / 3);
    return {{0, 0, half, memory_h},
            {0, memory_h, half, top_h - memory_h},
            {half, 0, width - half, registers_h},
            {half, registers_h, width - half, top_h - registers_h},
            {0, top_h, width, beam_h}};
}

void use_inspector_style() {
    ImGuiStyle& style = ImGui::GetStyle();
    style.ItemSpacing.y = 1;
    for (const ImGuiCol panel : {ImGuiCol_WindowBg, ImGuiCol_ChildBg, ImGuiCol_PopupBg}) {
        style.Colors[panel].w = 1.0f;
    }
}

InspectorView::~InspectorView() {
    if (memory_.texture) {
        SDL_DestroyTexture(memory_.texture);
    }
    for (Image& p : planes_) {
        if (p.texture) {
            SDL_DestroyTexture(p.texture);
        }
    }
}

void InspectorView::upload(Image* image, int width, int height, const std::uint8_t* indices,
                           const std::array<std::uint32_t, 256>& colours) {
    if (!image->texture || image->width != width || image->height != height) {
        if (image->texture) {
            SDL_DestroyTexture(image->texture);
        }
        image->texture = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGBA32,
                                           SDL_TEXTUREACCESS_STREAMING, width, height);
        image->width = width;
        image->height = height;
        if (image->texture) {
            SDL_SetTextureBlendMode(image->texture, SDL_BLENDMODE_NONE);  // opaque
        }
    }
    if (!image->texture) {
        return;
    }
    rgba_.resize(static_cast<std::size_t>(width) * height);
    for (std::size_t i = 0; i < rgba_.size(); ++i) {
        rgba_[i] = colours[indices[i]];
    }
    SDL_UpdateTexture(image->texture, nullptr, rgba_.data(), 4 * width);
}

Events InspectorView::render(const Inspection& inspection, ImGuiSdlRenderer& out) {
    ImGui::NewFrame();
    const Events request = draw(inspection);
    ImGui::Render();
    SDL_SetRenderDrawColor(renderer_, 20, 20, 24, 255);
    SDL_RenderClear(renderer_);
    out.render(ImGui::GetDrawData());
    SDL_RenderPresent(renderer_);
    return request;
}

Events InspectorView::draw(const Inspection& in) {
    const ImVec2 size = ImGui::GetIO().DisplaySize;
    const InspectorLayout layout =
        inspector_layout(static_cast<int>(size.x), static_cast<int>(size.y));
    memory_panel(in, layout.memory);
    planes_panel(in, layout.planes);
    registers_panel(in, layout.registers);
    Events request = palette_panel(in, layout.palette);
    // The watchpoints and the look-back at the beam strip's right, where
    // there is any of them (watch_panel.hpp).
    SDL_Rect beam = layout.beam;
    if (shows_watch_panel(in)) {
        const int watch_w = std::min(420, beam.w / 3);
        beam.w -= watch_w;
        if (!watch_panel_) {
            watch_panel_ = std::make_unique<WatchPanel>(renderer_);
        }
        request.merge(watch_panel_->draw(in, {beam.x + beam.w, beam.y, watch_w, beam.h}));
    }
    beam_panel(in, beam);
    return request;
}

// Video memory as the program addresses it, at the CRTC offset's row width:
// the displayed area outlined in yellow (cyan below a split), the rows the
// program stored into during the last frame in magenta. Hovering names the
// pixel's address, plane and value.
void InspectorView::memory_panel(const Inspection& in, const SDL_Rect& r) {
    place(r, "Video memory");
    const vga::Adapter& a = in.adapter;
    const vga::DisplayedArea area = vga::displayed_area(a);
    // The row width a program lays its pictures out in, in CPU bytes.
    const bool chained = a.sequencer().routing() == vga::Routing::chain4;
    // In chain-4 the CRTC's doubleword rows are CPU bytes too: either way
    // the offset's width is the program's row width.
    const int row_bytes = std::max(1, area.row_bytes);
    vga::MemoryView view;
    vga::memory_view(a, row_bytes, &view);
    upload(&memory_, view.width, view.height, view.pixels.data(), colours_of(a.dac()));

    ImGui::Text("start %04Xh  offset %d bytes a row  %s", area.start, area.row_bytes,
                chained ? "chain-4" : "unchained");
    if (in.log.any_store()) {
        ImGui::SameLine();
        ImGui::Text("  stores %05Xh-%05Xh", in.log.lowest_store, in.log.highest_store);
    }
    const ImVec2 avail = ImGui::GetContentRegionAvail();
    const ImVec2 shown = fit(view.width, view.height, avail.x, avail.y);
    const ImVec2 at = ImGui::GetCursorScreenPos();
    ImGui::Image(static_cast<ImTextureID>(memory_.texture), shown);
    const float sx = shown.x / static_cast<float>(view.width);
    const float sy = shown.y / static_cast<float>(view.height);
    ImDrawList* draw = ImGui::GetWindowDrawList();
    // A band of rows of the memory view from plane offset `from`, `rows` rows.
    const auto band = [&](std::uint32_t from_offset, int rows, std::uint32_t colour,
                          float thickness) {
        const float y0 =
            static_cast<float>(from_offset / static_cast<std::uint32_t>(row_bytes)) * sy;
        const float x0 = static_cast<float>(from_offset % static_cast<std::uint32_t>(row_bytes)) *
                         (chained ? 1.0f : 4.0f) * sx;
        const float w = static_cast<float>(area.width_pixels) * sx;
        const float h = static_cast<float>(std::max(rows, 1)) * sy;
        draw->AddRect(ImVec2(at.x + x0, at.y + y0), ImVec2(at.x + x0 + w, at.y + y0 + h), colour,
                      0.0f, 0, thickness);
    };
    if (!a.text_mode()) {
        if (in.log.any_store()) {
            const int first = static_cast<int>(in.log.lowest_store) / row_bytes;
            const int last = static_cast<int>(in.log.highest_store) / row_bytes;
            const float y0 = static_cast<float>(first) * sy;
            const float y1 = static_cast<float>(last + 1) * sy;
            draw->AddRect(ImVec2(at.x, at.y + y0), ImVec2(at.x + shown.x, at.y + y1), drawn_outline,
                          0.0f, 0, 2.0f);
        }
        band(area.start, area.rows, displayed_outline, 2.0f);
        if (area.split_rows > 0) {
            band(0, area.split_rows, split_outline, 2.0f);
        }
    }
    if (ImGui::IsItemHovered()) {
        const ImVec2 m = ImGui::GetMousePos();
        const int x = std::clamp(static_cast<int>((m.x - at.x) / sx), 0, view.width - 1);
        const int y = std::clamp(static_cast<int>((m.y - at.y) / sy), 0, view.height - 1);
        const vga::PixelPlace p = vga::pixel_place(chained, row_bytes, x, y);
        ImGui::SetTooltip("pixel %d,%d\nwindow offset %04Xh\nplane %u offset %04Xh\nvalue %d", x, y,
                          p.window_offset, p.plane, p.plane_offset,
                          a.planes().at(p.plane, p.plane_offset));
    }
    ImGui::End();
}

// The four planes side by side, each a plane's bytes at the row width.
void InspectorView::planes_panel(const Inspection& in, const SDL_Rect& r) {
    place(r, "Planes");
    const vga::Adapter& a = in.adapter;
    const int row_bytes = std::max(1, vga::displayed_area(a).row_bytes);
    const auto colours = colours_of(a.dac());
    const ImVec2 avail = ImGui::GetContentRegionAvail();
    const float box_w = (avail.x - 3 * ImGui::GetStyle().ItemSpacing.x) / 4;
    for (unsigned p = 0; p < 4; ++p) {
        int height = 0;
        vga::plane_image(a, p, row_bytes, &scratch_, &height);
        upload(&planes_[p], row_bytes, height, scratch_.data(), colours);
        if (p > 0) {
            ImGui::SameLine();
        }
        ImGui::BeginGroup();
        ImGui::Text("plane %u%s", p, (a.sequencer().map_mask() >> p & 1) ? " (mask)" : "");
        const ImVec2 shown =
            fit(row_bytes, height, box_w, avail.y - ImGui::GetTextLineHeight() - 8);
        const ImVec2 at = ImGui::GetCursorScreenPos();
        ImGui::Image(static_cast<ImTextureID>(planes_[p].texture), shown);
        if (ImGui::IsItemHovered()) {
            const ImVec2 m = ImGui::GetMousePos();
            const int x =
                std::clamp(static_cast<int>((m.x - at.x) * row_bytes / shown.x), 0, row_bytes - 1);
            const int y =
                std::clamp(static_cast<int>((m.y - at.y) * height / shown.y), 0, height - 1);
            const auto offset = static_cast<std::uint32_t>(y * row_bytes + x) & 0xFFFF;
            ImGui::SetTooltip("plane %u offset %04Xh\nvalue %d", p, offset,
                              a.planes().at(p, offset));
        }
        ImGui::EndGroup();
    }
    ImGui::End();
}

// Every register by block: name, value, what it means; the ones written
// during the last frame in amber.
void InspectorView::registers_panel(const Inspection& in, const SDL_Rect& r) {
    place(r, "Registers");
    const std::vector<vga::RegisterField> fields = vga::decode_registers(in.adapter);
    ImGui::BeginChild("fields");
    // Two columns: miscellaneous, sequencer and CRTC; then the rest.
    if (ImGui::BeginTable("blocks", 2)) {
        ImGui::TableNextColumn();
        vga::RegisterBlock shown_block = vga::RegisterBlock::dac;
        bool first = true;
        for (const vga::RegisterField& f : fields) {
            if (first || f.block != shown_block) {
                if (f.block == vga::RegisterBlock::graphics) {
                    ImGui::TableNextColumn();
                }
                ImGui::TextDisabled("%s", vga::block_name(f.block));
                shown_block = f.block;
                first = false;
            }
            const bool written = vga::written(in.log, f.block, f.index);
            if (written) {
                ImGui::PushStyleColor(ImGuiCol_Text, written_colour);
            }
            if (f.block == vga::RegisterBlock::attribute && f.index < 16) {
                // The sixteen palette registers, eight a line.
                if (f.index % 8 == 0) {
                    ImGui::Text("AR%02X-%02X", f.index, f.index + 7);
                }
                ImGui::SameLine();
                ImGui::Text("%02X", f.value);
            } else {
                ImGui::Text("%-4s %02X %s", f.name.c_str(), f.value, f.meaning.c_str());
            }
            if (written) {
                ImGui::PopStyleColor();
            }
            if (ImGui::IsItemHovered()) {
                ImGui::SetTooltip("%s", vga::describe(f).c_str());
            }
        }
        ImGui::EndTable();
    }
    ImGui::EndChild();
    ImGui::End();
}

// The 256 DAC colours, the key buffer and the time controls.
Events InspectorView::palette_panel(const Inspection& in, const SDL_Rect& r) {
    Events request;
    place(r, "Palette, timing, keys and time");
    const vga::Dac& dac = in.adapter.dac();
    const float cell = std::floor(std::min(12.0f, (ImGui::GetContentRegionAvail().y - 4) / 16));
    const ImVec2 at = ImGui::GetCursorScreenPos();
    ImDrawList* draw = ImGui::GetWindowDrawList();
    const auto colours = colours_of(dac);
    for (int i = 0; i < 256; ++i) {
        const ImVec2 p0(at.x + static_cast<float>(i % 16) * cell,
                        at.y + static_cast<float>(i / 16) * cell);
        draw->AddRectFilled(p0, ImVec2(p0.x + cell - 1, p0.y + cell - 1), colours[i]);
    }
    ImGui::InvisibleButton("palette", ImVec2(16 * cell, 16 * cell));
    if (ImGui::IsItemHovered()) {
        const ImVec2 m = ImGui::GetMousePos();
        const int i = std::clamp(static_cast<int>((m.y - at.y) / cell), 0, 15) * 16 +
                      std::clamp(static_cast<int>((m.x - at.x) / cell), 0, 15);
        const vga::Rgb c = dac.colours[i];
        ImGui::SetTooltip("colour %d: red %d green %d blue %d (of 63)", i, c.r, c.g, c.b);
    }
    ImGui::SameLine();
    ImGui::BeginGroup();
    const vga::TimingSummary t = vga::summarise_timing(in.adapter.timing());
    ImGui::Text("%.3f MHz dot clock, %d x %d dots a frame", t.dot_clock_mhz, t.dots_per_line,
                t.total_lines);
    ImGui::Text("%d x %d shown, lines at %.3f kHz, frames at %.3f Hz", t.display_width,
                t.display_lines, t.line_khz, t.frame_hz);
    ImGui::Text("frame %llu, loop frames %llu",
                static_cast<unsigned long long>(in.displayed_frames),
                static_cast<unsigned long long>(in.loop_frames));
    std::string keys;
    for (const Inspection::Key& k : in.key_buffer) {
        char text[16];
        if (k.character == 0 || k.character == 0xE0) {
            std::snprintf(text, sizeof text, "scan %d ", k.scan);
        } else if (k.character >= 32 && k.character < 127) {
            std::snprintf(text, sizeof text, "'%c' ", k.character);
        } else {
            std::snprintf(text, sizeof text, "%02Xh ", k.character);
        }
        keys += text;
    }
    ImGui::Text("key buffer (%zu of 16): %s", in.key_buffer.size(),
                keys.empty() ? "empty" : keys.c_str());
    ImGui::Text("time: %s, 1/%d speed", in.time.paused ? "paused" : "running", in.time.slow_factor);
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
        if (factor > 1) {
            ImGui::SameLine();
        }
        if (ImGui::RadioButton(label, in.time.slow_factor == factor)) {
            request.slow_factor = factor;
        }
    }
    ImGui::EndGroup();
    ImGui::End();
    return request;
}

// The last whole frame, line by line across: the displayed lines dark, the
// blank lighter, the retrace red; the video stores of each line as a bar;
// each port write as a tick (the start address amber, the DAC magenta, the
// rest cyan), and the writes listed.
void InspectorView::beam_panel(const Inspection& in, const SDL_Rect& r) {
    place(r, "Beam: the writes of the frame that made this picture, line by line");
    const vga::Timing& t = in.adapter.timing();
    const vga::FrameLog& log = in.log;
    const int total = std::max(1, t.total_lines);
    const ImVec2 avail = ImGui::GetContentRegionAvail();
    const float strip_h = std::max(40.0f, avail.y * 0.55f);
    const ImVec2 at = ImGui::GetCursorScreenPos();
    const float lx = avail.x / static_cast<float>(total);
    ImDrawList* draw = ImGui::GetWindowDrawList();
    const auto x_of = [&](int line) { return at.x + static_cast<float>(line) * lx; };
    draw->AddRectFilled(at, ImVec2(at.x + avail.x, at.y + strip_h), IM_COL32(70, 70, 80, 255));
    draw->AddRectFilled(at, ImVec2(x_of(std::min(t.display_lines, total)), at.y + strip_h),
                        IM_COL32(30, 30, 40, 255));
    if (t.has_retrace()) {
        draw->AddRectFilled(ImVec2(x_of(t.retrace_start_line), at.y),
                            ImVec2(x_of(std::min(t.retrace_end_line, total)), at.y + strip_h),
                            IM_COL32(110, 30, 30, 255));
    }
    std::uint32_t most = 1;
    for (std::uint32_t s : log.stores) {
        most = std::max(most, s);
    }
    const float bar_h = strip_h - 10;
    for (std::size_t line = 0; line < log.stores.size(); ++line) {
        if (log.stores[line] == 0) {
            continue;
        }
        const float h = bar_h * std::log1p(static_cast<float>(log.stores[line])) /
                        std::log1p(static_cast<float>(most));
        const float x = x_of(static_cast<int>(line));
        draw->AddRectFilled(ImVec2(x, at.y + strip_h - h),
                            ImVec2(x + std::max(lx, 1.0f), at.y + strip_h),
                            IM_COL32(90, 200, 90, 255));
    }
    for (const vga::PortWrite& w : log.writes) {
        const bool start = w.port == 0x3D5 && (w.index == 0x0C || w.index == 0x0D);
        const bool dac = w.port >= 0x3C6 && w.port <= 0x3C9;
        const std::uint32_t colour = start ? written_colour
                                     : dac ? IM_COL32(230, 80, 230, 255)
                                           : IM_COL32(80, 220, 230, 255);
        const float x = x_of(w.line);
        draw->AddRectFilled(ImVec2(x - 1, at.y), ImVec2(x + 2, at.y + 10), colour);
    }
    mark_watch_stop(in, draw, at.x, at.y, lx, strip_h);
    ImGui::InvisibleButton("strip", ImVec2(avail.x, strip_h));
    if (ImGui::IsItemHovered()) {
        const int line =
            std::clamp(static_cast<int>((ImGui::GetMousePos().x - at.x) / lx), 0, total - 1);
        std::string text = "line " + std::to_string(line) + ": " +
                           std::to_string(static_cast<std::size_t>(line) < log.stores.size()
                                              ? log.stores[static_cast<std::size_t>(line)]
                                              : 0) +
                           " stores";
        for (const vga::PortWrite& w : log.writes) {
            if (std::abs(w.line - line) <= 1) {
                text += "\n" + write_text(w);
            }
        }
        ImGui::SetTooltip("%s", text.c_str());
    }
    ImGui::Text("%zu port writes, %llu video stores; lines 0-%d shown, retrace %d-%d of %d",
                log.writes.size(), static_cast<unsigned long long>(log.store_count()),
                t.display_lines - 1, t.retrace_start_line, t.retrace_end_line, total);
    std::string listed;
    int n = 0;
    for (const vga::PortWrite& w : log.writes) {
        if (w.port == 0x3C9 && w.count == 1) {
            continue;  // one colour byte at a time: counted above, not listed
        }
        listed += (n ? ",  " : "") + write_text(w);
        if (++n == 8) {
            break;
        }
    }
    ImGui::TextWrapped("%s", listed.c_str());
    ImGui::End();
}

}  // namespace host
