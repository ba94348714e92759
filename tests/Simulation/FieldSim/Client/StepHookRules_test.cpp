/*
 * Tests the client-side step hooks against a small simulation world: how the battle's end is
 * decided from the armies' liveness, how deck cards are pruned and recounted, which positions get
 * selection rings, which division copies follow a selection, which divisions get map markers, and
 * how ambience volume falls as the view grows. A fixture builds divisions and armies directly in
 * the registry, with some agents killed up front, and each hook is then called on that registry.
 */
#include "Simulation/FieldSim/Client/StepHookRules.h"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "Simulation/FieldSim/Server/Entities/Agent/AI/AgentAI.h"
#include "Simulation/FieldSim/Server/Entities/Army/Army.h"
#include "Simulation/FieldSim/Server/Entities/Division/AI/DivisionArcherAI.h"
#include "Simulation/FieldSim/Server/Entities/Division/DivisionType.h"
#include "Simulation/FieldSim/Server/SimTestWorld.h"

namespace {

// Each test gets its own SimTestWorld; the helpers add entities to its registry, which the hooks
// under test then read.
struct HookWorld : ::testing::Test {
    SimTestWorld w;

    // A division of `size` agents in a row at y; the first `dead` of them are killed.
    ecs::entity AddDivision(i32 team, i32 size, i32 dead = 0, glm::vec2 at = {10.0f, 10.0f}, bool archers = false) {
        std::vector<ecs::entity> agents;
        for (i32 i = 0; i < size; ++i) {
            const ecs::entity a = w.AddAgent({at.x + static_cast<float>(i), at.y});
            w.reg.emplace<component::Team>(a, team, ecs::null);
            w.reg.emplace<component::AgentAI>(a, glm::vec2(at.x + static_cast<float>(i), at.y), archers);
            agents.push_back(a);
        }
        // Setting hp to 0 is how agents are killed here; the division's statistics are computed
        // only afterwards, so its counts already leave these agents out.
        for (i32 i = 0; i < dead; ++i) w.reg.get<component::Health>(agents[static_cast<std::size_t>(i)]).hp = 0;
        // The formation spans one unit per agent along x from the first agent, matching the row
        // the agents were placed in.
        const Formation formation(Segment{at, at + glm::vec2(static_cast<float>(size), 0.0f)}, size, 1.0f);
        const DivisionAI ai = archers ? DivisionAI(DivisionArcherAI(50.0f)) : DivisionAI();
        const ecs::entity d = w.reg.create();
        Division& division = w.reg.emplace<Division>(d, agents, team, archers ? DivisionType::ARCHERS : DivisionType::INFANTRY, ai, formation);
        division.UpdateStats(w.reg);
        return d;
    }

