#include "Simulation/FieldSim/Server/Systems/BattleAI.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Simulation/FieldSim/Server/Entities/Army/Army.h"
#include "Simulation/FieldSim/Server/Entities/Army/ArmyAI.h"
#include "Simulation/FieldSim/Server/Entities/Division/DivisionFixtures.h"
#include "Simulation/FieldSim/Server/SimTestWorld.h"

namespace {

// Stand-ins that record when they are called and what each AI saw of every army at that moment.
std::vector<std::string>* g_calls = nullptr;

// Stores the tick of its last update and logs "update <name>". updated_tick starts at 0, so an AI
// that runs before this army's update would see 0 instead of the current tick.
struct RecordingArmy {
    std::string name;
    u64 updated_tick = 0;
    void Update(SimContext& ctx)
    {
        updated_tick = ctx.tick;
        g_calls->push_back("update " + name);
    }
};

struct RecordingArmyAI {
    std::vector<u64> seen; // every army's last update tick when this AI ran
    void Update(SimContext& ctx, ecs::entity self, RecordingArmy& army)
    {
        // The AI must be handed the very army component the registry holds for its own entity, not
        // some other instance.
        EXPECT_EQ(&ctx.reg.get<RecordingArmy>(self), &army);
        g_calls->push_back("ai " + army.name);
        // Records every army's updated_tick, so any value below the context tick shows an army
        // that was not yet updated when this AI ran.
        for (ecs::entity e : ctx.reg.view<RecordingArmy>()) seen.push_back(ctx.reg.get<RecordingArmy>(e).updated_tick);
    }
};

class BattleAISystem : public ::testing::Test {
protected:
    void SetUp() override { g_calls = &calls; }
    void TearDown() override { g_calls = nullptr; }

    ecs::entity AddArmy(const std::string& name, bool with_ai)
    {
        const ecs::entity e = w.reg.create();
        w.reg.emplace<RecordingArmy>(e, RecordingArmy{name});
        if (with_ai) w.reg.emplace<RecordingArmyAI>(e);
        return e;
    }

    SimTestWorld w;
    std::vector<std::string> calls;
};

TEST_F(BattleAISystem, EveryArmyIsUpdatedBeforeAnyArmyAIRuns)
{
    const ecs::entity a = AddArmy("a", true);
    AddArmy("b", false);
    const ecs::entity c = AddArmy("c", true);
    SimContext ctx = w.Context(7);

    systems::BattleAI::UpdateArmies<RecordingArmy, RecordingArmyAI>(ctx);

    // Updates and AIs both run in the reverse of creation order (c, b, a). b has no AI, so it is
    // updated but logs no ai entry.
    EXPECT_EQ(calls, (std::vector<std::string>{"update c", "update b", "update a", "ai c", "ai a"}));
    // Each AI saw three armies all stamped 7, so every update had finished before the first AI
    // ran.
    for (ecs::entity e : {a, c}) EXPECT_EQ(w.reg.get<RecordingArmyAI>(e).seen, (std::vector<u64>{7, 7, 7}));
}

TEST_F(BattleAISystem, ArmiesWithoutAnAIAreStillUpdatedEveryTick)
{
    AddArmy("a", false);
    AddArmy("b", false);
    for (u64 tick = 1; tick <= 3; ++tick) {
        SimContext ctx = w.Context(tick);
        systems::BattleAI::UpdateArmies<RecordingArmy, RecordingArmyAI>(ctx);
    }
    EXPECT_EQ(calls, (std::vector<std::string>{"update b", "update a", "update b", "update a", "update b", "update a"}));
}

TEST_F(BattleAISystem, NoArmiesNothingHappens)
{
    SimContext ctx = w.Context(1);
    systems::BattleAI::UpdateArmies<RecordingArmy, RecordingArmyAI>(ctx);
    EXPECT_TRUE(calls.empty());
}

// The battle's own armies: an army whose every soldier has fallen is dead after the step, and its
// AI, seeing that, gives no order.
TEST(BattleAISystemWithArmies, UpdatesTheBattlesArmiesAndTheirAI)
{
    SimTestWorld w;
    const ecs::entity alive_div = divtest::MakeDivision(w.reg, {.agents = 4, .team = 0, .front = {{0, 0}, {4, 0}}});
    const ecs::entity fallen_div = divtest::MakeDivision(w.reg, {.agents = 4, .team = 1, .front = {{0, 9}, {4, 9}}});
    divtest::Arrange(w.reg, alive_div, {.alive = 4, .idle = 4, .in_formation = 4});
    divtest::Arrange(w.reg, fallen_div, {.alive = 0});
    const ecs::entity alive = w.reg.create();
    w.reg.emplace<Army>(alive, std::vector<ecs::entity>{alive_div}, Segment({0, 0}, {4, 0}), glm::vec2(2, 0.5f), 0);
    const ecs::entity fallen = w.reg.create();
    w.reg.emplace<Army>(fallen, std::vector<ecs::entity>{fallen_div}, Segment({0, 9}, {4, 9}), glm::vec2(2, 9.5f), 1);
    w.reg.emplace<ArmyAI>(fallen);

    systems::BattleAI system;
    // Seeded negative so the final check shows that step wrote its own timing.
    system.m_step_ms = -1.0f;
    SimContext ctx = w.Context(5);
    system.step(ctx);

    EXPECT_FALSE(w.reg.get<Army>(alive).IsDead());
    EXPECT_TRUE(w.reg.get<Army>(fallen).IsDead());
    EXPECT_TRUE(w.cmds.Snapshot().empty());
    // The plan tick is still 0 after tick 5, so the dead army's AI made no plan.
    EXPECT_EQ(w.reg.get<ArmyAI>(fallen).GetLastPlanTick(), 0u);
    EXPECT_GE(system.m_step_ms, 0.0f);
}

} // namespace
