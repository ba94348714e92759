// The "1v1" army of the shipped module turning on the spot, headless through the full battle tick: its
// front turned about its centre by 45°, 90° and 180° (Army::Reform, as the army AI and the player's
// army orders give it), and turned by its own AI towards an enemy placed level with it. No division
// may be sent across another's way (the straight line from where it stood to the middle of its new
// piece crossing another's): on a quarter turn the divisions were ordered along the new front by how
// deep they stood, and 22 to 34 of the 231 pairs crossed. The army must also form again: 90% of its
// divisions with 80% of their soldiers inside their new formation.
//
// Sections: what is measured · turning the army · the turns
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <limits>
#include <map>
#include <span>
#include <unordered_map>
#include <vector>

#include "Activities/ArmyRoster.h"
#include "Engine/Log.h"
#include "Engine/ThreadRand.h"
#include "ShippedBattleWatch.h"
#include "ShippedModule.h"
#include "Simulation/FieldSim/Server/Entities/Division/Formations/PackDivisions.h"

namespace shippedturn {

using namespace shipped;

// --- What is measured -----------------------------------------------------------------------------

// Whether the segments pq and rs cross at a point inside both (touching ends or running along one
// line does not count): each pair of ends lies strictly on either side of the other segment's line.
bool Cross(glm::vec2 p, glm::vec2 q, glm::vec2 r, glm::vec2 s)
{
    auto side = [](glm::vec2 a, glm::vec2 b, glm::vec2 c) {
        const double v = (double(b.x) - a.x) * (double(c.y) - a.y) - (double(b.y) - a.y) * (double(c.x) - a.x);
        return (v > 0.0) - (v < 0.0);
    };
    return side(p, q, r) * side(p, q, s) < 0 && side(r, s, p) * side(r, s, q) < 0;
}

i32 CrossingPairs(const std::vector<glm::vec2>& from, const std::vector<glm::vec2>& to)
{
    i32 crossing = 0;
    for (std::size_t i = 0; i < from.size(); ++i)
        for (std::size_t j = i + 1; j < from.size(); ++j)
            if (Cross(from[i], to[i], from[j], to[j])) ++crossing;
    return crossing;
}

// A division stands formed when at least 80% of its living soldiers stand inside its formation.
bool Formed(const ecs::registry& reg, ecs::entity division)
{
    const Division& d = reg.get<Division>(division);
    i32 living = 0, inside = 0;
    for (const ecs::entity a : d.GetAgents()) {
        if (reg.get<component::Health>(a).IsDead()) continue;
        ++living;
        const auto& p = reg.get<component::position>(a);
        if (d.GetFormation().Contains({p.x, p.y})) ++inside;
    }
    return living > 0 && inside * 5 >= living * 4;
}

// Pairs of living soldiers of different divisions whose bodies overlap.
i32 TouchingPairs(const ecs::registry& reg, const std::vector<ecs::entity>& divisions)
{
    struct Body {
        glm::vec2 at;
        float radius;
        std::size_t division;
    };
    std::vector<Body> bodies;
    float widest = 0.0f;
    for (std::size_t i = 0; i < divisions.size(); ++i)
        for (const ecs::entity a : reg.get<Division>(divisions[i]).GetAgents()) {
            if (reg.get<component::Health>(a).IsDead()) continue;
            const auto& p = reg.get<component::position>(a);
            const float r = reg.get<component::circle_collider>(a).radius;
            bodies.push_back({{p.x, p.y}, r, i});
            widest = std::max(widest, r);
        }
    // A grid of cells two radii wide: overlapping bodies lie in the same or neighbouring cells.
    const float cell = std::max(2.0f * widest, 0.01f);
    auto key = [](i64 x, i64 y) { return (x << 32) ^ (y & 0xffffffff); };
    std::unordered_map<i64, std::vector<std::size_t>> grid;
    for (std::size_t i = 0; i < bodies.size(); ++i)
        grid[key(i64(std::floor(bodies[i].at.x / cell)), i64(std::floor(bodies[i].at.y / cell)))].push_back(i);
    i32 touching = 0;
    for (std::size_t i = 0; i < bodies.size(); ++i) {
        const i64 cx = i64(std::floor(bodies[i].at.x / cell)), cy = i64(std::floor(bodies[i].at.y / cell));
        for (i64 dx = -1; dx <= 1; ++dx)
            for (i64 dy = -1; dy <= 1; ++dy) {
                const auto found = grid.find(key(cx + dx, cy + dy));
                if (found == grid.end()) continue;
                for (const std::size_t j : found->second) {
                    if (j <= i || bodies[j].division == bodies[i].division) continue;
                    const float reach = bodies[i].radius + bodies[j].radius;
                    const glm::vec2 d = bodies[j].at - bodies[i].at;
                    if (d.x * d.x + d.y * d.y < reach * reach) ++touching;
                }
            }
    }
    return touching;
}

// --- Turning the army -----------------------------------------------------------------------------

constexpr i32 FIELD = 400;
constexpr u64 NEVER = std::numeric_limits<u64>::max();

struct Turn {
    const char* name;
    float degrees; // the front turned about the army's centre, counter-clockwise; 0: by the army's AI
    u64 watch;     // ticks to wait at most for the army to form
};

struct TurnOutcome {
    i32 divisions = 0;
    i32 crossing = 0;        // pairs of divisions whose ways cross
    u64 formed_after = NEVER; // ticks from the order until 90% of the divisions stand formed
    i32 most_touching = 0;    // the most pairs of soldiers of different divisions touching at one look
    i32 formed_at_end = 0;    // divisions formed when the watch ended
    u64 watched = 0;          // ticks watched
};

glm::vec2 Rotated(glm::vec2 p, glm::vec2 about, float degrees)
{
    const float r = degrees * 3.14159265358979f / 180.0f;
    const glm::vec2 d = p - about;
    return about + glm::vec2(d.x * std::cos(r) - d.y * std::sin(r), d.x * std::sin(r) + d.y * std::cos(r));
}

class ArmyTurn : public ShippedModule {
protected:
    ecs::registry& Reg() { return battle.Server().GetRegistry(); }

