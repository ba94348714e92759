#include "Simulation/FieldSim/Client/DebugMenu.h"

#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>
#include <vector>

#include "Audio/Audio.h"
#include "Engine/ClearPlace.h"
#include "Engine/GuiUtils.h"
#include "Simulation/FieldSim/Client/AgentInspector.h"
#include "Simulation/FieldSim/Client/BattleOrders.h"
#include "Simulation/FieldSim/Client/CameraDebug.h"
#include "Simulation/FieldSim/Client/CommandQueueTable.h"
#include "Simulation/FieldSim/Client/DebugControls.h"
#include "Simulation/FieldSim/Client/AgentOrders.h"
#include "Simulation/FieldSim/Client/ServerOrderWorld.h"
#include "Simulation/FieldSim/Server/Entities/Division/Division.h"
#include "Simulation/FieldSim/Server/FieldSimServer.h"

namespace {

void ApplyFlags(FieldSimServer& server, const FlagChanges& changes) {
    if (changes.set != 0) server.SetFlags(changes.set);
    if (changes.cleared != 0) server.ClearFlags(changes.cleared);
}

// The world offers single-bit tests only; the controls want the whole word.
u64 FlagsOf(const FieldSimServer& server) {
    u64 flags = 0;
    for (u64 bit = 1; bit != 0; bit <<= 1)
        if (server.TestFlags(bit)) flags |= bit;
    return flags;
}

// The room the window opens with: as wide as its widest lines, the camera's and the audio panel's; as
// tall as the lines above the sections, every section's header and the camera's section, the one
// opened to read the view: 3 lines of text, then a row each of run controls, "Fast forward >>>" and
// "Exit", then the eight headers.
glm::vec2 FirstUseContent() {
    const glm::vec2 camera = CameraSectionSize();
    const float height = 3.0f * ImGui::GetTextLineHeightWithSpacing() + 11.0f * ImGui::GetFrameHeightWithSpacing() + camera.y;
    return {std::max(camera.x, Audio::DebugPanelWidth()), height};
}

// Where the window stood before this battle: where it was left earlier in this run, else where the saved
// layout puts it (a saved place without a size at the size it opens with); none the first time.
std::optional<Rect> RememberedPlace(glm::vec2 first_use_size) {
    if (const ImGuiWindow* window = ImGui::FindWindowByName(DEBUG_MENU_TITLE))
        return Rect{window->Pos.x, window->Pos.y, window->Pos.x + window->SizeFull.x, window->Pos.y + window->SizeFull.y};
    const ImGuiWindowSettings* saved = ImGui::FindWindowSettings(ImHashStr(DEBUG_MENU_TITLE));
    if (saved == nullptr) return std::nullopt;
    const glm::vec2 pos{saved->Pos.x, saved->Pos.y};
    const glm::vec2 size = saved->Size.x > 0 && saved->Size.y > 0 ? glm::vec2(saved->Size.x, saved->Size.y) : first_use_size;
    return Rect{pos.x, pos.y, pos.x + size.x, pos.y + size.y};
}

}  // namespace

bool DrawOptions(FieldSimServer& server, std::span<const ecs::entity> selected_agents, bool& select_agents, bool& select_all_divs) {
    bool random_goto = false;
    if (ImGui::CollapsingHeader(CONTROL_OPTIONS_HEADER)) {
        ImGui::Checkbox("Select agents", &select_agents);
        ImGui::Checkbox("Select all divs", &select_all_divs);
        ImGui::Text("Selection: %lu", static_cast<unsigned long>(selected_agents.size()));
        if (!selected_agents.empty() && ImGui::Button(RANDOM_GOTO_BUTTON)) random_goto = true;
    }
    if (ImGui::CollapsingHeader(DRAW_OPTIONS_HEADER)) ApplyFlags(server, DrawFlagCheckboxes(FlagsOf(server), DRAW_OPTION_CHECKBOXES));
    return random_goto;
}

