#pragma once
// A GUI context with no renderer behind it: the font atlas is built, so tests can begin frames and render
// them into draw data they read. Plain geometry (no anti-aliasing) keeps vertices countable.
#include <imgui.h>

inline void CreateHeadlessGuiContext(ImVec2 display_size, bool plain_geometry = true)
{
    ImGui::CreateContext();
    ImGuiIO& io = ImGui::GetIO();
    io.IniFilename = nullptr;
    io.DisplaySize = display_size;
    io.DeltaTime = 1.0f / 60.0f;
    unsigned char* pixels = nullptr;
    int w = 0, h = 0;
    io.Fonts->GetTexDataAsRGBA32(&pixels, &w, &h);
    if (plain_geometry) {
        ImGui::GetStyle().AntiAliasedLines = false;
        ImGui::GetStyle().AntiAliasedFill = false;
    }
}
