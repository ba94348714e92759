// Whole battles: two armies made by ArmyBuilder from module records, on a generated map with
// obstacles, both commanded by the army AI, ticked by the battle world through every system until one
// army has nobody left standing. Nothing but the AIs gives an order.
#include <gtest/gtest.h>
#include <oneapi/tbb/global_control.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "ArmyFixtures.h"
#include "Engine/Log.h"
#include "Engine/ThreadRand.h"
#include "Module/Module.h"
#include "Renderer/SpriteSheet.h"
#include "Simulation/FieldSim/Server/Components.h"
#include "Simulation/FieldSim/Server/Entities/Army/Army.h"
#include "Simulation/FieldSim/Server/Entities/Army/ArmyAI.h"
#include "Simulation/FieldSim/Server/Entities/Army/ArmyBuilder.h"
#include "Simulation/FieldSim/Server/Entities/Division/AI/DivisionArcherAI.h"
#include "Simulation/FieldSim/Server/Entities/Division/Division.h"
#include "Simulation/FieldSim/Server/FieldSimServer.h"
#include "Simulation/FieldSim/Server/Map/MapProceduralBuilder.h"

namespace {

using armytest::SoundBank;
using armytest::Template;

constexpr const char* FOOT = "Divisions/foot.json";
constexpr const char* BOWS = "Divisions/bows.json";
constexpr float BOW_RANGE = 25.0f;

struct Lineup {
    std::vector<std::string> blue; // team 0
    std::vector<std::string> red;  // team 1
};

// A battle world with its own module (a foot and a bow division record, an arrow), sounds and map.
class ArmyBattle {
public:
    explicit ArmyBattle(const Lineup& lineup)
    {
        ProjectileRecord arrow;
        arrow.name = "arrow";
        arrow.weight = 1.0f; // a shot at speed 20 takes 20 of a soldier's 50 points
        module.Projectiles().Add("Items/Projectiles/arrow.json", arrow);
        // The soldiers' sheet has no image: the deaths system only picks its frames.
        const i32 sheet = module.SpriteSheets().Register("SpriteSheets/soldier.json",
                                                         std::make_shared<SpriteSheet>("soldier.png", 0, 64, 64, 4, 4));
        DivisionBuilder foot = Template(sounds, 30, 1.0f);
        DivisionBuilder bows = Template(sounds, 16, 1.2f, BOW_RANGE);
        for (DivisionBuilder* d : {&foot, &bows})
            d->m_agent.SetSprite(sheet, module.SpriteSheets().GetSheet(sheet), AnimationRange{0, 4}, 4, 1.0f, {0, 0});
        module.Divisions()[FOOT] = foot.SetName("Foot").SetID(FOOT);
        module.Divisions()[BOWS] = bows.SetName("Bows").SetID(BOWS);

        MapProceduralBuilder map;
        map.SetSize(220, 220);
        map.SetDecorationTileCnt(20);
        map.SetDecorationObjectCnt(20);
        map.SetObstacleCnt(40);
        map.SetPerlin(7, 3, 0.05f);

        std::vector<ArmyBuilder> armies(2);
        for (const std::string& key : lineup.blue) armies[0].AddDivision(key, 1);
        for (const std::string& key : lineup.red) armies[1].AddDivision(key, 1);
        server.Init(std::move(armies), map, sounds.audio);
        // Battle stage, every Step a tick, no drawing.
        server.ClearFlags(~u64{0});
        server.SetFlags(SIM_FAST_FORWARD);
    }

    const ecs::registry& Reg() const { return server.GetRegistry(); }

    std::vector<ecs::entity> Armies() const
    {
        std::vector<ecs::entity> armies;
        for (const ecs::entity e : Reg().view<Army>()) armies.push_back(e);
        return armies;
    }

    // Living soldiers of the army of `team`, counted from the agents themselves.
    i32 Living(i32 team) const
    {
        i32 living = 0;
        for (const ecs::entity a : Reg().view<Army>()) {
            const Army& army = Reg().get<Army>(a);
            if (army.GetTeam() != team) continue;
            for (const ecs::entity d : army.GetDivisions())
                for (const ecs::entity agent : Reg().get<Division>(d).GetAgents())
                    if (!Reg().get<component::Health>(agent).IsDead()) ++living;
        }
        return living;
    }

