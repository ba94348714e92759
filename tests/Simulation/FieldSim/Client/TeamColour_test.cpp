/*
 * Checks that the first eight teams take their colours from a fixed table and that later teams
 * take a hash of the team number, forced opaque, stable across calls and mostly distinct.
 */
#include "Simulation/FieldSim/Client/TeamColour.h"

#include <gtest/gtest.h>

#include <set>

#include "Engine/MathKit.h"

namespace {

TEST(TeamColour, FixedColoursThenOpaqueHashes) {
    struct Case {
        int team;
        u32 colour;
    };
    const Case fixed[] = {{0, 0xff00ff00u}, {1, 0xff0000ffu}, {2, 0xffff0000u}, {3, 0xffffff00u},
                          {4, 0xff00ffffu}, {5, 0xffff00ffu}, {6, 0xffffffffu}, {7, 0xff007fffu}};
    for (const Case& c : fixed) EXPECT_EQ(TeamColour(c.team), c.colour) << "team " << c.team;

    std::set<u32> hashed;
    for (int team = 8; team < 40; ++team) {
        const u32 c = TeamColour(team);
        EXPECT_EQ(c >> 24, 0xffu) << "team " << team << " must be opaque";
        // Only the low 24 bits come from Hash32; the top byte is always 0xff.
        EXPECT_EQ(c & 0x00ffffffu, Hash32(static_cast<u32>(team)) & 0x00ffffffu) << "team " << team;
        EXPECT_EQ(TeamColour(team), c) << "stable";
        hashed.insert(c);
    }
    // Thirty-two teams are hashed, so at most one colour may repeat.
    EXPECT_GT(hashed.size(), 30u) << "teams beyond the table still tell apart";
}

}  // namespace
