/*
 * Checks the server components through their public calls: Health's hp and death-tick bookkeeping,
 * Movement's speed cap, the storage reservation that lets a worker thread build views, and the
 * ImGui editors. The editor tests share one ImGuiDriver per fixture. Frame lays an editor out once
 * so that LastItemCentre can find a field. Drag then replays the editor under a mouse drag, and
 * the tests read its result as the editor's report of a change.
 */
#include "Simulation/FieldSim/Server/Components.h"

#include <gtest/gtest.h>

#include <limits>
#include <thread>

#include "ECS/Registry.h"
#include "ImGuiDriver.h"
#include "Simulation/FieldSim/Server/SimulationStorages.h"

namespace {

// The death tick a Health reports while it has recorded no kill.
constexpr u64 NOT_DEAD = std::numeric_limits<u64>::max();

TEST(Health, TakeDamageReportsTheKillExactlyOnce)
{
    // killed is expected only on the first hit that leaves hp below 1, and death_tick_after keeps
    // that hit's tick through every later hit.
    struct Hit {
        i32 damage;
        u64 tick;
        bool killed;
        i32 hp_after;
        u64 death_tick_after;
    };
    struct Case {
        const char* name;
        i32 start_hp;
        std::vector<Hit> hits;
    };
    // Worked: from 100, a hit of 99 leaves 1. One more at tick 6 leaves 0, reports the kill and
    // records tick 6. Later hits keep lowering hp but report nothing. hp saturates at the i32
    // ends, so -10 minus INT32_MAX stops at INT32_MIN.
    const Case cases[] = {
        {"wounded, killed, then hit again",
         100,
         {{99, 5, false, 1, NOT_DEAD}, {1, 6, true, 0, 6}, {10, 6, false, -10, 6}, {10, 7, false, -20, 6}}},
        {"born dead still reports its first hit", 0, {{1, 3, true, -1, 3}, {1, 4, false, -2, 3}}},
        {"zero damage at hp 0 records the tick", 0, {{0, 9, true, 0, 9}}},
        {"negative damage heals", 5, {{-3, 1, false, 8, NOT_DEAD}}},
        {"a hit at tick 2^64-1 cannot record a death", 1, {{5, NOT_DEAD, false, -4, NOT_DEAD}}},
        {"a corpse hit without end stops at the lowest hp instead of wrapping",
         -10,
         {{INT32_MAX, 2, true, INT32_MIN, 2}, {1, 3, false, INT32_MIN, 2}}},
        {"healing stops at the highest hp", INT32_MAX - 1, {{-5, 1, false, INT32_MAX, NOT_DEAD}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        component::Health h(c.start_hp);
        EXPECT_EQ(h.GetDeathTick(), NOT_DEAD);
        // Dead means hp below 1, so a Health built at 0 is dead from the start yet has no death
        // tick until its first hit.
        EXPECT_EQ(h.IsDead(), c.start_hp < 1);
        for (const Hit& hit : c.hits) {
            EXPECT_EQ(h.TakeDamage(hit.damage, hit.tick), hit.killed);
            EXPECT_EQ(h.GetHP(), hit.hp_after);
            EXPECT_EQ(h.GetDeathTick(), hit.death_tick_after);
            EXPECT_EQ(h.IsDead(), hit.hp_after < 1);
        }
    }
}

TEST(Movement, MaxSpeedIncludesTheMultiplier)
{
    // Worked: 2 * 1.5 = 3; the second field plays no part in the cap.
    EXPECT_EQ((component::Movement{2.0f, 1.0f, 1.5f}.GetMaxSpeed()), 3.0f);
    EXPECT_EQ((component::Movement{2.5f, 1.0f}.GetMaxSpeed()), 2.5f); // built with multiplier 1
}

TEST(SimulationStorages, EveryComponentHasAStorageUpFront)
{
    ecs::registry reg;
    // This must run before the worker below builds its views.
    ReserveSimulationStorages(reg);
    // A worker thread may build views over every component: creating a storage there would assert.
    std::thread worker([&] {
        reg.view<component::position, component::physics, component::circle_collider,
                 component::circle_collider_static, component::Health, component::Movement, component::Team>();
        reg.view<component::MeleeWeapon, component::RangedWeapon, component::MeleeAttackBuffer,
                 component::ProjectileBuffer>();
    });
    worker.join();
    const ecs::entity e = reg.create();
    // A new agent's team names no division yet.
    EXPECT_EQ(reg.emplace<component::Team>(e).division, ecs::null);
    EXPECT_EQ(ecs::type_name<component::Health>(), "component::Health");
}

class ComponentEditors : public ::testing::Test {
protected:
    ImGuiDriver gui;
};

TEST_F(ComponentEditors, UntouchedEditorsReportNoChange)
{
    component::circle_collider collider{0.3f};
    component::Health health(20);
    component::Movement movement{2, 1, 1};
    component::Team team{1, ecs::null};
    for (int frame = 0; frame < 2; ++frame) {
        EXPECT_FALSE(gui.Frame([&] { return EditCircleCollider(collider); }));
        EXPECT_FALSE(gui.Frame([&] { return EditHealth(health); }));
        EXPECT_FALSE(gui.Frame([&] { return EditMovement(movement); }));
        EXPECT_FALSE(gui.Frame([&] { return EditTeam(team); }));
    }
}

TEST_F(ComponentEditors, DraggingChangesValuesWithinTheirRanges)
{
    // Drag speed 0.01 per pixel for the floats, 1 per pixel for hp; floats stay within 0..10.
    struct Case {
        const char* name;
        float dx;
        float expected;
    };
    // Worked: 0.3 + 50 * 0.01 = 0.8. A drag of -1000 px would reach -9.7 and clamps to 0, and 5000
    // px would reach 50.3 and clamps to 10.
    for (const Case& c : {Case{"right", 50.0f, 0.8f}, Case{"far left clamps at 0", -1000.0f, 0.0f},
                          Case{"far right clamps at 10", 5000.0f, 10.0f}}) {
        SCOPED_TRACE(c.name);
        component::circle_collider collider{0.3f};
        auto draw = [&] { return EditCircleCollider(collider); };
        // The first frame gives LastItemCentre a laid-out field to aim the drag at.
        gui.Frame(draw);
        EXPECT_TRUE(gui.Drag(gui.LastItemCentre(), c.dx, draw));
        EXPECT_NEAR(collider.radius, c.expected, 0.02f);

        component::Movement movement{0.3f, 0.3f, 0.3f};
        auto draw_movement = [&] { return EditMovement(movement); };
        gui.Frame(draw_movement);
        EXPECT_TRUE(gui.Drag(gui.LastItemCentre(), c.dx, draw_movement)); // the last field: m_multiplier
        EXPECT_NEAR(movement.m_multiplier, c.expected, 0.02f);
        EXPECT_EQ(movement.m_max_speed, 0.3f);
    }

    // hp has no range: it may be dragged below zero. Its drag sits one row above the progress bar.
    component::Health health(20);
    auto draw_health = [&] { return EditHealth(health); };
    gui.Frame(draw_health);
    // Worked: 20 minus 100 px at one hp per pixel would give -80.
    EXPECT_TRUE(gui.Drag(gui.LastItemCentre(1), -100.0f, draw_health));
    EXPECT_LT(health.GetHP(), 0);
}

TEST_F(ComponentEditors, CollapsedEditorsReportNoChange)
{
    component::circle_collider collider{0.3f};
    // The editor is first laid out open to learn where its field sits. The replay closes the node
    // before drawing, so the drag meets no field and the radius stays 0.3.
    gui.Frame([&] { return EditCircleCollider(collider); });
    const ImVec2 at = gui.LastItemCentre();
    auto collapsed = [&] {
        ImGui::SetNextItemOpen(false);
        return EditCircleCollider(collider);
    };
    EXPECT_FALSE(gui.Drag(at, 50.0f, collapsed));
    EXPECT_EQ(collider.radius, 0.3f);
}

} // namespace
