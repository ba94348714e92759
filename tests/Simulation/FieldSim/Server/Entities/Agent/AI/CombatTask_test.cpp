/*
 * Drives MeleeCombat and RangedCombat tick by tick in a two-agent world and records what they do:
 * when an attack is decided, when a hit or shot lands, when the fight gives up with POP, what
 * force it steers with and what animation it shows. Duel puts a team-0 fighter at the origin and a
 * team-1 target on the x axis, then builds the tree. Melee hits are read from the world's hit list
 * and ranged shots from its shot list. Random parts, the start of a draw and the aiming error, are
 * checked by statistics and by rerunning a seeded fight on fresh threads.
 */
#include "Simulation/FieldSim/Server/Entities/Agent/AI/CombatTask.h"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <utility>
#include <thread>
#include <vector>

#include "Engine/MathKit.h"
#include "Engine/ThreadRand.h"
#include "Simulation/FieldSim/Server/Entities/Agent/AgentTestWorld.h"
#include "Simulation/FieldSim/Server/Steering.h"

namespace {

using AITask::AnimationState;
using AITask::Status;
using Melee = AITask::MeleeCombat;
using Ranged = AITask::RangedCombat;

struct Duel {
    AgentTestWorld w;
    ecs::entity fighter;
    ecs::entity target;

