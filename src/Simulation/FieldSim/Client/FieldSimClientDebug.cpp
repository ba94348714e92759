// The battle screen's "Debug Menu": run controls, camera, options and debug layers, the timing graphs,
// the agent and division inspectors, the command queue and the audio panel.
#include <imgui.h>

#include <array>

#include "Engine/Engine.h"
#include "Engine/Gui/LinePlot.h"
#include "Simulation/FieldSim/Client/AgentInspector.h"
#include "Simulation/FieldSim/Client/AgentOrders.h"
#include "Simulation/FieldSim/Client/CameraDebug.h"
#include "Simulation/FieldSim/Client/CommandQueueTable.h"
#include "Simulation/FieldSim/Client/DebugControls.h"
#include "Simulation/FieldSim/Client/FieldSimClient.h"
#include "Simulation/FieldSim/Client/ServerOrderWorld.h"

namespace {

constexpr const char* DEBUG_MENU_TITLE = "Debug Menu";

// The server graphs' lines, in the order of their labels.
constexpr std::array<GraphLine<ServerStats>, 15> SERVER_SYSTEM_STATS_LINES{{
    {SERVER_SYSTEM_STATS_LABELS[0], &ServerStats::step},
    {SERVER_SYSTEM_STATS_LABELS[1], &ServerStats::kdtree_agents},
    {SERVER_SYSTEM_STATS_LABELS[2], &ServerStats::kdtree_divs},
    {SERVER_SYSTEM_STATS_LABELS[3], &ServerStats::execute_cmds},
    {SERVER_SYSTEM_STATS_LABELS[4], &ServerStats::physics},
    {SERVER_SYSTEM_STATS_LABELS[5], &ServerStats::ai},
    {SERVER_SYSTEM_STATS_LABELS[6], &ServerStats::borders},
    {SERVER_SYSTEM_STATS_LABELS[7], &ServerStats::obstacles},
    {SERVER_SYSTEM_STATS_LABELS[8], &ServerStats::projectiles},
    {SERVER_SYSTEM_STATS_LABELS[9], &ServerStats::health},
    {SERVER_SYSTEM_STATS_LABELS[10], &ServerStats::deaths},
    {SERVER_SYSTEM_STATS_LABELS[11], &ServerStats::divisions},
    {SERVER_SYSTEM_STATS_LABELS[12], &ServerStats::battle_ai},
    {SERVER_SYSTEM_STATS_LABELS[13], &ServerStats::audio},
    {SERVER_SYSTEM_STATS_LABELS[14], &ServerStats::hooks},
}};
constexpr std::array<GraphLine<ServerStats>, 3> SERVER_STATS_LINES{{
    {SERVER_STATS_LABELS[0], &ServerStats::step},
    {SERVER_STATS_LABELS[1], &ServerStats::delay},
    {SERVER_STATS_LABELS[2], &ServerStats::render},
}};

// Every bit of the world's flags word that the menu shows.
u64 ReadFlags(const FieldSimServer& server) {
    u64 flags = 0;
    for (u64 bit = 1; bit <= SIM_DEPLOYMENT; bit <<= 1)
        if (server.TestFlags(bit)) flags |= bit;
    return flags;
}

void Apply(FieldSimServer& server, const FlagChanges& changes) {
    if (changes.set != 0) server.SetFlags(changes.set);
    if (changes.cleared != 0) server.ClearFlags(changes.cleared);
}

}  // namespace

void FieldSimClient::DrawDebugMenu() {
    if (ImGui::Begin(DEBUG_MENU_TITLE, &m_show_debug_menu)) {
        ImGui::Text("FPS : %f", m_engine->GetFPS());
        ImGui::Text("Dt  : %fms", m_engine->GetDeltaTime());
        ImGui::Text("Tick: %lu", static_cast<unsigned long>(m_server.GetTick()));
        Apply(m_server, DrawRunControls(ReadFlags(m_server), m_fast_forward));
        if (ImGui::Button("Exit")) ExitBattle();
        DrawCameraSection(m_camera);
        DrawOptions();
        DrawGraphs();
        DrawAgentInspector();
        if (ImGui::CollapsingHeader("Division")) DrawDivisionInspector();
        DrawCommandQueue();
        if (ImGui::CollapsingHeader("Audio")) m_engine->GetAudio().DrawDebugPanel();
    }
    ImGui::End();
}

void FieldSimClient::DrawOptions() {
    if (ImGui::CollapsingHeader("Control Options")) {
        ImGui::Checkbox("Select agents", &m_select_agents);
        ImGui::Checkbox("Select all divs", &m_select_all_divs);
        ImGui::Text("Selection: %lu", static_cast<unsigned long>(m_selected_agents.size()));
        if (!m_selected_agents.empty() && ImGui::Button(RANDOM_GOTO_BUTTON)) {
            ServerOrderWorld world(m_server);
            RandomGoTo(m_selected_agents, world);
        }
    }
    if (ImGui::CollapsingHeader(DRAW_OPTIONS_HEADER)) Apply(m_server, DrawFlagCheckboxes(ReadFlags(m_server), DRAW_OPTION_CHECKBOXES));
}

void FieldSimClient::DrawGraphs() {
    if (ImGui::CollapsingHeader(GRAPHS_HEADER)) {
        DrawRingGraph<ServerStats>(*m_system_stats_plot, m_stats, SERVER_SYSTEM_STATS_LINES);
        DrawRingGraph<ServerStats>(*m_server_stats_plot, m_stats, SERVER_STATS_LINES);
        DrawRingGraph<FrameSample>(*m_delta_plot, m_frame_times, DELTA_GRAPH_LINES);
    }
    // Only while the menu is open: a collapsed menu stops the frame-time samples.
    m_frame_times.Add(FrameSampleOf(m_engine->GetFrameTimes()));
}

void FieldSimClient::DrawAgentInspector() { ::DrawAgentInspector(m_selected_agents, m_server.GetRegistry()); }

void FieldSimClient::DrawDivisionInspector() {
    if (m_selected_div_ids.empty()) return;
    if (const Division* d = m_server.GetRegistry().try_get<Division>(m_selected_div_ids.back())) {
        const Division copy = *d;
        copy.DrawImGui();
    }
}

void FieldSimClient::DrawCommandQueue() {
    const std::vector<SimCommandEntry> queue = m_server.GetCommandQueue();
    std::vector<CommandRow> rows;
    rows.reserve(queue.size());
    for (const SimCommandEntry& e : queue) rows.push_back({e.id, e.exec_tick, SimCommandName(e.command), SimCommandToString(e.command)});
    ::DrawCommandQueue(rows, m_server.GetTick());
}
