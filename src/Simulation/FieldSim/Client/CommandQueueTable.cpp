#include "Simulation/FieldSim/Client/CommandQueueTable.h"

#include <imgui.h>

i64 TicksToLive(u64 exec_tick, u64 current_tick) {
    return exec_tick >= current_tick ? static_cast<i64>(exec_tick - current_tick) : -static_cast<i64>(current_tick - exec_tick);
}

void DrawCommandQueue(std::span<const CommandRow> queue, u64 current_tick) {
    if (!ImGui::CollapsingHeader(COMMAND_QUEUE_HEADER)) return;
    ImGui::Text("Size %lu", static_cast<unsigned long>(queue.size()));
    if (!ImGui::BeginTable("", 4, ImGuiTableFlags_SizingFixedFit | ImGuiTableFlags_Borders)) return;
    ImGui::TableSetupColumn("id");
    ImGui::TableSetupColumn("ExecTick (TTL)");
    ImGui::TableSetupColumn("cmd");
    ImGui::TableSetupColumn("data");
    ImGui::TableHeadersRow();
    for (auto it = queue.rbegin(); it != queue.rend(); ++it) {
        ImGui::TableNextRow();
        ImGui::TableNextColumn();
        ImGui::Text("%lu", static_cast<unsigned long>(it->id));
        ImGui::TableNextColumn();
        ImGui::Text("%lu (%ld)", static_cast<unsigned long>(it->exec_tick), static_cast<long>(TicksToLive(it->exec_tick, current_tick)));
        ImGui::TableNextColumn();
        ImGui::Text("%s", it->name.c_str());
        ImGui::TableNextColumn();
        ImGui::Text("%s", it->data.c_str());
    }
    ImGui::EndTable();
}