    ecs::entity ArmyEntity(i32 team)
    {
        for (const ecs::entity e : Reg().view<Army>())
            if (Reg().get<Army>(e).GetTeam() == team) return e;
        return ecs::null;
    }

    // The enemy (team 0) stands level with the army's centre, 150 to its left, facing it: the army's
    // AI sees it straight off its flank and turns its front by 90° about its centre.
    void PlaceEnemyOnTheFlank()
    {
        const Army& army = Reg().get<Army>(ArmyEntity(1));
        const std::vector<ecs::entity> enemy = DivisionsOfTeam(Reg(), 0);
        const float width = army.GetFront().Length();
        const float x = army.GetCenter().x - 150.0f;
        // Running towards +y, its ranks extend towards -x, away from the army.
        const Segment front({x, army.GetCenter().y - width * 0.5f}, {x, army.GetCenter().y + width * 0.5f});
        std::vector<Division> copies;
        for (const ecs::entity d : enemy) copies.push_back(Reg().get<Division>(d));
        for (const auto& [division, piece] : PackDivisions(front, copies, enemy))
            Reg().get<Division>(division).Deploy(Reg(), piece);
    }

    void Run(const Turn& turn, TurnOutcome& outcome)
    {
        ReseedThreadRand(3);
        LogCapture quiet;
        std::vector<ArmyBuilder> armies = DebugBattleArmies(DebugBattle::ONE_V_ONE);
        for (ArmyBuilder& army : armies) army.SetAI(false);
        const bool by_ai = turn.degrees == 0.0f;
        armies[1].SetAI(by_ai);
        ASSERT_EQ(battle.Start(armies, FIELD), std::nullopt);
        const ecs::entity army_entity = ArmyEntity(1);
        const std::vector<ecs::entity> divisions = DivisionsOfTeam(Reg(), 1);
        outcome.divisions = static_cast<i32>(divisions.size());
        std::vector<glm::vec2> from;
        for (const ecs::entity d : divisions) from.push_back(CentreOfLiving(Reg(), d));

        if (by_ai) {
            PlaceEnemyOnTheFlank();
            battle.Run(2); // the AI plans in its first ticks
        } else {
            Army& army = Reg().get<Army>(army_entity);
            const Segment& old = army.GetFront();
            const glm::vec2 c = army.GetCenter();
            SimContext ctx = battle.Server().MakeContext();
            army.Reform(ctx, Segment(Rotated(old.a, c, turn.degrees), Rotated(old.b, c, turn.degrees)));
        }
        // The ways: from where each division stood to the middle of the piece its order names.
        std::map<ecs::entity, glm::vec2> to;
        for (const SimCommandEntry& entry : battle.Server().GetCommandQueue())
            if (const auto* reform = std::get_if<SimCommandDivisionReform>(&entry.command))
                to[reform->id] = reform->formation.Midpoint();
        ASSERT_EQ(to.size(), divisions.size()) << "every division re-forms";
        std::vector<glm::vec2> ways;
        for (const ecs::entity d : divisions) ways.push_back(to.at(d));
        outcome.crossing = CrossingPairs(from, ways);

        OrderCount orders;
        orders.Scan(battle.Server());
        const i32 given = OrdersTo(orders, divisions);
        const u64 start = battle.Server().GetTick();
        // Until 90% of the divisions stand formed, or the army is given other orders.
        while (battle.Server().GetTick() - start < turn.watch) {
            battle.Run(1);
            orders.Scan(battle.Server());
            if (OrdersTo(orders, divisions) != given) break;
            const u64 ticks = battle.Server().GetTick() - start;
            outcome.watched = ticks;
            if (ticks % 10 == 0) outcome.most_touching = std::max(outcome.most_touching, TouchingPairs(Reg(), divisions));
            if (ticks <= ORDER_DELAY) continue; // the old formations still stand
            i32 formed = 0;
            for (const ecs::entity d : divisions) formed += Formed(Reg(), d) ? 1 : 0;
            outcome.formed_at_end = formed;
            if (formed * 10 >= outcome.divisions * 9) {
                outcome.formed_after = ticks;
                break;
            }
        }
    }

private:
    static constexpr u64 ORDER_DELAY = 15; // ticks between an order and its execution

