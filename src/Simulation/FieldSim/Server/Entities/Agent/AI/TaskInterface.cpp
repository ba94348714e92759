/*
 * Draws the start tick that every task's debug view shows first.
 */
#include "Simulation/FieldSim/Server/Entities/Agent/AI/TaskInterface.h"

#include <imgui.h>

namespace AITask {

void TaskInterface::DrawImGui()
{
    ImGui::Text("m_start_tick : %lu", static_cast<unsigned long>(m_start_tick));
}

} // namespace AITask
