/*
 * Checks, for each order kind, the name SimCommandName gives, the text SimCommandToString writes,
 * and whether CommandUsesSlots says a slot computation is needed.
 */
#include "Simulation/FieldSim/Server/SimCommand.h"

#include <gtest/gtest.h>

#include "support/EntityAt.h"

namespace {

TEST(SimCommand, NamesAndTextForms)
{
    struct Case {
        SimCommand cmd;
        const char* name;
        const char* text;
        bool uses_slots;
    };
    // Floats are written with six decimals, and entities as their whole integral value, as with
    // make_entity(5, 2) giving 5 + 2 x 2^20 = 2097157. DivisionGoto's text leaves out its third
    // field.
    const Case cases[] = {
        {SimCommandDivisionReform{E(3), Segment({0, 0}, {10, 0})}, "DivisionReform",
         "{ id: 3, formation: {vec2(0.000000, 0.000000),vec2(10.000000, 0.000000)}}", true},
        {SimCommandDivisionGoto{E(3), {1.5f, 2.0f}, E(9)}, "DivisionGoto", "{ id: 3, goal: vec2(1.500000, 2.000000)}",
         false},
        {SimCommandDivisionAttack{E(3), E(7)}, "DivisionAttack", "{ id: 3, target: 7}", true},
        {SimCommandAgentGoTo{E(3), {1.5f, 2.0f}}, "AgentGoTo", "{ id: 3, goal: vec2(1.500000, 2.000000)}", false},
        // Entities are written whole, version bits and all; null is all ones.
        {SimCommandDivisionAttack{ecs::make_entity(5, 2), ecs::null}, "DivisionAttack",
         "{ id: 2097157, target: 4294967295}", true},
        {SimCommandAgentGoTo{E(0), {-0.25f, 1e6f}}, "AgentGoTo",
         "{ id: 0, goal: vec2(-0.250000, 1000000.000000)}", false},
    };
    for (const Case& c : cases) {
        // Several cases share a name, so the expected text labels each failure.
        SCOPED_TRACE(c.text);
        EXPECT_EQ(SimCommandName(c.cmd), c.name);
        EXPECT_EQ(SimCommandToString(c.cmd), c.text);
        EXPECT_EQ(CommandUsesSlots(c.cmd), c.uses_slots);
    }
}

} // namespace