    // An army whose liveness is refreshed the way the battle-AI system refreshes it every tick.
    ecs::entity AddArmy(i32 team, std::vector<ecs::entity> divisions) {
        const ecs::entity e = w.reg.create();
        Army& army = w.reg.emplace<Army>(e, std::move(divisions), Segment{}, glm::vec2(0.0f), team);
        SimContext ctx = w.Context();
        // Liveness is computed once, from the divisions as they stand, so divisions must be built
        // and killed before their army is added.
        army.UpdateAlive(ctx);
        return e;
    }
};

// --- Battle end -------------------------------------------------------------------------------------

struct ArmyShape {
    i32 team;
    i32 divisions;  // 0: an army without divisions
    bool dead;
};

struct EndCase {
    std::string name;
    std::vector<ArmyShape> armies;
    // nullopt means the battle goes on; in the table's cases team 0 is the player's army.
    std::optional<BattleOutcome> expected;
};

TEST_F(HookWorld, BattleEndDecisionTable) {
    const std::vector<EndCase> cases{
        {"no armies at all is a victory", {}, BattleOutcome::VICTORY},
        {"both alive goes on", {{0, 1, false}, {1, 1, false}}, std::nullopt},
        {"last enemy dead is a victory", {{0, 1, false}, {1, 1, true}}, BattleOutcome::VICTORY},
        {"player dead is a defeat", {{0, 1, true}, {1, 1, false}}, BattleOutcome::DEFEAT},
        {"player and last enemy dead in the same tick is a defeat", {{0, 2, true}, {1, 1, true}}, BattleOutcome::DEFEAT},
        {"one of two enemies alive goes on", {{0, 1, false}, {1, 1, true}, {2, 1, false}}, std::nullopt},
        {"every enemy dead is a victory", {{1, 1, true}, {0, 1, false}, {2, 1, true}}, BattleOutcome::VICTORY},
        {"player without divisions never decides", {{0, 0, false}, {1, 1, true}}, std::nullopt},
        {"player without divisions never decides, listed last", {{1, 1, true}, {0, 0, false}}, std::nullopt},
        {"no player army and dead enemies is a victory", {{1, 1, true}}, BattleOutcome::VICTORY},
        {"no player army and a living enemy goes on", {{1, 1, false}}, std::nullopt},
    };
    for (const EndCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The registry is replaced for every case so that armies of earlier cases do not count,
        // and its storages are reserved again on the fresh registry.
        w.reg = ecs::registry();
        ReserveSimulationStorages(w.reg);
        for (const ArmyShape& a : c.armies) {
            std::vector<ecs::entity> divisions;
            // Every division has three agents: a dead army's divisions lose all three, a living
            // one's lose one and keep two.
            for (i32 i = 0; i < a.divisions; ++i) divisions.push_back(AddDivision(a.team, 3, a.dead ? 3 : 1));
            AddArmy(a.team, divisions);
        }
        // The decision is taken on a const registry, as the hooks see it.
        EXPECT_EQ(DecideBattleEnd(std::as_const(w.reg)), c.expected);
    }
}

// --- Deck -------------------------------------------------------------------------------------------

TEST_F(HookWorld, DeckDropsDeadDivisionsKeepsTheOrderAndRefreshesTheCounts) {
    const ecs::entity a = AddDivision(0, 4, 1);
    const ecs::entity b = AddDivision(0, 3, 3);  // wiped out
    const ecs::entity c = AddDivision(0, 5, 0);
    const ecs::entity not_a_division = w.reg.create();
    // "gone" names an entity without a Division and b has no living agent, so both are expected to
    // be dropped, while a and c keep their relative order and a keeps its selection.
    std::vector<DeckEntry> deck{{"a", a, 0, {}, {}, 4, 4, true}, {"b", b, 0, {}, {}, 3, 3, false},
                                {"gone", not_a_division, 0, {}, {}, 1, 1, false}, {"c", c, 0, {}, {}, 5, 5, false}};
    RefreshDeckCards(deck, w.reg);
    ASSERT_EQ(deck.size(), 2u);
    EXPECT_EQ(deck[0].name, "a");
    // a lost one of its four agents, so its alive count is refreshed from 4 to 3 while its total
    // stays 4.
    EXPECT_EQ(deck[0].alive, 3);
    EXPECT_EQ(deck[0].total, 4);
    EXPECT_TRUE(deck[0].selected);
    EXPECT_EQ(deck[1].name, "c");
    EXPECT_EQ(deck[1].alive, 5);
}

// --- Selection rings --------------------------------------------------------------------------------

TEST_F(HookWorld, RingsGoUnderLivingSelectedSoldiersOnly) {
    const ecs::entity d = AddDivision(0, 4, 2, {20.0f, 30.0f});
    const Division& division = w.reg.get<Division>(d);
    std::vector<Division> copies{division};
    std::vector<glm::vec3> rings{{1, 2, 3}};  // stale content is replaced

    // In division mode the rings come from the division copies: two of the four agents are dead,
    // so two rings remain.
    CollectSelectedPositions(rings, false, {}, copies, w.reg);
    ASSERT_EQ(rings.size(), 2u);
    for (std::size_t i = 0; i < rings.size(); ++i) {
        // Rings are compared in order with the division's first agents, which the test expects to
        // be the living ones.
        const component::position& p = w.reg.get<component::position>(division.GetAgents()[i]);
        EXPECT_EQ(rings[i], glm::vec3(p.x, p.y, p.z));
        EXPECT_FALSE(w.reg.get<component::Health>(division.GetAgents()[i]).IsDead());
    }

    // Agent mode: the division copies are ignored, dead agents stay selected without a ring.
    const std::vector<ecs::entity> agents(division.GetAgents().begin(), division.GetAgents().end());
    // All four agents are selected but two are dead, so again two rings.
    CollectSelectedPositions(rings, true, agents, copies, w.reg);
    EXPECT_EQ(rings.size(), 2u);
    CollectSelectedPositions(rings, true, {}, copies, w.reg);
    EXPECT_TRUE(rings.empty());
}

TEST_F(HookWorld, SelectedDivisionCopiesFollowTheSelectionOrder) {
    const ecs::entity a = AddDivision(0, 2);
    const ecs::entity b = AddDivision(0, 3);
    std::vector<Division> copies;
    // The middle entity has no Division and is skipped; copies come out as b then a, with sizes 3
    // then 2.
    const std::vector<ecs::entity> selection{b, w.reg.create(), a};
    CopySelectedDivisions(copies, selection, w.reg);
    ASSERT_EQ(copies.size(), 2u);
    EXPECT_EQ(copies[0].GetAgents().size(), 3u);
    EXPECT_EQ(copies[1].GetAgents().size(), 2u);
}

// --- Markers ----------------------------------------------------------------------------------------

TEST_F(HookWorld, MarkersForLivingDivisionsWithArcherRings) {
    AddDivision(0, 4, 0, {10.0f, 10.0f});
    AddDivision(1, 3, 3, {50.0f, 50.0f});  // dead: no marker
    AddDivision(2, 6, 0, {80.0f, 20.0f}, true);
    // Five pre-filled markers check that the vector is overwritten rather than appended to.
    std::vector<DivisionMarker> markers(5);
    BuildDivisionMarkers(markers, std::as_const(w.reg));  // the hooks see a const registry
    ASSERT_EQ(markers.size(), 2u);
    int archers = 0;
    for (const DivisionMarker& m : markers) {
        EXPECT_NE(m.team, 1);
        EXPECT_EQ(m.color, MARKER_CALM_COLOUR);  // a new division is idle
        if (m.archers) {
            ++archers;
            EXPECT_EQ(m.team, 2);
            // An archer ring reaches 10 past half the formation's larger extent; an extent of 6
            // would give 6 * 0.5 + 10 = 13.
            EXPECT_FLOAT_EQ(m.radius, std::max(m.formation.GetWidth(), m.formation.GetDepth()) * 0.5f + 10.0f);
        }
    }
    EXPECT_EQ(archers, 1);
}

// --- Ambience ---------------------------------------------------------------------------------------

TEST(AmbienceVolume, FadesOutWithTheViewDiagonal) {
    struct Case {
        glm::vec2 view;
        float volume;
    };
    // The cases follow 1 - diagonal / 256, with the diagonal held at no less than 8 and the volume
    // at no less than 0: 8 gives 1 - 8/256 = 0.96875, 128 gives 0.5, and 256 or more gives 0.
    const float closest_16_9 = 1.0f - std::sqrt(8.0f * 16.0f / 9.0f * 8.0f * 16.0f / 9.0f + 64.0f) / 256.0f;
    const std::vector<Case> cases{
        {{0.0f, 0.0f}, 0.96875f},                    // at or below 8 the volume stops rising
        {{8.0f, 0.0f}, 0.96875f},
        {{8.0f * 16.0f / 9.0f, 8.0f}, closest_16_9},  // the closest zoom of a 16:9 window, about 0.936
        {{128.0f, 0.0f}, 0.5f},
        {{256.0f, 0.0f}, 0.0f},
        {{1900.0f, 1000.0f}, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.view.x << " x " << c.view.y);
        // A small tolerance absorbs float rounding in the square root.
        EXPECT_NEAR(AmbienceVolumeForView(c.view), c.volume, 1e-5f);
    }
    EXPECT_NEAR(closest_16_9, 0.936f, 1e-3f);
}

}  // namespace
