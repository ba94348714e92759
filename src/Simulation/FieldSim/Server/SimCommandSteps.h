#pragma once
// What each kind of order does: its pre-step, run by the command queue in the first tick that sees
// the order, and its handler, run at the order's tick.
//
// The battle uses BattleCommandSteps, which dispatches on the order's kind to the per-kind functions
// below. The queue takes its steps as a parameter so that its bookkeeping (stamps, order, drops,
// pending computations) can be exercised on its own.
#include <future>
#include <optional>

#include "Simulation/FieldSim/Server/Entities/Division/AgentSlots.h"
#include "Simulation/FieldSim/Server/SimCommand.h"
#include "Simulation/FieldSim/Server/SimContext.h"

class SimCommandSteps {
public:
    virtual ~SimCommandSteps() = default;

    // The pre-step. An order whose kind uses slots (CommandUsesSlots) returns the computation of its
    // AgentSlots, started asynchronously on copies; other kinds return nothing.
    virtual std::optional<std::future<AgentSlots>> Prepare(SimContext ctx, const SimCommand& cmd) = 0;

    // The handler. slots holds the finished computation's result for kinds that use slots, and is
    // empty for the others.
    virtual void Run(SimContext& ctx, const SimCommand& cmd, AgentSlots& slots) = 0;
};

class BattleCommandSteps final : public SimCommandSteps {
public:
    // The one instance every battle's queue uses (it keeps no state).
    static BattleCommandSteps& Instance();

    std::optional<std::future<AgentSlots>> Prepare(SimContext ctx, const SimCommand& cmd) override;
    void Run(SimContext& ctx, const SimCommand& cmd, AgentSlots& slots) override;
};

// --- Per-kind steps -------------------------------------------------------------------------------

// Division orders (Entities/Division/DivisionCommands.cpp).
std::optional<std::future<AgentSlots>> PrepareCommand(const SimContext& ctx, const SimCommandDivisionReform& cmd);
std::optional<std::future<AgentSlots>> PrepareCommand(const SimContext& ctx, const SimCommandDivisionGoto& cmd);
std::optional<std::future<AgentSlots>> PrepareCommand(const SimContext& ctx, const SimCommandDivisionAttack& cmd);
void RunCommand(SimContext& ctx, const SimCommandDivisionReform& cmd, AgentSlots& slots);
void RunCommand(SimContext& ctx, const SimCommandDivisionGoto& cmd, AgentSlots& slots);
void RunCommand(SimContext& ctx, const SimCommandDivisionAttack& cmd, AgentSlots& slots);

// Agent orders (SimCommandSteps.cpp): no pre-step; the handler sends the agent to its goal.
std::optional<std::future<AgentSlots>> PrepareCommand(const SimContext& ctx, const SimCommandAgentGoTo& cmd);
void RunCommand(SimContext& ctx, const SimCommandAgentGoTo& cmd, AgentSlots& slots);
