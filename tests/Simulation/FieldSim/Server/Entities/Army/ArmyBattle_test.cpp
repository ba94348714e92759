// Whole battles: two armies made by ArmyBuilder from module records, on a generated map with
// obstacles, both commanded by the army AI, ticked by the battle world through every system until one
// army has nobody left standing. Nothing but the AIs gives an order.
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "ArmyBattle.h"
#include "Engine/Log.h"
#include "Simulation/FieldSim/Server/Entities/Army/ArmyAI.h"

namespace {

using namespace battletest;

// Both armies mix foot and bows; the army AIs turn, advance and hand out attacks; the archers close
// to their range and shoot. Within a bounded time one army has nobody left, and nothing went NaN.
TEST(ArmyBattle, InfantryAndArchersUnderTheArmyAIFightUntilOneArmyIsDead)
{
    ArmyBattle battle({{FOOT, BOWS, FOOT, FOOT}, {FOOT, BOWS, FOOT}});
    LogCapture log;
    ASSERT_EQ(battle.Armies().size(), 2u);
    for (const ecs::entity a : battle.Armies()) ASSERT_TRUE(battle.Reg().all_of<ArmyAI>(a));
    ASSERT_EQ(battle.Living(0), 3 * 30 + 16);
    ASSERT_EQ(battle.Living(1), 2 * 30 + 16);

    constexpr u64 MAX_TICKS = 30 * 60 * 10; // ten minutes of battle
    bool archers_shooting = false;
    // Shots are taken by the agent AI and handed to the projectiles system within the tick: count them
    // as that system is about to run.
    u64 shots = 0;
    battle.server.SetSystemTrace([&](std::string_view system) {
        if (system != "Projectiles") return;
        for (const ecs::entity e : battle.Reg().view<component::ProjectileBuffer>())
            shots += battle.Reg().get<component::ProjectileBuffer>(e).projectiles.size();
    });
    while (battle.server.GetTick() < MAX_TICKS && battle.Living(0) > 0 && battle.Living(1) > 0) {
        battle.server.Step();
        ASSERT_TRUE(battle.AllFinite()) << "tick " << battle.server.GetTick();
        for (const ecs::entity e : battle.Reg().view<Division>()) {
            const auto* bows = std::get_if<DivisionArcherAI>(&battle.Reg().get<Division>(e).GetAI().AsVariant());
            if (bows != nullptr) archers_shooting |= bows->m_state == DivisionArcherAI::State::SHOOTING;
        }
        battle.sounds.audio.ProcessSoundCommands(battle.server.GetSoundCommands());
        battle.server.ClearSoundCommands();
    }

    const i32 blue = battle.Living(0);
    const i32 red = battle.Living(1);
    ASSERT_TRUE(blue == 0 || red == 0) << "after " << battle.server.GetTick() << " ticks: " << blue << " against " << red;
    EXPECT_NE(blue, red) << "one army is left standing";
    EXPECT_GT(shots, 0u);
    EXPECT_TRUE(archers_shooting);
    // No machine met an order or a case it does not handle, and nothing failed.
    EXPECT_EQ(log.Text().find(" WARN: "), std::string::npos) << log.Text().substr(0, 4000);
    EXPECT_EQ(log.Text().find(" ERROR: "), std::string::npos) << log.Text().substr(0, 4000);

    // The statistics catch up within one round of the division system (n ticks for n < 32 divisions);
    // then the army update sees the loser dead and the winner alive.
    for (int i = 0; i < 8; ++i) battle.server.Step();
    for (const ecs::entity a : battle.Armies()) {
        const Army& army = battle.Reg().get<Army>(a);
        EXPECT_EQ(army.IsDead(), battle.Living(army.GetTeam()) == 0) << "team " << army.GetTeam();
    }
    battle.server.ReleaseSounds(battle.sounds.audio);
}

} // namespace
