// The inspector's watchpoints and look-back panel.
#include "host/inspector/watch_panel.hpp"

#include <imgui.h>

#include <algorithm>
#include <cstdio>
#include <string>

namespace host {

WatchPanel::~WatchPanel() {
    if (picture_) {
        SDL_DestroyTexture(picture_);
    }
}

void WatchPanel::upload_picture(const vga::Frame& picture) {
    if (picture.number == picture_number_ && picture_) {
        return;
    }
    if (!picture_ || picture_w_ != picture.width || picture_h_ != picture.height) {
        if (picture_) {
            SDL_DestroyTexture(picture_);
        }
        picture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STREAMING,
                                     picture.width, picture.height);
        picture_w_ = picture.width;
        picture_h_ = picture.height;
        if (picture_) {
            SDL_SetTextureBlendMode(picture_, SDL_BLENDMODE_NONE);
        }
    }
    if (!picture_) {
        return;
    }
    rgba_.resize(static_cast<std::size_t>(picture.width) * picture.height * 4);
    for (int y = 0; y < picture.height; ++y) {
        picture.row_rgb(y, rgba_.data() + static_cast<std::size_t>(y) * picture.width * 4, true);
    }
    SDL_UpdateTexture(picture_, nullptr, rgba_.data(), 4 * picture.width);
    picture_number_ = picture.number;
}

Events WatchPanel::draw(const Inspection& in, const SDL_Rect& r) {
    Events request;
    ImGui::SetNextWindowPos(ImVec2(static_cast<float>(r.x), static_cast<float>(r.y)),
                            ImGuiCond_Always);
    ImGui::SetNextWindowSize(ImVec2(static_cast<float>(r.w), static_cast<float>(r.h)),
                             ImGuiCond_Always);
    ImGui::Begin("Watchpoints and look-back", nullptr,
                 ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoResize | ImGuiWindowFlags_NoCollapse |
                     ImGuiWindowFlags_NoSavedSettings);
    const bool picture = in.look_back.shown && in.picture.width > 0;
    const float picture_w = picture ? std::min(160.0f, ImGui::GetContentRegionAvail().x / 3) : 0;
    ImGui::BeginGroup();
    ImGui::PushTextWrapPos(ImGui::GetCursorPosX() + ImGui::GetContentRegionAvail().x - picture_w);
    if (in.stop) {
        ImGui::PushStyleColor(ImGuiCol_Text, watch_stop_colour);
        ImGui::TextWrapped("Stopped after %s at line %d (%s, hit %llu).%s", in.stop->write.c_str(),
                           in.stop->line, in.stop->watchpoint.c_str(),
                           static_cast<unsigned long long>(in.stop->hit),
                           in.time.paused ? " Step: on to the next frame or hit." : "");
        ImGui::PopStyleColor();
    }
    // The list, each with its remove button.
    std::vector<std::string> list = in.watchpoints;
    for (std::size_t i = 0; i < list.size(); ++i) {
        ImGui::PushID(static_cast<int>(i));
        if (i > 0) {
            ImGui::SameLine();
        }
        if (ImGui::SmallButton(("x " + list[i]).c_str())) {
            std::vector<std::string> rest = list;
            rest.erase(rest.begin() + static_cast<std::ptrdiff_t>(i));
            request.watchpoints = rest;
        }
        ImGui::PopID();
    }
    if (list.empty()) {
        ImGui::TextDisabled("no watchpoints");
    }
    ImGui::SetNextItemWidth(120);
    const bool entered =
        ImGui::InputTextWithHint("##watch", "CR0C, 3C9h=3F, mem:0-3E7F", entry_.data(),
                                 entry_.size(), ImGuiInputTextFlags_EnterReturnsTrue);
    ImGui::SameLine();
    if ((ImGui::Button("Watch") || entered) && entry_[0] != 0) {
        list.emplace_back(entry_.data());
        request.watchpoints = list;
        entry_[0] = 0;
    }
    if (!in.watch_error.empty()) {
        ImGui::PushStyleColor(ImGuiCol_Text, watch_stop_colour);
        ImGui::TextWrapped("%s", in.watch_error.c_str());
        ImGui::PopStyleColor();
    }
    // The look-back, while paused.
    const int frames = static_cast<int>(in.look_back.frames);
    if (!in.time.paused && frames == 0) {
        // Nothing kept: --inspect-frames' pictures, or the window's first frame.
    } else if (!in.time.paused) {
        ImGui::TextDisabled("look-back: %d frames kept, %.1f MiB; pause to look", frames,
                            static_cast<double>(in.look_back.bytes) / (1 << 20));
    } else {
        int back = ImGui::IsAnyItemActive() ? back_ : static_cast<int>(in.look_back.back);
        if (ImGui::ArrowButton("older", ImGuiDir_Left)) {
            back = std::min(back + 1, frames);
            request.look_back = back;
        }
        ImGui::SameLine();
        if (ImGui::ArrowButton("newer", ImGuiDir_Right)) {
            back = std::max(back - 1, 0);
            request.look_back = back;
        }
        ImGui::SameLine();
        ImGui::SetNextItemWidth(std::max(60.0f, ImGui::GetContentRegionAvail().x - picture_w));
        if (ImGui::SliderInt("##back", &back, 0, frames, back == 0 ? "now" : "%d frames back",
                             ImGuiSliderFlags_AlwaysClamp)) {
            request.look_back = back;
        }
        back_ = back;
        ImGui::TextDisabled("look-back: %d frames, %.1f MiB%s", frames,
                            static_cast<double>(in.look_back.bytes) / (1 << 20),
                            in.look_back.shown ? "; shown as at its display end" : "");
    }
    ImGui::PopTextWrapPos();
    ImGui::EndGroup();
    if (picture) {
        upload_picture(in.picture);
        ImGui::SameLine();
        const float h = picture_w * static_cast<float>(in.picture.height) /
                        static_cast<float>(std::max(1, in.picture.width)) *
                        static_cast<float>(in.picture.aspect_y) /
                        static_cast<float>(std::max(1, in.picture.aspect_x));
        ImGui::Image(static_cast<ImTextureID>(picture_), ImVec2(picture_w, h));
    }
    ImGui::End();
    return request;
}

void mark_watch_stop(const Inspection& in, ImDrawList* draw, float at_x, float at_y, float line_w,
                     float h) {
    if (!in.stop) {
        return;
    }
    const float x = at_x + static_cast<float>(in.stop->line) * line_w;
    draw->AddRectFilled(ImVec2(x - 1, at_y), ImVec2(x + 2, at_y + h), watch_stop_colour);
}

}  // namespace host
