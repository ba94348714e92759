#include "Simulation/FieldSim/Server/Entities/Division/AI/DivisionInfantryAI.h"

// Bodies follow; declarations are final.
DivisionStatus DivisionInfantryAI::GetStatus() const { return DivisionStatus::IDLE; }
void DivisionInfantryAI::OnCommand(SimContext&, ecs::entity, const SimCommand&) {}
void DivisionInfantryAI::Step(SimContext&, ecs::entity) {}
DivisionInfantryAI::Event DivisionInfantryAI::ComputeEvent(SimContext&, ecs::entity, const Division&) const { return E_NOP{}; }
void DivisionInfantryAI::DrawImGui() const {}
const char* DivisionInfantryAI::StateName(const State& state)
{
    return std::visit([](const auto& s) { return s.name; }, state);
}
const char* DivisionInfantryAI::EventName(const Event& event)
{
    return std::visit([](const auto& e) { return e.name; }, event);
}
