#pragma once
// Runs immediate-mode editors headless (no window, no GL) and drags their widgets with a fake mouse.
#include <imgui.h>

#include <functional>

class ImGuiDriver {
public:
    ImGuiDriver()
    {
        m_context = ImGui::CreateContext();
        ImGuiIO& io = ImGui::GetIO();
        io.IniFilename = nullptr;
        io.DisplaySize = ImVec2(800, 600);
        io.DeltaTime = 1.0f / 60.0f;
        unsigned char* pixels = nullptr;
        int w = 0, h = 0;
        io.Fonts->GetTexDataAsRGBA32(&pixels, &w, &h);
    }
    ~ImGuiDriver() { ImGui::DestroyContext(m_context); }
    ImGuiDriver(const ImGuiDriver&) = delete;
    ImGuiDriver& operator=(const ImGuiDriver&) = delete;

    // One frame with `draw` inside a window at the origin; returns what draw returned.
    bool Frame(const std::function<bool()>& draw)
    {
        ImGui::NewFrame();
        ImGui::SetNextWindowPos(ImVec2(0, 0));
        ImGui::SetNextWindowSize(ImVec2(400, 500));
        ImGui::Begin("editor");
        const bool result = draw();
        m_last_min = ImGui::GetItemRectMin();
        m_last_max = ImGui::GetItemRectMax();
        ImGui::End();
        ImGui::EndFrame();
        return result;
    }

    // Drags the widget at `at` by dx pixels over three frames and returns what draw reported in the last.
    bool Drag(ImVec2 at, float dx, const std::function<bool()>& draw)
    {
        ImGuiIO& io = ImGui::GetIO();
        io.MousePos = at;
        io.MouseDown[0] = false;
        Frame(draw);
        io.MouseDown[0] = true;
        Frame(draw);
        io.MousePos = ImVec2(at.x + dx, at.y);
        const bool changed = Frame(draw);
        io.MouseDown[0] = false;
        Frame(draw);
        return changed;
    }

    // Centre of the last item drawn by the previous frame, moved up by `rows_up` widget rows.
    ImVec2 LastItemCentre(int rows_up = 0) const
    {
        const float row = ImGui::GetFrameHeight() + ImGui::GetStyle().ItemSpacing.y;
        return ImVec2((m_last_min.x + m_last_max.x) * 0.5f, (m_last_min.y + m_last_max.y) * 0.5f - row * rows_up);
    }

private:
    ImGuiContext* m_context = nullptr;
    ImVec2 m_last_min{}, m_last_max{};
};
