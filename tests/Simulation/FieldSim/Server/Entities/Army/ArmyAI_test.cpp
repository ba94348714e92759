#include "Simulation/FieldSim/Server/Entities/Army/ArmyAI.h"

#include <gtest/gtest.h>

#include <tuple>
#include <vector>

namespace {

TEST(ArmyAIAttackClock, OneTryPerDivisionPer200Ticks)
{
    ArmyAI ai;
    const ecs::entity a = ecs::make_entity(1, 0);
    const ecs::entity b = ecs::make_entity(2, 0);
    // (division, tick, try allowed), in order.
    const std::vector<std::tuple<ecs::entity, u64, bool>> steps = {
        {a, 0, true},   {a, 1, false},   {b, 1, true},   {a, 199, false}, {a, 200, true},
        {a, 399, false}, {b, 200, false}, {b, 201, true}, {a, 400, true},
    };
    for (const auto& [division, tick, allowed] : steps)
        EXPECT_EQ(ai.TakeAttackTry(division, tick), allowed) << ecs::to_integral(division) << " at " << tick;
    EXPECT_EQ(ai.GetLastAttackOrders().at(a), 400u);
    EXPECT_EQ(ai.GetLastAttackOrders().at(b), 201u);
}

TEST(ArmyAIPlanClock, ANewAIHasNeverPlanned)
{
    const ArmyAI ai;
    EXPECT_EQ(ai.GetLastPlanTick(), 0u);
    EXPECT_TRUE(ai.IsPlanDue(0));
    EXPECT_TRUE(ai.IsPlanDue(1));
}

} // namespace
