// The melee battle of the army tests on one and on eight worker threads.
#include <gtest/gtest.h>
#include <oneapi/tbb/global_control.h>

#include <utility>
#include <vector>

#include "ArmyBattle.h"
#include "Engine/Log.h"
#include "Engine/ThreadRand.h"

namespace {

using namespace battletest;

// Melee only: every parallel part of the tick writes only its own entity, the slot assignments run on
// copies, and no draw of chance is involved, so the thread count changes nothing, bit for bit.
TEST(ArmyBattleThreads, MeleeBattleIsBitIdenticalOnOneAndEightThreads)
{
#if defined(__SANITIZE_THREAD__)
    // The march (the whole battle took minutes under ThreadSanitizer): the armies' plans, the
    // divisions' orders and the soldiers' walk on the workers. The stage's other battles fight.
    constexpr u64 TICKS = 1500;
    constexpr bool TO_THE_END = false;
#else
    constexpr u64 TICKS = 30 * 60 * 10;
    constexpr bool TO_THE_END = true;
#endif
    LogCapture log;
    BattleSounds sounds;
    auto run = [&sounds](std::size_t threads) {
        std::vector<std::vector<unsigned char>> states;
        u64 ticks = 0;
        OnFreshThread([&] {
            const tbb::global_control limit(tbb::global_control::max_allowed_parallelism, threads);
            ReseedThreadRand(1);
            ArmyBattle battle({{FOOT, FOOT, FOOT}, {FOOT, FOOT}}, sounds);
            while (battle.server.GetTick() < TICKS && battle.Living(0) > 0 && battle.Living(1) > 0) {
                battle.server.Step();
                if (battle.server.GetTick() % 150 == 0) states.push_back(battle.State());
            }
            states.push_back(battle.State());
            ticks = battle.server.GetTick();
            if (TO_THE_END) {
                EXPECT_TRUE(battle.Living(0) == 0 || battle.Living(1) == 0) << threads << " threads";
            }
            battle.server.ReleaseSounds(battle.sounds.audio);
        });
        return std::pair{ticks, states};
    };
    const auto [ticks_one, one] = run(1);
    const auto [ticks_eight, eight] = run(8);
    EXPECT_EQ(ticks_one, ticks_eight);
    ASSERT_EQ(one.size(), eight.size());
    for (std::size_t i = 0; i < one.size(); ++i)
        EXPECT_TRUE(one[i] == eight[i]) << "differs by tick " << (i + 1) * 150;
}

} // namespace
