// Pre-steps and handlers of the division orders.
//
// Reform and attack orders: the pre-step sizes the formation to the living agents, copies what the
// slot assignment needs into a DivisionSnapshot and starts Division::ComputeReformSlots on it with
// std::async (always on a thread of its own); the computation has the whole delay up to the order's
// tick to finish off the main thread. The handler hands the finished slots to Division::OnCommand.
// Go-to orders need no slots.
#include <future>
#include <utility>

#include "Simulation/FieldSim/Server/Entities/Division/Division.h"
#include "Simulation/FieldSim/Server/SimCommandSteps.h"

namespace {

std::future<AgentSlots> StartSlotComputation(DivisionSnapshot snapshot, const Segment& front)
{
    // The task owns its copies: nothing it reads can change under it. Launched on its own thread at
    // once, so that the work is done by the order's tick rather than deferred to the wait there.
    return std::async(std::launch::async,
                      [snapshot = std::move(snapshot), front] { return Division::ComputeReformSlots(snapshot, front); });
}

} // namespace

std::optional<std::future<AgentSlots>> PrepareCommand(const SimContext& ctx, const SimCommandDivisionReform& cmd)
{
    Division& division = ctx.reg.get<Division>(cmd.id);
    division.PrepareCommand(cmd);
    return StartSlotComputation(division.TakeSnapshot(ctx.reg), cmd.formation);
}

std::optional<std::future<AgentSlots>> PrepareCommand(const SimContext&, const SimCommandDivisionGoto&)
{
    return std::nullopt;
}

std::optional<std::future<AgentSlots>> PrepareCommand(const SimContext& ctx, const SimCommandDivisionAttack& cmd)
{
    Division& division = ctx.reg.get<Division>(cmd.id);
    division.PrepareCommand(cmd);
    const glm::vec2 target = ctx.reg.get<Division>(cmd.target).GetCenterOfMass();
    const Segment front = division.GetFacingSegment(target);
    return StartSlotComputation(division.TakeSnapshot(ctx.reg), front);
}

void RunCommand(SimContext& ctx, const SimCommandDivisionReform& cmd, AgentSlots& slots)
{
    ctx.reg.get<Division>(cmd.id).OnCommand(ctx, cmd.id, cmd, slots);
}

void RunCommand(SimContext& ctx, const SimCommandDivisionGoto& cmd, AgentSlots& slots)
{
    ctx.reg.get<Division>(cmd.id).OnCommand(ctx, cmd.id, cmd, slots);
}

void RunCommand(SimContext& ctx, const SimCommandDivisionAttack& cmd, AgentSlots& slots)
{
    ctx.reg.get<Division>(cmd.id).OnCommand(ctx, cmd.id, cmd, slots);
}
