/*
 * Forwards each operation through std::visit to whichever machine the variant holds, so callers
 * drive infantry and archer divisions alike.
 */
#include "Simulation/FieldSim/Server/Entities/Division/AI/DivisionAI.h"

DivisionStatus DivisionAI::GetStatus() const
{
    return std::visit([](const auto& ai) { return ai.GetStatus(); }, AsVariant());
}

void DivisionAI::OnCommand(SimContext& ctx, ecs::entity self, const SimCommand& cmd)
{
    std::visit([&](auto& ai) { ai.OnCommand(ctx, self, cmd); }, AsVariant());
}

void DivisionAI::Step(SimContext& ctx, ecs::entity self)
{
    std::visit([&](auto& ai) { ai.Step(ctx, self); }, AsVariant());
}

void DivisionAI::DrawImGui() const
{
    std::visit([](const auto& ai) { ai.DrawImGui(); }, AsVariant());
}