    bool AllFinite() const
    {
        for (const ecs::entity e : Reg().view<component::position, component::physics>()) {
            const auto& p = Reg().get<component::position>(e);
            const auto& body = Reg().get<component::physics>(e);
            if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(body.velocity.x) ||
                !std::isfinite(body.velocity.y))
                return false;
        }
        for (const ecs::entity e : Reg().view<Division>()) {
            const Division& d = Reg().get<Division>(e);
            const glm::vec2 c = d.GetCenterOfMass();
            const Segment& front = d.GetFormation().GetSegment();
            if (!std::isfinite(c.x) || !std::isfinite(c.y) || !std::isfinite(front.a.x) || !std::isfinite(front.a.y) ||
                !std::isfinite(front.b.x) || !std::isfinite(front.b.y))
                return false;
        }
        return true;
    }

    // Every agent's position, velocity and hit points, and every division's counters, centre and front,
    // as raw bytes: equal only when bit-identical.
    std::vector<unsigned char> State() const
    {
        std::vector<unsigned char> bytes;
        auto add = [&](const void* p, std::size_t n) {
            const auto* b = static_cast<const unsigned char*>(p);
            bytes.insert(bytes.end(), b, b + n);
        };
        for (const ecs::entity e : Reg().view<Division>()) {
            const Division& d = Reg().get<Division>(e);
            const glm::vec2 c = d.GetCenterOfMass();
            const Segment front = d.GetFormation().GetSegment();
            const i32 counts[] = {d.GetAliveCount(), d.GetIdleCount(), d.GetInCombatCount(), d.GetMovingCount(),
                                  d.GetInFormationCount(), static_cast<i32>(d.GetAI().GetStatus())};
            add(&c, sizeof c);
            add(&front, sizeof front);
            add(counts, sizeof counts);
            for (const ecs::entity agent : d.GetAgents()) {
                const auto& p = Reg().get<component::position>(agent);
                const auto& body = Reg().get<component::physics>(agent);
                const i32 hp = Reg().get<component::Health>(agent).hp;
                add(&agent, sizeof agent);
                add(&p, sizeof p);
                add(&body.velocity, sizeof body.velocity);
                add(&hp, sizeof hp);
            }
        }
        return bytes;
    }

    SoundBank sounds;
    Module module;
    FieldSimServer server{module};
};

// Runs `body` on a thread of its own, so that the map builder's per-thread generators start from their
// initial state and two runs build the same map.
template <class Body>
void OnFreshThread(Body&& body)
{
    std::thread thread(std::forward<Body>(body));
    thread.join();
}

// Both armies mix foot and bows; the army AIs turn, advance and hand out attacks; the archers close
// to their range and shoot. Within a bounded time one army has nobody left, and nothing went NaN.
TEST(ArmyBattle, InfantryAndArchersUnderTheArmyAIFightUntilOneArmyIsDead)
{
    LogCapture log; // the division machines and the slice size report as they go
    ArmyBattle battle({{FOOT, BOWS, FOOT, FOOT}, {FOOT, BOWS, FOOT}});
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

    // The statistics catch up within one round of the division system (n ticks for n < 32 divisions);
    // then the army update sees the loser dead and the winner alive.
    for (int i = 0; i < 8; ++i) battle.server.Step();
    for (const ecs::entity a : battle.Armies()) {
        const Army& army = battle.Reg().get<Army>(a);
        EXPECT_EQ(army.IsDead(), battle.Living(army.GetTeam()) == 0) << "team " << army.GetTeam();
    }
    battle.server.ReleaseSounds(battle.sounds.audio);
}

// Melee only: every parallel part of the tick writes only its own entity, the slot assignments run on
// copies, and no draw of chance is involved, so the thread count changes nothing, bit for bit.
TEST(ArmyBattle, MeleeBattleIsBitIdenticalOnOneAndEightThreads)
{
    auto run = [](std::size_t threads) {
        std::vector<std::vector<unsigned char>> states;
        u64 ticks = 0;
        OnFreshThread([&] {
            const tbb::global_control limit(tbb::global_control::max_allowed_parallelism, threads);
            ReseedThreadRand(1);
            LogCapture log;
            ArmyBattle battle({{FOOT, FOOT, FOOT}, {FOOT, FOOT}});
            while (battle.server.GetTick() < 30 * 60 * 10 && battle.Living(0) > 0 && battle.Living(1) > 0) {
                battle.server.Step();
                if (battle.server.GetTick() % 150 == 0) states.push_back(battle.State());
            }
            states.push_back(battle.State());
            ticks = battle.server.GetTick();
            EXPECT_TRUE(battle.Living(0) == 0 || battle.Living(1) == 0) << threads << " threads";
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
