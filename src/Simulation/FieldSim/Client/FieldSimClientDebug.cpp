// The battle screen's "Debug Menu": the window itself is a building block; the screen lends it its
// world, camera, samples, selection and switches for the frame, and where its other windows and the
// pointer stand, and acts on "Exit".
#include <imgui.h>

#include <optional>
#include <vector>

#include "Engine/Engine.h"
#include "Simulation/FieldSim/Client/DebugMenu.h"
#include "Simulation/FieldSim/Client/FieldSimClient.h"
#include "Simulation/FieldSim/Client/OpeningWindows.h"

void FieldSimClient::DrawDebugMenu() {
    const ImGuiIO& io = ImGui::GetIO();
    const ImGuiStyle& style = ImGui::GetStyle();
    const float deployment_width = m_show_deployment ? DeploymentWindowWidth() : 0.0f;
    const std::vector<Rect> opening = OpeningWindowRects({io.DisplaySize.x, io.DisplaySize.y}, deployment_width, static_cast<i32>(m_deck.size()),
                                                         {style.WindowPadding.x, style.WindowPadding.y}, style.ScrollbarSize);
    std::optional<glm::vec2> pointer;
    if (ImGui::IsMousePosValid()) pointer = glm::vec2(io.MousePos.x, io.MousePos.y);
    const DebugMenuFrame frame{m_server,
                               m_camera,
                               &m_engine->GetAudio(),
                               m_engine->GetFPS(),
                               m_engine->GetDeltaTime(),
                               m_engine->GetFrameTimes(),
                               m_stats,
                               m_frame_times,
                               m_selected_agents,
                               m_selected_div_ids,
                               m_fast_forward,
                               m_select_agents,
                               m_select_all_divs,
                               opening,
                               pointer,
                               !m_debug_menu_opened};
    m_debug_menu_opened = true;
    const bool agent_mode = m_select_agents;
    const bool exit = ::DrawDebugMenu(m_show_debug_menu, m_plots, frame).exit;
    // The rings stand for what the mode selects: while paused no tick would redraw them.
    if (m_select_agents != agent_mode) RefreshSelection();
    if (exit) ExitBattle();
}
