// Battles of the shipped module judged the way a player judges them, run headless through the full
// battle tick: archers ordered to attack a passive division ahead of them shoot it down, in the deep
// column the "1v1" deploys them in and in a line, in battles of 2, 12 and 22 divisions, and a division
// scattered into two remnants with nobody at its centre, and they shoot that division rather than
// another in reach; an army whose
// enemy deploys behind it turns round and advances facing it; an army whose enemy is scattered into
// remnants far apart goes after each of them; slingers of the computer standing idle just out of their
// slings' reach are sent against the enemy; and in the "1v1", over several seeds, on a small field and
// on the game's own, no computer-led division stands idle beside the enemy, nor keeps any state long
// with enemy soldiers beside its own and none of them fighting, and the battle is decided in time.
//
// Each battle reseeds the rand() stand-in, which lays out the map's obstacles and keys every draw of
// the fight (the archers' targets, shot chances and aiming errors): a battle comes out the same on
// every run, on any number of threads.
//
// Sections: set-up · ordered archers · an enemy behind · a scattered enemy · idle out of reach · the "1v1"
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <ostream>
#include <set>
#include <span>
#include <string>
#include <thread>
#include <vector>

#include "Activities/ArmyRoster.h"
#include "Engine/Log.h"
#include "Engine/MathKit.h"
#include "Engine/Rect.h"
#include "Engine/ThreadRand.h"
#include "ShippedBattleWatch.h"
#include "ShippedModule.h"

namespace shippedai {

using namespace shipped;

// --- Set-up ---------------------------------------------------------------------------------------

constexpr const char* ARCHERS = "Divisions/human_archers.json"; // range 32, 60 soldiers, 1.2 apart
constexpr const char* GOBLINS = "Divisions/goblin.json";        // 120 soldiers, 0.9 apart
constexpr const char* BEARS = "Divisions/bears.json";           // 20 soldiers: cheap filler
constexpr const char* KNIGHTS = "Divisions/knight.json";        // 30 soldiers
constexpr const char* SLINGERS = "Divisions/goblin_slingers.json"; // range 24, 80 soldiers, 1.1 apart
// The "1v1" packs 22 divisions on its front and leaves the archers 3 files, 20 ranks deep: a column
// 24 deep, deeper than 0.6 of their range.
constexpr i32 ONE_V_ONE_ARCHER_FILES = 3;
constexpr u64 WATCH_EVERY = 10; // ticks between looks at the idle and stalled divisions

class ShippedBattleAI : public ShippedModule {
protected:
    // Re-forms `division` at once on a front of `files` soldiers from `start` along +x: its ranks
    // extend towards +y, so it faces -y. False when that front leaves its army's zone.
    bool PlaceFacingUp(ecs::entity division, glm::vec2 start, i32 files)
    {
        const float width = static_cast<float>(files) * Reg().get<Division>(division).GetFormation().GetSeparation();
        return battle.Server().InstantReform({{division, Segment(start, start + glm::vec2(width, 0.0f))}});
    }

    // A battle on a field of 200 of a passive army (the first: `count` divisions of `passive`) against
    // the computer's (`computer_count` of `computer`).
    void StartAgainstPassive(const char* passive, i32 count, const char* computer, i32 computer_count)
    {
        std::vector<ArmyBuilder> armies(2);
        armies[0].AddDivision(passive, count);
        armies[0].SetAI(false);
        armies[1].AddDivision(computer, computer_count);
        ASSERT_EQ(battle.Start(armies, 200), std::nullopt);
    }

