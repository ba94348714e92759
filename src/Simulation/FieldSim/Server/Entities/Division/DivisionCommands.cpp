// Pre-steps and handlers of the division orders.
//
// STUB: kept empty until Division lands. The reform and attack pre-steps are to call
// Division::PrepareCommand, take a DivisionSnapshot and start Division::ComputeReformSlots with
// std::async (attack: on the front Division::GetFacingSegment gives toward the target's centre of
// mass); every handler calls Division::OnCommand with the slots it is given.
#include "Simulation/FieldSim/Server/SimCommandSteps.h"

namespace {
std::future<AgentSlots> NoSlots()
{
    std::promise<AgentSlots> none;
    none.set_value({});
    return none.get_future();
}
} // namespace

std::optional<std::future<AgentSlots>> PrepareCommand(const SimContext&, const SimCommandDivisionReform&)
{
    return NoSlots();
}

std::optional<std::future<AgentSlots>> PrepareCommand(const SimContext&, const SimCommandDivisionGoto&)
{
    return std::nullopt;
}

std::optional<std::future<AgentSlots>> PrepareCommand(const SimContext&, const SimCommandDivisionAttack&)
{
    return NoSlots();
}

void RunCommand(SimContext&, const SimCommandDivisionReform&, AgentSlots&) {}
void RunCommand(SimContext&, const SimCommandDivisionGoto&, AgentSlots&) {}
void RunCommand(SimContext&, const SimCommandDivisionAttack&, AgentSlots&) {}
