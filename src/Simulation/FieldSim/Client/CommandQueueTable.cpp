/*
 * Turns the world's pending commands into rows of text and draws them as a four-column table under
 * the "Cmd Queue" header. Each DrawCommandQueue overload checks the header first, so rows are
 * built only while it is open. The entry overloads convert through CommandRowOf, and every
 * overload ends in the one DrawTable, which walks the queue from its back.
 */
#include "Simulation/FieldSim/Client/CommandQueueTable.h"

#include <imgui.h>

#include <vector>

#include "Simulation/FieldSim/Server/FieldSimServer.h"
#include "Simulation/FieldSim/Server/SimCommand.h"

namespace {

void DrawTable(std::span<const CommandRow> queue, u64 current_tick) {
    ImGui::Text("Size %lu", static_cast<unsigned long>(queue.size()));
    // BeginTable returns false when the table is hidden or clipped, and EndTable must then not be
    // called, so the function returns early.
    if (!ImGui::BeginTable("", 4, ImGuiTableFlags_SizingFixedFit | ImGuiTableFlags_Borders)) return;
    ImGui::TableSetupColumn("id");
    ImGui::TableSetupColumn("ExecTick (TTL)");
    ImGui::TableSetupColumn("cmd");
    // The fields take the room the others leave and wrap there: a re-form's two points are wider than
    // the window, and a fixed column would be cut at its edge.
    ImGui::TableSetupColumn("data", ImGuiTableColumnFlags_WidthStretch);
    ImGui::TableHeadersRow();
    // The loop runs in reverse because the snapshot holds the first order to run at its back, and
    // that order should be drawn on top.
    for (auto it = queue.rbegin(); it != queue.rend(); ++it) {
        ImGui::TableNextRow();
        ImGui::TableNextColumn();
        ImGui::Text("%lu", static_cast<unsigned long>(it->id));
        ImGui::TableNextColumn();
        ImGui::Text("%lu (%ld)", static_cast<unsigned long>(it->exec_tick), static_cast<long>(TicksToLive(it->exec_tick, current_tick)));
        ImGui::TableNextColumn();
        ImGui::Text("%s", it->name.c_str());
        ImGui::TableNextColumn();
        ImGui::TextWrapped("%s", it->data.c_str());
    }
    ImGui::EndTable();
}

}  // namespace

CommandRow CommandRowOf(const SimCommandEntry& entry) {
    return {entry.id, entry.exec_tick, SimCommandName(entry.command), SimCommandToString(entry.command)};
}

i64 TicksToLive(u64 exec_tick, u64 current_tick) {
    // The smaller value is subtracted from the larger so the unsigned subtraction never wraps. An
    // exec tick of 105 at tick 100 gives 5, and an exec tick of 98 gives -2.
    return exec_tick >= current_tick ? static_cast<i64>(exec_tick - current_tick) : -static_cast<i64>(current_tick - exec_tick);
}

void DrawCommandQueue(std::span<const CommandRow> queue, u64 current_tick) {
    if (ImGui::CollapsingHeader(COMMAND_QUEUE_HEADER)) DrawTable(queue, current_tick);
}

namespace {

void DrawEntries(std::span<const SimCommandEntry> queue, u64 current_tick) {
    std::vector<CommandRow> rows;
    rows.reserve(queue.size());
    // All rows are built before drawing, so their strings stay alive until DrawTable has printed
    // them.
    for (const SimCommandEntry& entry : queue) rows.push_back(CommandRowOf(entry));
    DrawTable(rows, current_tick);
}

}  // namespace

void DrawCommandQueue(std::span<const SimCommandEntry> queue, u64 current_tick) {
    // The texts are built only while the header is open: the queue may be long.
    if (ImGui::CollapsingHeader(COMMAND_QUEUE_HEADER)) DrawEntries(queue, current_tick);
}

void DrawCommandQueue(const FieldSimServer& server) {
    if (!ImGui::CollapsingHeader(COMMAND_QUEUE_HEADER)) return;
    // The queue is copied out of the server only after the header check has passed.
    const std::vector<SimCommandEntry> queue = server.GetCommandQueue();
    DrawEntries(queue, server.GetTick());
}