    const ecs::registry& Reg() { return battle.Server().GetRegistry(); }
};

// --- Ordered archers ------------------------------------------------------------------------------

// An archer division ordered at a passive goblin division, and what it did in 3,000 ticks.
struct ArcherOrder {
    const char* name;
    i32 files;            // of the archers' front
    i32 fillers;          // bears in each army besides the archers and the goblins
    float front_distance; // from the archers' front to the goblins' centre
    i32 min_killed;       // of the 120 goblins
};

struct ArcherOutcome {
    i32 killed = 0;                  // goblins
    i32 orders = 0;                  // attack and go-to orders the division gave itself after ours
    i32 orders_while_most_shoot = 0; // of those, given while at least half its soldiers were shooting
    i32 shooters = 0;                // archers that shot at some time (in a combat task)
};

class OrderedArchers : public ShippedBattleAI {
protected:
    // Two passive armies on a field of 200: `goblins` goblin divisions above, one of archers below, and
    // `fillers` bears in each besides.
    void StartPassive(i32 goblins, i32 fillers = 0)
    {
        std::vector<ArmyBuilder> armies(2);
        armies[0].AddDivision(GOBLINS, goblins);
        armies[1].AddDivision(ARCHERS, 1);
        for (ArmyBuilder& army : armies) {
            if (fillers > 0) army.AddDivision(BEARS, fillers);
            army.SetAI(false);
        }
        ASSERT_EQ(battle.Start(armies, 200), std::nullopt);
    }

