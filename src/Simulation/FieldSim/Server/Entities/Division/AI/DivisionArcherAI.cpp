#include "Simulation/FieldSim/Server/Entities/Division/AI/DivisionArcherAI.h"

// Bodies follow; declarations are final.
DivisionArcherAI::DivisionArcherAI(float range) : m_range(range) {}
DivisionStatus DivisionArcherAI::GetStatus() const { return DivisionStatus::IDLE; }
void DivisionArcherAI::OnCommand(SimContext&, ecs::entity, const SimCommand&) {}
void DivisionArcherAI::Step(SimContext&, ecs::entity) {}
DivisionArcherAI::Event DivisionArcherAI::ComputeEvent(SimContext&, ecs::entity) const { return Event::NOP; }
DivisionArcherAI::Event DivisionArcherAI::NextEvent(SimContext&, ecs::entity) const { return Event::NOP; }
void DivisionArcherAI::DrawImGui() const {}
const char* DivisionArcherAI::StateName(State) { return "Unknown State"; }
const char* DivisionArcherAI::EventName(Event) { return "Unknown Event"; }
