#include "Simulation/FieldSim/Server/Entities/Division/AI/NearestLivingSoldier.h"

#include <gtest/gtest.h>

#include "Simulation/FieldSim/Server/Entities/Division/DivisionFixtures.h"

namespace {

using namespace divtest;

// Three soldiers on a line at x = 0, 10 and 20. A soldier killed this tick still counts as alive until
// the division's counters are refreshed: it must be passed over all the same.
TEST(NearestLivingSoldier, TheNearestOfTheLivingOrTheCentreWhenNoneIsLeft)
{
    struct Case {
        const char* name;
        std::vector<std::size_t> killed;
        bool refreshed; // the division's counters updated after the deaths
        glm::vec2 from;
        glm::vec2 expected; // NAN: the division's centre of mass
    };
    const Case cases[] = {
        {"all alive", {}, false, {9, 1}, {10, 0}},
        {"the nearest killed this tick", {1}, false, {9, 1}, {0, 0}},
        {"the nearest dead and counted", {1}, true, {12, 1}, {20, 0}},
        {"nobody left", {0, 1, 2}, true, {9, 1}, {NAN, NAN}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ecs::registry reg;
        const ecs::entity d = MakeDivision(reg, {.agents = 3});
        Division& division = reg.get<Division>(d);
        for (std::size_t i = 0; i < 3; ++i) {
            auto& p = reg.get<component::position>(division.GetAgents()[i]);
            p.x = 10.0f * static_cast<float>(i);
            p.y = 0.0f;
        }
        division.UpdateStats(reg);
        for (const std::size_t i : c.killed) Kill(reg, division.GetAgents()[i]);
        if (c.refreshed) division.UpdateStats(reg);

        const glm::vec2 expected = std::isnan(c.expected.x) ? division.GetCenterOfMass() : c.expected;
        EXPECT_EQ(NearestLivingSoldier(reg, division, c.from), expected);
    }
}

} // namespace