    void Run(const ArcherOrder& c, ArcherOutcome& outcome)
    {
        ReseedThreadRand(17);
        LogCapture quiet;
        ASSERT_NO_FATAL_FAILURE(StartPassive(1, c.fillers));
        const ecs::entity goblins = DivisionsOfTeam(Reg(), 0).front();
        const ecs::entity archers = DivisionsOfTeam(Reg(), 1).front();
        // Both at the left end of the field, clear of the fillers packed in the middle: the goblins
        // 12 files wide in the lower half of their zone, the archers below them, facing them.
        ASSERT_TRUE(PlaceFacingUp(goblins, {30.0f, 80.0f}, 12));
        const glm::vec2 target = Reg().get<Division>(goblins).GetCenterOfMass();
        const float width = static_cast<float>(c.files) * Reg().get<Division>(archers).GetFormation().GetSeparation();
        ASSERT_TRUE(PlaceFacingUp(archers, {target.x - width * 0.5f, target.y + c.front_distance}, c.files));
        ASSERT_EQ(Reg().get<Division>(archers).GetFormation().GetCols(), c.files);

        battle.Server().PushCommand(SimCommandDivisionAttack{archers, goblins});
        OrderCount orders;
        orders.Scan(battle.Server());
        i32 given = orders.Of<SimCommandDivisionAttack>(archers) + orders.Of<SimCommandDivisionGoto>(archers); // ours
        std::set<ecs::entity> shooters;
        for (int tick = 0; tick < 3000; ++tick) {
            battle.Run(1);
            for (const ecs::entity a : Reg().get<Division>(archers).GetAgents())
                if (Reg().get<component::AgentAI>(a).IsInCombat()) shooters.insert(a);
            orders.Scan(battle.Server());
            const i32 now = orders.Of<SimCommandDivisionAttack>(archers) + orders.Of<SimCommandDivisionGoto>(archers);
            if (now == given) continue;
            outcome.orders += now - given;
            given = now;
            if (SoldiersFighting(Reg(), archers) * 2 >= Reg().get<Division>(archers).GetAliveCount())
                ++outcome.orders_while_most_shoot;
        }
        outcome.killed = DeadIn(Reg(), goblins);
        outcome.shooters = static_cast<i32>(shooters.size());
    }
};

TEST_F(OrderedArchers, ShootDownAPassiveDivisionAheadInAnyFormationAndBattleSize)
{
    // Within reach: the column's front stands 21 from the goblins' centre, well inside the range of
    // 32, its centre of mass (12 behind its front) beyond it; the line stands near the edge of its
    // reach. With 12 divisions the division system steps each machine every 12 ticks, in step with
    // the soldiers' search for a target every 60. From beyond: the division closes in first (its
    // walk takes about a third of the time; a division caught re-issuing its orders kills none).
    // At least half the archers shoot: the column closes until its middle soldier reaches the
    // goblins (when it stopped with only its front in reach, 23 of 60 shot and 4 to 15 goblins fell,
    // against 29 to 44 with the workers' own draws, 38 to 44 with the seed's). It may re-issue its
    // order to close in further while a few at its ends still reach the goblins, never while most of
    // them shoot.
    const ArcherOrder cases[] = {
        {"the 1v1's column within reach, 2 divisions", ONE_V_ONE_ARCHER_FILES, 0, 21.0f, 12},
        {"the 1v1's column within reach, 12 divisions", ONE_V_ONE_ARCHER_FILES, 5, 21.0f, 12},
        {"the 1v1's column within reach, 22 divisions", ONE_V_ONE_ARCHER_FILES, 10, 21.0f, 12},
        {"a line within reach, 2 divisions", 20, 0, 29.0f, 12},
        {"a line within reach, 12 divisions", 20, 5, 29.0f, 12},
        {"a line within reach, 22 divisions", 20, 10, 29.0f, 12},
        {"the 1v1's column from beyond its range, 2 divisions", ONE_V_ONE_ARCHER_FILES, 0, 45.0f, 3},
        {"a line from beyond its range, 22 divisions", 20, 10, 45.0f, 6},
    };
#if defined(__SANITIZE_THREAD__)
    // The whole table takes minutes under ThreadSanitizer; one battle with fillers reaches every worker.
    const std::span<const ArcherOrder> played(cases + 1, 1);
#else
    const std::span<const ArcherOrder> played(cases);
#endif
    for (const ArcherOrder& c : played) {
        SCOPED_TRACE(c.name);
        ArcherOutcome outcome;
        ASSERT_NO_FATAL_FAILURE(Run(c, outcome));
        std::printf("%s: %d of 120 killed by %d of 60 archers, %d orders re-issued (%d while most shot)\n", c.name,
                    outcome.killed, outcome.shooters, outcome.orders, outcome.orders_while_most_shoot);
        EXPECT_GE(outcome.killed, c.min_killed);
        EXPECT_GE(outcome.shooters, 30) << "at least half the archers shot";
        EXPECT_EQ(outcome.orders_while_most_shoot, 0);
    }
}

// The goblins split in two halves 80 apart, nobody left at their centre: archers ordered at them from
// 20 short of that centre, within range of the empty spot and out of reach of every goblin, stood
// there re-issuing their attack order and never shot (not one goblin killed in 4,000 ticks).
TEST_F(OrderedArchers, ShootAtADivisionScatteredIntoRemnants)
{
    constexpr float HALF_SPLIT = 40.0f;
    ReseedThreadRand(17);
    LogCapture quiet;
    ASSERT_NO_FATAL_FAILURE(StartPassive(1));
    const ecs::entity goblins = DivisionsOfTeam(Reg(), 0).front();
    const ecs::entity archers = DivisionsOfTeam(Reg(), 1).front();
    ASSERT_TRUE(PlaceFacingUp(goblins, {94.0f, 80.0f}, 12));
    const glm::vec2 centre = Reg().get<Division>(goblins).GetCenterOfMass();
    for (const ecs::entity goblin : Reg().get<Division>(goblins).GetAgents()) {
        const auto& p = Reg().get<component::position>(goblin);
        const float side = p.x < centre.x ? -HALF_SPLIT : HALF_SPLIT;
        battle.Server().PushCommand(SimCommandAgentGoTo{goblin, {p.x + side, p.y}});
    }
    battle.Run(1500);
    // Arrived, though not necessarily settled: a goblin pressed by his neighbours can stand a quarter
    // of a unit off his spot, still walking, for thousands of ticks.
    for (const ecs::entity goblin : Reg().get<Division>(goblins).GetAgents())
        ASSERT_GT(std::abs(Reg().get<component::position>(goblin).x - centre.x), HALF_SPLIT - 10.0f)
            << "the halves have arrived";
    const float width = static_cast<float>(ONE_V_ONE_ARCHER_FILES) * Reg().get<Division>(archers).GetFormation().GetSeparation();
    ASSERT_TRUE(PlaceFacingUp(archers, {centre.x - width * 0.5f, centre.y + 20.0f}, ONE_V_ONE_ARCHER_FILES));

    battle.Server().PushCommand(SimCommandDivisionAttack{archers, goblins});
    battle.Run(3000);
    std::printf("scattered goblins: %d of 120 killed\n", DeadIn(Reg(), goblins));
    EXPECT_GE(DeadIn(Reg(), goblins), 12);
}

// Archers in a line of 16 files ordered at goblins ahead, within reach of every one of them; more goblins
// stand to their left, as near to the archers' left half as the ordered ones, out of every arrow's
// way. The archers shoot the goblins they were sent against: not one of the others falls while most of
// those still stand. Shooting at whichever enemy stood in reach, they brought down 26 to 34 of the
// goblins they were sent against in 2,500 ticks and 14 to 24 of the others (56 to 81, and none, now;
// 80 with seed 11).
TEST_F(OrderedArchers, ShootTheDivisionTheyWereSentAgainstRatherThanAnotherInReach)
{
    ReseedThreadRand(11);
    LogCapture quiet;
    ASSERT_NO_FATAL_FAILURE(StartPassive(2));
    const ecs::entity ordered = DivisionsOfTeam(Reg(), 0)[0];
    const ecs::entity other = DivisionsOfTeam(Reg(), 0)[1];
    const ecs::entity archers = DivisionsOfTeam(Reg(), 1).front();
    ASSERT_TRUE(PlaceFacingUp(ordered, {60.0f, 84.0f}, 12)); // x 60 to 70.8, ranks to y 93
    ASSERT_TRUE(PlaceFacingUp(other, {38.0f, 84.0f}, 12));   // x 38 to 48.8: 11 to the left
    ASSERT_TRUE(PlaceFacingUp(archers, {55.0f, 106.0f}, 16)); // x 55 to 74.2, the front 13 from both

    battle.Server().PushCommand(SimCommandDivisionAttack{archers, ordered});
#if defined(__SANITIZE_THREAD__)
    // The first volleys: every worker picks targets, too few fall to count on many.
    constexpr u64 SHOOTING = 1000;
    constexpr i32 MIN_KILLED = 3;
#else
    constexpr u64 SHOOTING = 2500;
    constexpr i32 MIN_KILLED = 30;
#endif
    i32 others_fallen_while_most_stand = 0;
    for (u64 t = 0; t < SHOOTING; t += 50) {
        battle.Run(50);
        if (DeadIn(Reg(), ordered) < 60) others_fallen_while_most_stand = DeadIn(Reg(), other);
    }
    std::printf("archers sent against goblins ahead: %d of them fell, %d of the goblins beside them\n",
                DeadIn(Reg(), ordered), DeadIn(Reg(), other));
    EXPECT_GE(DeadIn(Reg(), ordered), MIN_KILLED);
    EXPECT_EQ(others_fallen_while_most_stand, 0);
}

// --- An enemy behind ------------------------------------------------------------------------------

// The cosine between the way a front faces (against its ranks) and the line from `from` to `to`.
float FacingCos(glm::vec2 ranks, glm::vec2 from, glm::vec2 to)
{
    return glm::dot(-glm::normalize(ranks), glm::normalize(to - from));
}

using ArmyWithItsEnemyBehind = ShippedBattleAI;

// Every army deploys facing -y, so the army in the upper band has its enemy straight behind it.
TEST_F(ArmyWithItsEnemyBehind, TurnsRoundAndAdvancesFacingIt)
{
    ReseedThreadRand(5);
    LogCapture quiet;
    std::vector<ArmyBuilder> armies(2);
    armies[0].AddDivision(KNIGHTS, 2);
    armies[0].AddDivision(ARCHERS, 1);
    armies[1].AddDivision(BEARS, 1);
    armies[1].SetAI(false);
    ASSERT_EQ(battle.Start(armies, 200), std::nullopt);
    const Army& own = *ArmyOfTeam(Reg(), 0);
    const Army& enemy = *ArmyOfTeam(Reg(), 1);
    ASSERT_LT(FacingCos(own.GetFront().Normal(), own.GetCenter(), enemy.GetCenter()), -0.99f) << "its back to it";
    const float distance = glm::length(enemy.GetCenter() - own.GetCenter());

    battle.Run(2500);
    EXPECT_GE(FacingCos(own.GetFront().Normal(), own.GetCenter(), enemy.GetCenter()), ArmyAI::FACING_COS);
    for (const ecs::entity d : own.GetDivisions()) {
        const Division& division = Reg().get<Division>(d);
        EXPECT_GE(FacingCos(division.GetFormation().GetSegment().Normal(), division.GetCenterOfMass(), enemy.GetCenter()),
                  ArmyAI::FACING_COS)
            << *battle.Server().GetDivisionBuilderID(d);
    }
    EXPECT_LT(glm::length(enemy.GetCenter() - own.GetCenter()), distance - 20.0f) << "advanced";
}

// --- A scattered enemy ----------------------------------------------------------------------------

using ArmyFacingAScatteredEnemy = ShippedBattleAI;

// The enemy's last two divisions stand at either end of its zone, nobody at its centre: an army that
// marches onto that centre reaches neither and stands between them for good (not one goblin killed in
// 30,000 ticks). On a field of 200 the walk from one end to the other takes some 5,000 ticks.
TEST_F(ArmyFacingAScatteredEnemy, HuntsDownItsDivisionsOneAfterTheOther)
{
#if defined(__SANITIZE_THREAD__)
    // The march onto the first remnant (the whole hunt took minutes under ThreadSanitizer): the army's
    // plans and the divisions' walks on the workers.
    constexpr u64 WITHIN = 1500;
    constexpr bool TO_THE_END = false;
#else
    constexpr u64 WITHIN = 16000; // both were wiped out by about 11,500
    constexpr bool TO_THE_END = true;
#endif
    ReseedThreadRand(11);
    LogCapture quiet;
    ASSERT_NO_FATAL_FAILURE(StartAgainstPassive(GOBLINS, 2, KNIGHTS, 3));
    const Rect zone = battle.Server().GetDeploymentZones().at(0);
    const std::vector<ecs::entity> goblins = DivisionsOfTeam(Reg(), 0);
    const float y = (zone.y0 + zone.y1) * 0.5f;
    const float width = 12.0f * Reg().get<Division>(goblins[0]).GetFormation().GetSeparation();
    ASSERT_TRUE(PlaceFacingUp(goblins[0], {zone.x0 + 10.0f, y}, 12));
    ASSERT_TRUE(PlaceFacingUp(goblins[1], {zone.x1 - 10.0f - width, y}, 12));

    while (battle.Server().GetTick() < WITHIN && LivingInTeam(Reg(), 0) > 0) battle.Run(100);
    std::printf("scattered enemy: goblins left %d and %d, knights left %d after %llu ticks\n",
                static_cast<i32>(Reg().get<Division>(goblins[0]).GetAgents().size()) - DeadIn(Reg(), goblins[0]),
                static_cast<i32>(Reg().get<Division>(goblins[1]).GetAgents().size()) - DeadIn(Reg(), goblins[1]),
                LivingInTeam(Reg(), 1), static_cast<unsigned long long>(battle.Server().GetTick()));
    if (TO_THE_END) {
        EXPECT_EQ(LivingInTeam(Reg(), 0), 0) << "both goblin divisions wiped out within " << WITHIN << " ticks";
    }
}

// --- Idle out of reach ----------------------------------------------------------------------------

using IdleOutOfReach = ShippedBattleAI;

// The computer's slingers (range 24) stand idle with the nearest goblin 26 units off and the goblins'
// centre 32 from theirs: beyond their slings, and beyond the army's look at enemy centres and at enemy
// soldiers within 20. They stood there without a shot until the army's next plan, a thousand ticks
// after its first (970 ticks idle). The army sends them against the goblins at its next attack try;
// they close in and shoot (from about 700 ticks on).
TEST_F(IdleOutOfReach, SlingersAreSentAgainstTheEnemyAndShoot)
{
    constexpr float NEAR = 30.0f;     // an enemy soldier this near one of theirs
    constexpr u64 LONGEST_IDLE = 300; // standing idle with one so near
    constexpr u64 UNTIL = 2000;
#if defined(__SANITIZE_THREAD__)
    constexpr i32 MIN_KILLED = 0; // the first volleys: too few fall to count on
#else
    constexpr i32 MIN_KILLED = 10; // 17 to 38 (none by tick 1,000 before the slingers were sent)
#endif
    ReseedThreadRand(41);
    LogCapture quiet;
    ASSERT_NO_FATAL_FAILURE(StartAgainstPassive(GOBLINS, 1, SLINGERS, 1));
    const ecs::entity goblins = DivisionsOfTeam(Reg(), 0).front();
    const ecs::entity slingers = DivisionsOfTeam(Reg(), 1).front();
    // The army's first plan marches the slingers onto the goblins; placed once that order has run,
    // they stand as their own re-form left them and turn idle.
    battle.Run(20);
    ASSERT_TRUE(PlaceFacingUp(goblins, {94.6f, 85.0f}, 12)); // 10 ranks, the last at y 94
    ASSERT_TRUE(PlaceFacingUp(slingers, {89.0f, 120.0f}, 20));
    ASSERT_FALSE(EnemyBeside(Reg(), SoldiersByCell(Reg(), 24.0f), Reg().get<Division>(slingers))) << "out of reach";
    ASSERT_TRUE(EnemyBeside(Reg(), SoldiersByCell(Reg(), NEAR), Reg().get<Division>(slingers)));
    ASSERT_GT(glm::distance(Reg().get<Division>(goblins).GetCenterOfMass(), Reg().get<Division>(slingers).GetCenterOfMass()),
              ArmyAI::ATTACK_RADIUS);

    IdleNearEnemySoldier idle(NEAR);
    while (battle.Server().GetTick() < UNTIL) {
        battle.Run(WATCH_EVERY);
        idle.Observe(Reg(), battle.Server().GetTick());
    }
    std::printf("slingers idle out of reach: longest %llu ticks idle with a goblin within %.0f; %d of 120 goblins "
                "killed by tick %llu\n",
                static_cast<unsigned long long>(idle.Longest()), NEAR, DeadIn(Reg(), goblins),
                static_cast<unsigned long long>(UNTIL));
    EXPECT_LE(idle.Longest(), LONGEST_IDLE);
    EXPECT_GE(DeadIn(Reg(), goblins), MIN_KILLED);
}

// --- The "1v1" ------------------------------------------------------------------------------------

// The "1v1" mostly on a field of 400 rather than the game's 1000: the same armies on the same kind of
// map, meeting after some 2,500 ticks instead of 5,000 (11,000 when only one side marches), so that a
// run stays affordable. Two runs play it on the game's own field, where the marches are long and the
// armies meet as a player sees them.
constexpr i32 ONE_V_ONE_FIELD = 400;
constexpr i32 GAME_FIELD = 0; // the map's own size, as the game starts the "1v1"
constexpr u64 DECIDED_WITHIN = 20000;
constexpr u64 LONGEST_IDLE_BESIDE_ENEMY = 1500;
constexpr float BESIDE = 30.0f;
// No computer-led division stands idle longer than this with an enemy soldier within BESIDE of one of
// its soldiers: its army tries each idle division once per ATTACK_INTERVAL.
constexpr u64 LONGEST_IDLE_NEAR_SOLDIER = 300;
// No computer-led division keeps one state longer than this while an enemy soldier stands within
// STALL_NEAR of one of its soldiers and none of them fights.
constexpr u64 LONGEST_STALL = 600;
constexpr float STALL_NEAR = 10.0f;

struct OneVOneRun {
    bool player_passive = false; // the player's army gets no orders; else it is under its AI too
    u32 seed = 0;
    u64 ticks = DECIDED_WITHIN;  // at most
    bool decided = true;         // one army is gone by then
    i32 field = ONE_V_ONE_FIELD;
};

std::string RunName(const OneVOneRun& run)
{
    return std::string(run.player_passive ? "PlayerPassive" : "BothUnderTheirAI") + "Seed" + std::to_string(run.seed);
}

std::string OneVOneName(const ::testing::TestParamInfo<OneVOneRun>& info) { return RunName(info.param); }

// The test's full name ends in how its parameter prints: by its name, the same in every build, rather
// than by its bytes, which differ with the build's number of ticks (tests/LongTestsFirst.cmake lists it).
void PrintTo(const OneVOneRun& run, std::ostream* out) { *out << RunName(run); }

class OneVOne : public ShippedBattleAI, public ::testing::WithParamInterface<OneVOneRun> {};

TEST_P(OneVOne, NoComputerLedDivisionStandsIdleBesideTheEnemy)
{
    const OneVOneRun run = GetParam();
    // A thread of its own: the map builder's generators start afresh and the seed moves both on, so
    // the map's obstacles and the soldiers' draws differ from seed to seed.
    std::thread thread([&] {
        ReseedThreadRand(run.seed);
        for (u32 i = 0; i < run.seed * 1000; ++i) RandomU32();
        std::vector<ArmyBuilder> armies = DebugBattleArmies(DebugBattle::ONE_V_ONE);
        if (run.player_passive) PrepareArmiesForBattle(armies);
        LogCapture quiet;
        ASSERT_EQ(battle.Start(armies, run.field), std::nullopt);
        for (const ecs::entity d : DivisionsOfTeam(Reg(), 1)) {
            if (*battle.Server().GetDivisionBuilderID(d) == ARCHERS) {
                ASSERT_EQ(Reg().get<Division>(d).GetFormation().GetCols(), ONE_V_ONE_ARCHER_FILES);
            }
        }

        IdleBesideEnemy idle(BESIDE);
        IdleNearEnemySoldier idle_near(BESIDE);
        StalledBesideEnemy stalled(STALL_NEAR);
        while (battle.Server().GetTick() < run.ticks && LivingInTeam(Reg(), 0) > 0 && LivingInTeam(Reg(), 1) > 0) {
            battle.Run(WATCH_EVERY);
            idle.Observe(Reg(), battle.Server().GetTick());
            idle_near.Observe(Reg(), battle.Server().GetTick());
            stalled.Observe(Reg(), battle.Server().GetTick());
        }
        const i32 player = LivingInTeam(Reg(), 0);
        const i32 computer = LivingInTeam(Reg(), 1);
        std::printf("1v1 %s, seed %u, field %s: %d against %d after %llu ticks; longest idle beside the enemy %llu "
                    "ticks, idle near an enemy soldier %llu, longest stall %llu ticks\n",
                    run.player_passive ? "player passive" : "both under their AI", run.seed,
                    run.field == GAME_FIELD ? "the game's" : std::to_string(run.field).c_str(), player, computer,
                    static_cast<unsigned long long>(battle.Server().GetTick()),
                    static_cast<unsigned long long>(idle.Longest()), static_cast<unsigned long long>(idle_near.Longest()),
                    static_cast<unsigned long long>(stalled.Longest()));
        EXPECT_LE(idle.Longest(), LONGEST_IDLE_BESIDE_ENEMY)
            << *battle.Server().GetDivisionBuilderID(idle.LongestDivision()) << ", until tick " << idle.LongestEnd();
        EXPECT_LE(idle_near.Longest(), LONGEST_IDLE_NEAR_SOLDIER)
            << *battle.Server().GetDivisionBuilderID(idle_near.LongestDivision()) << ", until tick " << idle_near.LongestEnd();
        EXPECT_LE(stalled.Longest(), LONGEST_STALL)
            << *battle.Server().GetDivisionBuilderID(stalled.LongestDivision()) << " in " << stalled.LongestState()
            << ", until tick " << stalled.LongestEnd();
        if (run.decided) {
            EXPECT_TRUE(player == 0 || computer == 0) << "decided within " << run.ticks << " ticks";
        }
    });
    thread.join();
}

#if defined(__SANITIZE_ADDRESS__)
// A whole "1v1" takes too long under the sanitizers: one run through the march and the first fights.
INSTANTIATE_TEST_SUITE_P(Seeds, OneVOne, ::testing::Values(OneVOneRun{false, 1, 3000, false}), OneVOneName);
#elif defined(__SANITIZE_THREAD__)
// The march's first ticks (a thousand took minutes): the battles of the other thread tests cover the
// fights' worker code.
INSTANTIATE_TEST_SUITE_P(Seeds, OneVOne, ::testing::Values(OneVOneRun{false, 1, 200, false}), OneVOneName);
#else
INSTANTIATE_TEST_SUITE_P(Seeds, OneVOne,
                         ::testing::Values(OneVOneRun{false, 1}, OneVOneRun{false, 2}, OneVOneRun{false, 3},
                                           OneVOneRun{true, 1, DECIDED_WITHIN, false}),
                         OneVOneName);
// The game's own field, in the plain build only (the sanitizers' builds play the field of 400 above,
// and only its first ticks). With both armies under their AI the battle is over by 30,000 ticks; with
// the player passive by 60,000, once the computer has brought down a defence that never moves.
INSTANTIATE_TEST_SUITE_P(GameField, OneVOne,
                         ::testing::Values(OneVOneRun{false, 1, 30000, true, GAME_FIELD},
                                           OneVOneRun{true, 1, 60000, true, GAME_FIELD}),
                         OneVOneName);
#endif

} // namespace shippedai