    // The tree is rebuilt only once both agents exist, so each one can find the other. bow_range
    // sets the fighter's bow range.
    explicit Duel(float distance, float bow_range = 10.0f)
    {
        fighter = w.Add({0.0f, 0.0f}, 0, bow_range);
        target = w.Add({distance, 0.0f}, 1);
        w.RebuildTree();
    }
    // Sets the swing timing, with a reach of 1, which the melee cases rely on.
    void SetSword(i32 speed, i32 cooldown) { w.reg.get<component::MeleeWeapon>(fighter) = {speed, cooldown, 1.0f, 10.0f}; }
    component::RangedWeapon& Bow() { return w.reg.get<component::RangedWeapon>(fighter); }
};

// --- Melee ---------------------------------------------------------------------------------------

TEST(MeleeCombat, SwingRhythm)
{
    // Worked from the cases: the first decision comes at start + cooldown - 1, the hit at decision
    // + speed, and the next decision at hit + cooldown. For 4/4 that gives 103, 107, 111. The
    // fight gives up 32 ticks after its last decision, or after tick 99 when none came (131). So
    // 16/15 decides again at 114 + 31 = 145, while 16/16 would need 115 + 32 = 147 and pops there.
    struct Case {
        const char* name;
        i32 speed, cooldown;
        float distance; // reach is 1
        u64 last_tick;
        std::vector<u64> decides, hits;
        std::optional<u64> gives_up;
    };
    // Every fight is pushed at tick 99, so it starts at 100.
    const Case cases[] = {
        {"default sword in reach: a hit every 8 ticks", 4, 4, 0.5f, 140, {103, 111, 119, 127, 135},
         {107, 115, 123, 131, 139}, {}},
        {"fastest weapon", 1, 1, 0.5f, 106, {100, 102, 104, 106}, {101, 103, 105}, {}},
        {"speed + cooldown 31 keeps going", 16, 15, 0.5f, 150, {114, 145}, {130}, {}},
        {"speed + cooldown 32 stalls between two swings", 16, 16, 0.5f, 150, {115}, {131}, 147},
        {"out of reach it gives up after 30 ticks", 4, 4, 5.0f, 150, {}, {}, 131},
        {"exactly at reach is not in reach", 4, 4, 1.0f, 150, {}, {}, 131},
        {"cooldown 0 never swings", 4, 0, 0.5f, 150, {}, {}, 131},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Duel d(c.distance);
        d.SetSword(c.speed, c.cooldown);
        Melee fight(100, d.target, {0.0f, 0.0f});
        std::vector<u64> decides, hits;
        std::optional<u64> gave_up;
        // The run ends at the first POP. A decision is a tick on which the state turns from
        // APPROACH to ATTACK.
        for (u64 t = 100; t <= c.last_tick && !gave_up; ++t) {
            const Melee::State before = fight.m_state;
            const Status s = fight.Update(d.w.reg, d.fighter, t, AgentTestWorld::DT, &d.w.tree).status;
            if (s == Status::POP) gave_up = t;
            if (before == Melee::State::APPROACH && fight.m_state == Melee::State::ATTACK) decides.push_back(t);
            // Every recorded hit must be on the target.
            if (!d.w.Hits(d.fighter).empty()) {
                EXPECT_EQ(d.w.Hits(d.fighter), std::vector<ecs::entity>{d.target});
                hits.push_back(t);
                d.w.Hits(d.fighter).clear(); // as the damage system does every tick
            }
        }
        EXPECT_EQ(decides, c.decides);
        EXPECT_EQ(hits, c.hits);
        EXPECT_EQ(gave_up, c.gives_up);
    }
}

// With the default sword the decision falls at 103. Once in ATTACK the swing is committed, so a
// target moved to distance 4 still takes the hit by 107.
TEST(MeleeCombat, TheSwingLandsEvenIfTheTargetSteppedAway)
{
    Duel d(0.5f);
    Melee fight(100, d.target, {0.0f, 0.0f});
    for (u64 t = 100; t <= 103; ++t) fight.Update(d.w.reg, d.fighter, t, AgentTestWorld::DT, &d.w.tree);
    ASSERT_EQ(fight.m_state, Melee::State::ATTACK);
    d.w.Place(d.target, {4.0f, 0.0f});
    for (u64 t = 104; t <= 107; ++t) fight.Update(d.w.reg, d.fighter, t, AgentTestWorld::DT, &d.w.tree);
    EXPECT_EQ(d.w.Hits(d.fighter).size(), 1u);
}

// A dead target ends the fight with POP on the next Update.
TEST(MeleeCombat, EndsWhenTheTargetDies)
{
    Duel d(0.5f);
    Melee fight(100, d.target, {0.0f, 0.0f});
    EXPECT_EQ(fight.Update(d.w.reg, d.fighter, 100, AgentTestWorld::DT, &d.w.tree).status, Status::CONTINUE);
    d.w.Kill(d.target);
    EXPECT_EQ(fight.Update(d.w.reg, d.fighter, 101, AgentTestWorld::DT, &d.w.tree).status, Status::POP);
}

// The expected force is Arrive from rest toward the target, times the mass. A fighter in reach
// applies none. A shield-wall fighter out of reach still steers 0.4 from its wall position but
// holds still at 0.5.
TEST(MeleeCombat, ClosesInOnlyOutOfReachAndAShieldWallOnlyNearItsLine)
{
    struct Case {
        const char* name;
        bool wall;
        float target_distance;
        float wall_distance; // from the fighter to its wall position
        bool steers;
    };
    const Case cases[] = {
        {"out of reach", false, 3.0f, 0.0f, true},
        {"in reach", false, 0.5f, 0.0f, false},
        {"wall: out of reach on the line", true, 3.0f, 0.4f, true},
        {"wall: out of reach half a unit off the line", true, 3.0f, 0.5f, false},
        {"wall: in reach", true, 0.5f, 0.0f, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Duel d(c.target_distance);
        // A mass of 2 makes a force that is not scaled by mass differ from the expected one.
        d.w.Body(d.fighter).mass = 2.0f;
        std::unique_ptr<Melee> fight;
        if (c.wall) {
            fight = std::make_unique<AITask::ShieldWallCombat>(100, d.target, glm::vec2(0.0f), glm::vec2(0.0f, c.wall_distance));
        } else {
            fight = std::make_unique<Melee>(100, d.target, glm::vec2(0.0f));
        }
        fight->Update(d.w.reg, d.fighter, 100, AgentTestWorld::DT, &d.w.tree);
        const glm::vec2 arrive =
            Arrive({0.0f, 0.0f}, {0.0f, 0.0f}, {c.target_distance, 0.0f}, 2.0f, 1.0f, AgentTestWorld::DT) * 2.0f;
        EXPECT_EQ(d.w.Body(d.fighter).force, c.steers ? arrive : glm::vec2(0.0f));
    }
}

// --- Ranged --------------------------------------------------------------------------------------

// Runs the fight until it has recorded `shots` shots or `ticks` ticks have passed.
struct Volley {
    std::vector<u64> release_ticks;
    std::optional<u64> popped;
};
// Records the tick of each Update that adds a shot. A POP ends the run and keeps its tick in
// popped. The shot list is never cleared, so shots counts from the world's first shot.
Volley Shoot(Duel& d, Ranged& fight, u64 from, u64 ticks, size_t shots)
{
    Volley v;
    for (u64 t = from; t < from + ticks && d.w.Shots(d.fighter).size() < shots; ++t) {
        const size_t before = d.w.Shots(d.fighter).size();
        if (fight.Update(d.w.reg, d.fighter, t, AgentTestWorld::DT, &d.w.tree).status == Status::POP) {
            v.popped = t;
            break;
        }
        if (d.w.Shots(d.fighter).size() > before) v.release_ticks.push_back(t);
    }
    return v;
}

// Range is inclusive: a target at exactly 10 keeps the fight going, 10.001 ends it at once, and so
// does a dead target in range.
TEST(RangedCombat, KeepsShootingUpToExactlyItsRange)
{
    struct Case {
        float distance;
        bool target_dead;
        Status first;
    };
    const Case cases[] = {{10.0f, false, Status::CONTINUE}, {10.001f, false, Status::POP}, {5.0f, true, Status::POP}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.distance);
        Duel d(c.distance, 10.0f);
        if (c.target_dead) d.w.Kill(d.target);
        Ranged fight(100, d.target);
        EXPECT_EQ(fight.Update(d.w.reg, d.fighter, 100, AgentTestWorld::DT, &d.w.tree).status, c.first);
    }
}

TEST(RangedCombat, DrawsAfterTheCooldownAndReleasesAfterItsSpeed)
{
    Duel d(5.0f, 10.0f);
    component::RangedWeapon& bow = d.Bow();
    // The first 19 ticks (100 to 118) cannot end the cooldown of 20. The checks below read back a
    // release 6 ticks after the draw starts, range 10, no aiming spread, projectile speed 30 and
    // projectile 3.
    bow = {6, 20, 10.0f, 0.0f, 30.0f, 32, 3};
    Ranged fight(100, d.target);
    for (u64 t = 100; t < 119; ++t) fight.Update(d.w.reg, d.fighter, t, AgentTestWorld::DT, &d.w.tree);
    ASSERT_EQ(fight.m_state, Ranged::State::COOLDOWN);

    u64 decided = 0;
    // The draw starts at random once the cooldown is over, so this loop runs until the state
    // leaves COOLDOWN and keeps that tick.
    for (u64 t = 100; t < 400 && fight.m_state == Ranged::State::COOLDOWN; ++t) {
        fight.Update(d.w.reg, d.fighter, t, AgentTestWorld::DT, &d.w.tree);
        decided = t;
    }
    ASSERT_EQ(fight.m_state, Ranged::State::ATTACK);
    EXPECT_GE(decided, 119u); // t - 100 >= cooldown - 1
    // The draw begins on the tick after the decision.
    EXPECT_EQ(fight.m_begin_attack_tick, decided + 1);

    // Worked: with speed 6 the release comes at begin + 5 = decided + 6, and the cooldown restarts
    // on the next tick, decided + 7.
    const Volley v = Shoot(d, fight, decided + 1, 10, 1);
    ASSERT_EQ(v.release_ticks, std::vector<u64>{decided + 6}); // t - begin >= speed - 1
    EXPECT_EQ(fight.m_state, Ranged::State::COOLDOWN);
    EXPECT_EQ(fight.m_start_tick, decided + 7);
    const FlyingProjectile& shot = d.w.Shots(d.fighter).front();
    EXPECT_EQ(shot.position, glm::vec2(0.0f, 0.0f));
    EXPECT_EQ(shot.target, glm::vec2(5.0f, 0.0f)); // a still target, no aiming error
    EXPECT_EQ(shot.speed, 30.0f);
    EXPECT_EQ(shot.projectile, 3u);
}

// The target runs away at 25 against an arrow of 20. With speed 1 the release falls on the tick
// after the decision: it adds no shot, yet the fight continues and its cooldown restarts on the
// next tick.
TEST(RangedCombat, AnOutrunTargetCostsTheShotButRestartsTheCooldown)
{
    Duel d(5.0f, 10.0f);
    d.Bow() = {1, 1, 10.0f, 0.5f, 20.0f, 32, 0};
    d.w.Body(d.target).velocity = {25.0f, 0.0f}; // straight away, faster than the arrow
    Ranged fight(100, d.target);
    u64 t = 100;
    for (; t < 400 && fight.m_state == Ranged::State::COOLDOWN; ++t)
        fight.Update(d.w.reg, d.fighter, t, AgentTestWorld::DT, &d.w.tree);
    ASSERT_EQ(fight.m_state, Ranged::State::ATTACK);
    EXPECT_EQ(fight.Update(d.w.reg, d.fighter, t, AgentTestWorld::DT, &d.w.tree).status, Status::CONTINUE);
    EXPECT_EQ(fight.m_state, Ranged::State::COOLDOWN);
    EXPECT_EQ(fight.m_start_tick, t + 1);
    EXPECT_TRUE(d.w.Shots(d.fighter).empty());
}

// With cooldown 0 the bow stays in COOLDOWN for all 3000 ticks, and the fight neither shoots nor
// gives up.
TEST(RangedCombat, CooldownZeroNeverShoots)
{
    Duel d(5.0f, 10.0f);
    d.Bow() = {1, 0, 10.0f, 0.5f, 20.0f, 32, 0};
    Ranged fight(100, d.target);
    const Volley v = Shoot(d, fight, 100, 3000, 1);
    EXPECT_TRUE(v.release_ticks.empty());
    EXPECT_FALSE(v.popped);
    EXPECT_EQ(fight.m_state, Ranged::State::COOLDOWN);
}

TEST(RangedCombat, AimingErrorShrinksWithDistance)
{
    struct Case {
        float distance;
        float max_error; // per axis
    };
    // Accuracy 2 at range 10: at most 1 at half range, up to 2 at full range.
    for (const Case& c : {Case{5.0f, 1.0f}, Case{10.0f, 2.0f}}) {
        SCOPED_TRACE(c.distance);
        Duel d(c.distance, 10.0f);
        d.Bow() = {1, 1, 10.0f, 2.0f, 20.0f, 32, 0};
        Ranged fight(100, d.target);
        // 300 shots give the errors room to approach the bound, and the 1.0001 factor allows for
        // float rounding right at it.
        const Volley v = Shoot(d, fight, 100, 100000, 300);
        ASSERT_EQ(v.release_ticks.size(), 300u);
        float largest = 0.0f;
        int same_on_both_axes = 0;
        for (const FlyingProjectile& shot : d.w.Shots(d.fighter)) {
            const glm::vec2 err = shot.target - glm::vec2(c.distance, 0.0f);
            ASSERT_LE(std::abs(err.x), c.max_error * 1.0001f);
            ASSERT_LE(std::abs(err.y), c.max_error * 1.0001f);
            largest = std::max({largest, std::abs(err.x), std::abs(err.y)});
            // Equal errors on both axes would point to a single draw used for both. Up to two such
            // coincidences are tolerated.
            if (err.x == err.y) ++same_on_both_axes;
        }
        EXPECT_GT(largest, 0.9f * c.max_error); // the errors do spread that far
        EXPECT_LT(same_on_both_axes, 3) << "each axis draws its own error";
    }
}

// Past its cooldown a shot starts in one tick of five: with a cooldown and a draw time of one tick, a
// shot every six ticks on average (five waiting for the chance, one drawing).
TEST(RangedCombat, AShotStartsInOneTickOfFive)
{
    Duel d(5.0f, 10.0f);
    d.Bow() = {1, 1, 10.0f, 0.0f, 20.0f, 32, 0};
    Ranged fight(100, d.target);
    constexpr size_t SHOTS = 2000;
    const Volley v = Shoot(d, fight, 100, 100000, SHOTS);
    ASSERT_EQ(v.release_ticks.size(), SHOTS);
    // The wait is geometric: a standard deviation of sqrt(20 / 2000) = 0.1 ticks in the mean.
    const double mean = static_cast<double>(v.release_ticks.back() + 1 - 100) / SHOTS;
    EXPECT_NEAR(mean, 6.0, 0.4);
}

// The fighters run on the AI system's workers: a fight's chances and aim are the same whichever
// thread runs it, and whatever that thread drew before. The seed changes them.
TEST(RangedCombat, ShootsAlikeOnEveryThread)
{
    auto volley = [](u32 seed, bool drawn_before) {
        std::vector<FlyingProjectile> shots;
        std::vector<u64> releases;
        std::thread([&] {
            // Each run gets a fresh thread seeded alike. The 1000 extra draws only move that
            // thread's generator along, and the fight must not depend on that.
            ReseedThreadRand(seed);
            if (drawn_before) {
                for (int i = 0; i < 1000; ++i) RandomU32();
                ThreadRand();
            }
            Duel d(8.0f, 10.0f);
            d.Bow() = {2, 3, 10.0f, 1.5f, 20.0f, 32, 0};
            Ranged fight(100, d.target);
            releases = Shoot(d, fight, 100, 10000, 40).release_ticks;
            shots = d.w.Shots(d.fighter);
        }).join();
        return std::pair{releases, shots};
    };
    const auto [releases, shots] = volley(3, false);
    ASSERT_EQ(shots.size(), 40u);
    const auto [releases_again, shots_again] = volley(3, true);
    EXPECT_EQ(releases_again, releases);
    ASSERT_EQ(shots_again.size(), shots.size());
    // With the same seed, the aim points match shot by shot.
    for (std::size_t i = 0; i < shots.size(); ++i) EXPECT_EQ(shots_again[i].target, shots[i].target) << i;
    const auto [releases_other_seed, shots_other_seed] = volley(4, false);
    // With another seed only the release ticks are compared, and they must differ.
    EXPECT_NE(releases_other_seed, releases);
}

// --- Animation -----------------------------------------------------------------------------------

TEST(CombatTask, AnimationFollowsThePhaseAndFacesTheTarget)
{
    // The attack's ticks per frame is the weapon speed taken as unsigned and divided by 4: 9 gives
    // 2, 3 gives 0, and -4 read as 4294967292 gives 1073741823.
    struct Case {
        i32 weapon_speed;
        i32 attack_ticks_per_frame; // weapon speed read as unsigned, / 4
    };
    const Case cases[] = {{4, 1}, {9, 2}, {3, 0}, {0, 0}, {-4, 1073741823}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.weapon_speed);
        AgentTestWorld w;
        const ecs::entity fighter = w.Add({0.0f, 0.0f}, 0, 10.0f);
        const ecs::entity target = w.Add({0.0f, -3.0f}, 1); // above: UP
        w.reg.get<component::MeleeWeapon>(fighter).m_speed = c.weapon_speed;
        w.reg.get<component::RangedWeapon>(fighter).m_speed = c.weapon_speed;

        Melee melee(20, target, {0.0f, 0.0f});
        melee.m_begin_attack_tick = 25;
        // Before attacking, the melee task shows WALK and the ranged one IDLE, both from start
        // tick 20 at 4 ticks a frame. In ATTACK both switch to the begin-attack tick 25.
        EXPECT_EQ(melee.GetAnimationState(w.reg, fighter), (AnimationState{20, Animation::WALK, Direction::UP, 4}));
        melee.m_state = Melee::State::ATTACK;
        EXPECT_EQ(melee.GetAnimationState(w.reg, fighter),
                  (AnimationState{25, Animation::ATTACK, Direction::UP, c.attack_ticks_per_frame}));

        Ranged ranged(20, target);
        ranged.m_begin_attack_tick = 25;
        EXPECT_EQ(ranged.GetAnimationState(w.reg, fighter), (AnimationState{20, Animation::IDLE, Direction::UP, 4}));
        ranged.m_state = Ranged::State::ATTACK;
        EXPECT_EQ(ranged.GetAnimationState(w.reg, fighter),
                  (AnimationState{25, Animation::ATTACK, Direction::UP, c.attack_ticks_per_frame}));
    }
}

} // namespace