    static i32 OrdersTo(const OrderCount& orders, const std::vector<ecs::entity>& divisions)
    {
        i32 n = 0;
        for (const ecs::entity d : divisions)
            n += orders.Of<SimCommandDivisionReform>(d) + orders.Of<SimCommandDivisionGoto>(d) +
                 orders.Of<SimCommandDivisionAttack>(d);
        return n;
    }
};

// --- The turns ------------------------------------------------------------------------------------

TEST_F(ArmyTurn, NoDivisionIsSentAcrossAnothersWayAndTheArmyFormsAgain)
{
#if defined(__SANITIZE_ADDRESS__)
    // The orders are given, and their ways known, in the first ticks: the sanitizers see the quarter
    // turns through their first 200 ticks only.
    const Turn short_turns[] = {{"90 degrees", 90.0f, 200}, {"90 degrees by the army AI", 0.0f, 200}};
    const std::span<const Turn> played(short_turns);
    const bool whole = false;
#else
    // Watches long enough for the slowest, the quarter turn (about 2,800 ticks); the army's AI plans
    // its next move 1,000 ticks after the turn, which ends that watch.
    const Turn turns[] = {
        {"45 degrees", 45.0f, 4000},
        {"90 degrees", 90.0f, 4000},
        {"180 degrees", 180.0f, 4000},
        {"90 degrees by the army AI", 0.0f, 4000},
    };
    const std::span<const Turn> played(turns);
    const bool whole = true;
#endif
    for (const Turn& turn : played) {
        SCOPED_TRACE(turn.name);
        TurnOutcome outcome;
        ASSERT_NO_FATAL_FAILURE(Run(turn, outcome));
        std::printf("%s: %d of %d pairs of ways cross; %s after %lld ticks (%d divisions formed); at most %d pairs "
                    "of soldiers of different divisions touching\n",
                    turn.name, outcome.crossing, outcome.divisions * (outcome.divisions - 1) / 2,
                    outcome.formed_after == NEVER ? "not formed" : "formed",
                    static_cast<long long>(outcome.formed_after == NEVER ? outcome.watched : outcome.formed_after),
                    outcome.formed_at_end, outcome.most_touching);
        EXPECT_EQ(outcome.crossing, 0);
        if (whole && turn.degrees != 0.0f) {
            EXPECT_NE(outcome.formed_after, NEVER) << "formed within " << turn.watch << " ticks";
        }
    }
}

} // namespace shippedturn
