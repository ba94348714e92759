#include "Simulation/FieldSim/Server/SimCommandSteps.h"

BattleCommandSteps& BattleCommandSteps::Instance()
{
    static BattleCommandSteps steps;
    return steps;
}

std::optional<std::future<AgentSlots>> BattleCommandSteps::Prepare(SimContext ctx, const SimCommand& cmd)
{
    return std::visit([&](const auto& c) { return PrepareCommand(ctx, c); }, cmd);
}

void BattleCommandSteps::Run(SimContext& ctx, const SimCommand& cmd, AgentSlots& slots)
{
    std::visit([&](const auto& c) { RunCommand(ctx, c, slots); }, cmd);
}

std::optional<std::future<AgentSlots>> PrepareCommand(const SimContext&, const SimCommandAgentGoTo&)
{
    return std::nullopt;
}

void RunCommand(SimContext&, const SimCommandAgentGoTo&, AgentSlots&)
{
    // Wired to component::AgentAI::GoTo when the agent's task stack lands.
}
