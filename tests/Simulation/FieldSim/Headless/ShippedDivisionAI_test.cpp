// The division state machines in battles of the shipped module, judged as a player judges them and
// run headless through the full battle tick, with no army AI in the way: an infantry division whose
// soldiers cannot all reach their places still closes with the enemy standing beside it; a second
// attack order given while archers turn to their first target is taken; and a line of slingers, in a
// single row as wide as a player may draw it, shoots a compact target down rather than re-issuing
// its orders, with the shipped sling and with a sling of much shorter range (a module's own).
//
// Each battle reseeds the rand() stand-in, which lays out the map's obstacles and keys every draw of
// the fight (targets, shot chances, aiming errors): a battle comes out the same on every run, on any
// number of threads.
//
// Sections: set-up · stalled beside the enemy · a second attack order · a wide line of slingers
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <regex>
#include <span>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "Engine/Log.h"
#include "Engine/ThreadRand.h"
#include "ShippedBattleWatch.h"
#include "ShippedModule.h"
#include "Simulation/FieldSim/Server/Entities/Division/AI/DivisionArcherAI.h"

namespace shippeddivisionai {

using namespace shipped;

// --- Set-up ---------------------------------------------------------------------------------------

constexpr const char* ARCHERS = "Divisions/human_archers.json";   // range 32, 60 soldiers, 1.2 apart
constexpr const char* SLINGERS = "Divisions/goblin_slingers.json"; // range 24, 80 soldiers, 1.1 apart
constexpr const char* GOBLINS = "Divisions/goblin.json";           // 120 soldiers, 0.9 apart
constexpr const char* SPEARMEN = "Divisions/human_spearman.json";  // 90 soldiers, 1 apart, reach 1.5
constexpr i32 FIELD = 200; // two zones: y 4 to 96 (the first army), 104 to 196 (the second)

// Re-forms `division` at once on a front of `files` soldiers from `start` along +x: its ranks extend
// towards +y, so it faces -y. False when that front leaves its army's zone.
bool PlaceFacingUp(HeadlessBattle& battle, ecs::entity division, glm::vec2 start, i32 files)
{
    const float width =
        static_cast<float>(files) * battle.Server().GetRegistry().get<Division>(division).GetFormation().GetSeparation();
    return battle.Server().InstantReform({{division, Segment(start, start + glm::vec2(width, 0.0f))}});
}

// The division of each army when each has one: the first army's, then the second's.
std::pair<ecs::entity, ecs::entity> StartOneAgainstOne(HeadlessBattle& battle, const char* first, const char* second)
{
    std::vector<ArmyBuilder> armies(2);
    armies[0].AddDivision(first, 1);
    armies[1].AddDivision(second, 1);
    for (ArmyBuilder& army : armies) army.SetAI(false);
    EXPECT_EQ(battle.Start(armies, FIELD), std::nullopt);
    const ecs::registry& reg = battle.Server().GetRegistry();
    return {DivisionsOfTeam(reg, 0).front(), DivisionsOfTeam(reg, 1).front()};
}

// The nearest two soldiers of two divisions stand this far apart (living soldiers only).
float Gap(const ecs::registry& reg, ecs::entity a, ecs::entity b)
{
    float nearest = 1e9f;
    for (const ecs::entity x : reg.get<Division>(a).GetAgents()) {
        if (reg.get<component::Health>(x).IsDead()) continue;
        const auto& p = reg.get<component::position>(x);
        for (const ecs::entity y : reg.get<Division>(b).GetAgents()) {
            if (reg.get<component::Health>(y).IsDead()) continue;
            const auto& q = reg.get<component::position>(y);
            nearest = std::min(nearest, glm::length(glm::vec2(p.x - q.x, p.y - q.y)));
        }
    }
    return nearest;
}

// --- Stalled beside the enemy ---------------------------------------------------------------------

using InfantryStalledBesideItsTarget = ShippedModule;

// Spearmen in a column 2 files wide and 45 ranks deep stand against the field's left edge; goblins
// stand beside them to the right. Ordered to attack, the spearmen turn to face the goblins: the
// turned column reaches 22 ranks back from its centre, over a third of its places beyond the edge. Those
// soldiers press against the edge for good, the rest stand formed with the goblins 3.5 units away, out
// of reach of every spear, and nobody fights: neither 80% formed nor 80% idle, the division turned
// for ever (as divisions whose soldiers are held off their places by trees, bodies or friends did in
// the "1v1", for up to 3,160 ticks).
TEST_F(InfantryStalledBesideItsTarget, ClosesWithIt)
{
#if defined(__SANITIZE_THREAD__)
    // Through the stall and the charge only: the other battles of the stage cover the fights.
    constexpr u64 WATCHED = 1500;
    constexpr i32 MIN_KILLED = 0;
#else
    constexpr u64 WATCHED = 3000;
    constexpr i32 MIN_KILLED = 5; // 12 (none before the stall was mended)
#endif
    // Ticks busy with the goblins in one state, nobody fighting, a goblin within 10. A division that has
    // fought and stands idle is the player's to order again.
    constexpr u64 LONGEST_STALL = 600;
    ReseedThreadRand(23);
    LogCapture quiet;
    const auto [goblins, spearmen] = StartOneAgainstOne(battle, GOBLINS, SPEARMEN);
    const ecs::registry& reg = battle.Server().GetRegistry();
    ASSERT_TRUE(PlaceFacingUp(battle, spearmen, {4.0f, 130.0f}, 2));
    ASSERT_TRUE(PlaceFacingUp(battle, goblins, {21.5f, 80.0f}, 12));
    // The goblins walk over beside the column, their left file 2.5 units right of where the turned
    // column's front will stand.
    battle.Server().PushCommand(SimCommandDivisionGoto{goblins, {35.4f, 148.0f}, ecs::null});
    // A few of them may stay held off their places by the map's trees: they change nothing here.
    constexpr i32 STRAGGLERS = 6;
    for (int t = 0; t < 40 && (t < 20 || reg.get<Division>(goblins).GetMovingCount() > STRAGGLERS); ++t) battle.Run(100);
    ASSERT_LE(reg.get<Division>(goblins).GetMovingCount(), STRAGGLERS) << "the goblins have arrived";
    ASSERT_EQ(DeadIn(reg, goblins), 0);

    battle.Server().PushCommand(SimCommandDivisionAttack{spearmen, goblins});
    u64 stall_since = battle.Server().GetTick(), longest = 0;
    std::string stalled_in;
    for (u64 t = 0; t < WATCHED; t += 10) {
        battle.Run(10);
        const std::string state =
            DivisionInfantryAI::StateName(std::get<DivisionInfantryAI>(reg.get<Division>(spearmen).GetAI()).m_state);
        const bool busy = !IsFree(reg.get<Division>(spearmen).GetAI().GetStatus());
        const bool stalled = busy && SoldiersFighting(reg, spearmen) == 0 && Gap(reg, spearmen, goblins) <= 10.0f;
        if (!stalled || state != stalled_in) {
            stall_since = battle.Server().GetTick();
            stalled_in = stalled ? state : "";
        }
        longest = std::max(longest, battle.Server().GetTick() - stall_since);
    }
    std::printf("spearmen stalled beside the goblins: longest %llu ticks busy in one state without a blow; %d of 120 "
                "goblins killed in %llu ticks\n",
                static_cast<unsigned long long>(longest), DeadIn(reg, goblins), static_cast<unsigned long long>(WATCHED));
    EXPECT_LE(longest, LONGEST_STALL);
    EXPECT_GE(DeadIn(reg, goblins), MIN_KILLED);
}

// --- A second attack order ------------------------------------------------------------------------

using ArchersGivenASecondTarget = ShippedModule;

// Archers ordered at goblins to their right turn towards them; before their front has turned, the
// player orders them at other goblins straight ahead, within reach. The order is taken without a
// word: they turn to the new target and shoot it, and never walk off towards the first.
TEST_F(ArchersGivenASecondTarget, WhileTurningToTheFirstTakeIt)
{
    ReseedThreadRand(29);
    LogCapture log;
    std::vector<ArmyBuilder> armies(2);
    armies[0].AddDivision(GOBLINS, 2);
    armies[1].AddDivision(ARCHERS, 1);
    for (ArmyBuilder& army : armies) army.SetAI(false);
    ASSERT_EQ(battle.Start(armies, FIELD), std::nullopt);
    const ecs::registry& reg = battle.Server().GetRegistry();
    const ecs::entity first = DivisionsOfTeam(reg, 0)[0];
    const ecs::entity second = DivisionsOfTeam(reg, 0)[1];
    const ecs::entity archers = DivisionsOfTeam(reg, 1).front();
    ASSERT_TRUE(PlaceFacingUp(battle, second, {30.0f, 80.0f}, 12));
    ASSERT_TRUE(PlaceFacingUp(battle, first, {160.0f, 80.0f}, 12)); // beyond reach, off to the right
    ASSERT_TRUE(PlaceFacingUp(battle, archers, {24.0f, 110.0f}, 20)); // front 25 from the second's centre

    const auto state = [&] { return std::get<DivisionArcherAI>(reg.get<Division>(archers).GetAI()).m_state; };
    battle.Server().PushCommand(SimCommandDivisionAttack{archers, first});
    for (int t = 0; t < 100 && state() != DivisionArcherAI::State::FACING_TARGET; ++t) battle.Run(1);
    ASSERT_EQ(state(), DivisionArcherAI::State::FACING_TARGET);
    log.Clear();
    battle.Server().PushCommand(SimCommandDivisionAttack{archers, second});
    // The order executes in 15 ticks; the front, turning a right angle, is still turning then.
    for (int t = 0; t < 15; ++t) {
        ASSERT_EQ(state(), DivisionArcherAI::State::FACING_TARGET) << "tick " << t << " after the second order";
        battle.Run(1);
    }
    OrderCount orders;
    orders.Scan(battle.Server());
#if defined(__SANITIZE_THREAD__)
    // The first volleys only: 14 to 22 goblins fall in 1,200 ticks, 89 to 106 in 3,000.
    constexpr u64 SHOOTING = 1200;
    constexpr i32 MIN_KILLED = 5;
#else
    constexpr u64 SHOOTING = 3000;
    constexpr i32 MIN_KILLED = 12;
#endif
    battle.Run(SHOOTING);
    orders.Scan(battle.Server());

    std::printf("second attack order while facing: %d of 120 goblins ahead killed, %d of the first; %d go-to orders\n",
                DeadIn(reg, second), DeadIn(reg, first), orders.Of<SimCommandDivisionGoto>(archers));
    EXPECT_FALSE(log.Contains("Unhandled case")) << log.Text();
    EXPECT_EQ(std::get<DivisionArcherAI>(reg.get<Division>(archers).GetAI()).m_target, second);
    EXPECT_GE(DeadIn(reg, second), MIN_KILLED);
    EXPECT_EQ(orders.Of<SimCommandDivisionGoto>(archers), 0) << "no walk towards the first goblins";
}

// --- A wide line of slingers ----------------------------------------------------------------------

// A copy of the shipped module in a directory of its own, with the sling's range changed: a module
// whose slingers reach a third as far as the shipped ones stand in a line far wider than their reach.
class ModuleWithASling {
public:
    explicit ModuleWithASling(float range)
        : m_dir(std::filesystem::temp_directory_path() /
                ("quillmarch-sling-" + std::to_string(static_cast<long long>(range * 100)) + "-" +
                 std::to_string(::getpid())))
    {
        std::filesystem::remove_all(m_dir);
        std::filesystem::copy(HeadlessBattle::MODULE_DIR, m_dir, std::filesystem::copy_options::recursive);
        const std::filesystem::path sling = m_dir / "Items/RangedWeapons/sling.json";
        std::ifstream in(sling);
        std::stringstream text;
        text << in.rdbuf();
        in.close();
        std::ofstream(sling) << std::regex_replace(text.str(), std::regex(R"("range": [0-9.]+)"),
                                                   "\"range\": " + std::to_string(range));
    }
    ~ModuleWithASling() { std::filesystem::remove_all(m_dir); }
    const std::filesystem::path& Dir() const { return m_dir; }

private:
    std::filesystem::path m_dir;
};

using WideLineOfSlingers = ShippedModule;

struct WideLine {
    const char* name;
    float range;        // of the sling; 0 for the shipped one
    i32 min_killed;     // of the 120 goblins
};

// 80 slingers in one row 88 wide, 25 units below 120 goblins standing 6 files wide, ordered at them.
// With the shipped sling (range 24) the row is 3.7 times as wide as its reach; with a range of 8,
// eleven times: half of the row could never reach the goblins from anywhere, so they never counted as
// in range, and the slingers re-issued their attack order every few dozen ticks without a volley.
TEST_F(WideLineOfSlingers, ShootsACompactTargetDown)
{
#if defined(__SANITIZE_THREAD__)
    // The approach and the first volleys: the orders tell the fault; too few fall to count (0 to 5).
    constexpr u64 WATCHED = 2000;
    constexpr bool COUNT_KILLS = false;
#else
    constexpr u64 WATCHED = 4000;
    constexpr bool COUNT_KILLS = true;
#endif
    const WideLine cases[] = {
        {"the shipped sling", 0.0f, 20}, // 50 to 56
        {"a sling of range 8", 8.0f, 5}, // 15 (12 before, the slingers walking into the goblins)
    };
#if defined(__SANITIZE_THREAD__)
    // The shorter sling alone: one battle reaches every worker.
    const std::span<const WideLine> played_cases(cases + 1, 1);
#else
    const std::span<const WideLine> played_cases(cases);
#endif
    for (const WideLine& c : played_cases) {
        SCOPED_TRACE(c.name);
        ReseedThreadRand(31);
        LogCapture quiet;
        std::unique_ptr<ModuleWithASling> modded;
        HeadlessBattle own_module;
        HeadlessBattle* played = &battle;
        if (c.range > 0.0f) {
            modded = std::make_unique<ModuleWithASling>(c.range);
            ASSERT_EQ(own_module.LoadModule(modded->Dir()), std::nullopt);
            played = &own_module;
        }
        const auto [goblins, slingers] = StartOneAgainstOne(*played, GOBLINS, SLINGERS);
        const ecs::registry& reg = played->Server().GetRegistry();
        ASSERT_TRUE(PlaceFacingUp(*played, goblins, {97.3f, 70.0f}, 6));
        const glm::vec2 target = reg.get<Division>(goblins).GetCenterOfMass();
        ASSERT_TRUE(PlaceFacingUp(*played, slingers, {target.x - 44.0f, target.y + 25.0f}, 80));
        ASSERT_EQ(reg.get<Division>(slingers).GetFormation().GetCols(), 80);

        played->Server().PushCommand(SimCommandDivisionAttack{slingers, goblins});
        OrderCount orders;
        orders.Scan(played->Server());
        const i32 ours = orders.Of<SimCommandDivisionAttack>(slingers);
        for (u64 t = 0; t < WATCHED; t += 10) {
            played->Run(10);
            orders.Scan(played->Server());
        }
        const i32 reissued =
            orders.Of<SimCommandDivisionAttack>(slingers) - ours + orders.Of<SimCommandDivisionGoto>(slingers);
        std::printf("%s: %d of 120 goblins killed, %d of 80 slingers lost, %d orders re-issued in %llu ticks\n", c.name,
                    DeadIn(reg, goblins), DeadIn(reg, slingers), reissued, static_cast<unsigned long long>(WATCHED));
        if (COUNT_KILLS) {
            EXPECT_GE(DeadIn(reg, goblins), c.min_killed);
        }
        EXPECT_LE(reissued, 10) << "an approach and a few turns, not an order every few dozen ticks";
    }
}

} // namespace shippeddivisionai
