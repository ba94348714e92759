/*
 * Implements the battle's dispatch: Prepare and Run visit the order and call the per-kind overload
 * for its type. The agent go-to kind needs no pre-step.
 */
#include "Simulation/FieldSim/Server/SimCommandSteps.h"

#include "Simulation/FieldSim/Server/Entities/Agent/AI/AgentAI.h"

BattleCommandSteps& BattleCommandSteps::Instance()
{
    // A function-local static, built on the first call; C++11 and later make that first
    // construction thread-safe.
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

void RunCommand(SimContext& ctx, const SimCommandAgentGoTo& cmd, AgentSlots&)
{
    ctx.reg.get<component::AgentAI>(cmd.id).GoTo(cmd.goal);
}