void DrawDivisionInspector(std::span<const ecs::entity> selected_divisions, const ecs::registry& reg) {
    if (selected_divisions.empty()) return;
    if (const Division* division = reg.try_get<Division>(selected_divisions.back())) {
        const Division copy = *division;
        copy.DrawImGui();
    }
}

DebugMenuResult DrawDebugMenu(bool& open, DebugGraphPlots& plots, const DebugMenuFrame& f) {
    DebugMenuResult result;
    // It opens where it covers no other window, preferably in the top-right corner, and never under the
    // pointer: a second click of the main menu's button that started the battle must not land on "Exit".
    // Where the room is short of its content, it opens smaller and scrolls.
    const ImVec2 display = ImGui::GetIO().DisplaySize;
    const std::vector<Rect> pointer = f.pointer ? std::vector<Rect>{{f.pointer->x, f.pointer->y, f.pointer->x, f.pointer->y}} : std::vector<Rect>{};
    std::vector<Rect> keep_clear(f.opening_windows.begin(), f.opening_windows.end());
    keep_clear.insert(keep_clear.end(), pointer.begin(), pointer.end());
    const glm::vec2 first_use = FirstUseWindowExtent(FirstUseContent());
    const Rect place = FirstClearPlace({display.x, display.y}, first_use, keep_clear, DEBUG_MENU_MARGIN);
    ImGui::SetNextWindowPos(ImVec2(place.x0, place.y0), ImGuiCond_FirstUseEver);
    ImGui::SetNextWindowSize(ImVec2(place.Width(), place.Height()), ImGuiCond_FirstUseEver);
    // The player's place from before stays where it leaves the battle's opening windows in view.
    if (const std::optional<Rect> remembered = f.opening ? RememberedPlace(first_use) : std::nullopt) {
        const Rect there = RememberedOrClearPlace({display.x, display.y}, *remembered, f.opening_windows, pointer, DEBUG_MENU_MARGIN);
        if (there.x0 != remembered->x0 || there.y0 != remembered->y0 || there.x1 != remembered->x1 || there.y1 != remembered->y1) {
            ImGui::SetNextWindowPos(ImVec2(there.x0, there.y0), ImGuiCond_Always);
            ImGui::SetNextWindowSize(ImVec2(there.Width(), there.Height()), ImGuiCond_Always);
        }
    }
    if (ImGui::Begin(DEBUG_MENU_TITLE, &open)) {
        // Opened near the right edge, it would be left off a window made narrower: it comes back whole.
        const ImVec2 pos = ImGui::GetWindowPos(), size = ImGui::GetWindowSize();
        const glm::vec2 kept = KeptOnDisplay({pos.x, pos.y}, {size.x, size.y}, {display.x, display.y});
        if (kept != glm::vec2(pos.x, pos.y)) ImGui::SetWindowPos(ImVec2(kept.x, kept.y));
        ImGui::Text("FPS : %f", static_cast<double>(f.fps));
        ImGui::Text("Dt  : %fms", static_cast<double>(f.dt_ms));
        ImGui::Text("Tick: %lu", static_cast<unsigned long>(f.server.GetTick()));
        ApplyFlags(f.server, DrawRunControls(FlagsOf(f.server), f.fast_forward));
        if (ImGui::Button("Exit")) result.exit = true;
        DrawCameraSection(f.camera);
        if (DrawOptions(f.server, f.selected_agents, f.select_agents, f.select_all_divs)) {
            ServerOrderWorld world(f.server);
            RandomGoTo(f.selected_agents, world);
        }
        DrawGraphs(plots, f.stats, f.frame_samples, f.frame_times);
        DrawAgentInspector(f.selected_agents, f.server.GetRegistry());
        if (ImGui::CollapsingHeader(DIVISION_HEADER)) DrawDivisionInspector(f.selected_divisions, std::as_const(f.server).GetRegistry());
        DrawCommandQueue(f.server);
        if (ImGui::CollapsingHeader(AUDIO_HEADER) && f.audio != nullptr) f.audio->DrawDebugPanel();
    }
    ImGui::End();
    return result;
}
