/*
 * Tests ArmyBuilder from its list edits through the Army entity it builds. The fixture registers
 * two division records in the world's module, "ten" with 10 soldiers and "four" with 4 soldiers at
 * separation 2. Counting and Build look up each listed key in the module, and a key with no record
 * is logged with one error line per lookup. Build creates the divisions, gives sounds copied from
 * the fixture's sound bank only to the first voiced ones, and lays them along +x from the army
 * position. The last tests cover the AI opt-out and an army with no divisions.
 */
#include "Simulation/FieldSim/Server/Entities/Army/ArmyBuilder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "ArmyFixtures.h"
#include "Engine/Log.h"
#include "Simulation/FieldSim/Server/Entities/Army/Army.h"
#include "Simulation/FieldSim/Server/Entities/Army/ArmyAI.h"
#include "Simulation/FieldSim/Server/Entities/Division/DivisionSounds.h"
#include "Simulation/FieldSim/Server/SimTestWorld.h"
#include "support/Occurrences.h"

namespace {

using armytest::SoundBank;
using armytest::Template;

// This is the exact line logged for each entry whose key has no record; the tests count its
// occurrences or compare the whole log with it.
constexpr const char* UNKNOWN_DIVISION = "SERVER ERROR: Could not find ArmyBuilder Division in module division DB\n";

class ArmyBuilderTest : public ::testing::Test {
protected:
    ArmyBuilderTest()
    {
        // Each record is stored under the same key as its ID, so the builder's lookups by key find
        // a record that names itself.
        world.module.Divisions()["Divisions/ten.json"] = Template(sounds, 10).SetID("Divisions/ten.json");
        world.module.Divisions()["Divisions/four.json"] = Template(sounds, 4, 2.0f).SetID("Divisions/four.json");
    }

    SoundBank sounds;
    SimTestWorld world;
};

TEST(ArmyBuilderList, AddAndRemoveEntries)
{
    ArmyBuilder army;
    EXPECT_EQ(army.m_team, 0);
    EXPECT_EQ(army.m_position, glm::vec2(0.0f, 0.0f));
    EXPECT_TRUE(army.GetDivisions().empty());
    EXPECT_TRUE(army.m_ai);

    // AddDivision(key, n) appends the key n times, so a count of 0 adds nothing; RemoveDivision
    // takes an index into that flat list.
    army.AddDivision("a", 3);
    army.AddDivision("b", 1);
    army.AddDivision("c", 0);
    EXPECT_EQ(army.GetDivisions(), (std::vector<std::string>{"a", "a", "a", "b"}));
    // Index 1 of a,a,a,b drops one "a", which leaves a,a,b; index 2 of that list is then the "b".
    army.RemoveDivision(1);
    EXPECT_EQ(army.GetDivisions(), (std::vector<std::string>{"a", "a", "b"}));
    army.RemoveDivision(2);
    EXPECT_EQ(army.GetDivisions(), (std::vector<std::string>{"a", "a"}));
}

TEST_F(ArmyBuilderTest, CountsTheSoldiersOfKnownRecordsAndReportsTheOthers)
{
    ArmyBuilder army;
    army.AddDivision("Divisions/ten.json", 2);
    army.AddDivision("Divisions/missing.json", 2);
    army.AddDivision("Divisions/four.json", 1);
    LogCapture log;
    // 2 × 10 + 1 × 4 = 24; the missing record adds no soldiers but logs once for each of its two
    // entries.
    EXPECT_EQ(army.CountSoldiers(world.module), 24);
    // The error count stays at 2 after both calls, which shows that CountDivisions skips unknown
    // keys silently.
    EXPECT_EQ(army.CountDivisions(world.module), 3u) << "the divisions Build makes, counted without a word";
    EXPECT_EQ(Occurrences(log.Text(), UNKNOWN_DIVISION), 2u);
}

TEST_F(ArmyBuilderTest, BuildSkipsUnknownRecordsWithoutAddingThemToTheModule)
{
    ArmyBuilder army;
    army.AddDivision("Divisions/missing.json", 1);
    army.AddDivision("Divisions/four.json", 1);
    LogCapture log;
    // Build only looks records up, so the module still holds its two records afterwards and gains
    // no entry for the missing key.
    const ecs::entity e = army.Build(world.reg, world.module, sounds.audio);
    EXPECT_EQ(Occurrences(log.Text(), UNKNOWN_DIVISION), 1u);
    EXPECT_EQ(world.module.GetDivisions().size(), 2u);
    EXPECT_EQ(world.module.GetDivisions().count("Divisions/missing.json"), 0u);
    ASSERT_EQ(world.reg.get<Army>(e).GetDivisions().size(), 1u);
    EXPECT_EQ(world.reg.get<Division>(world.reg.get<Army>(e).GetDivisions()[0]).GetAgents().size(), 4u);
}

// A battle with more divisions than sound sources gives sounds to the first divisions only: the others
// are built silent, without an error each.
TEST_F(ArmyBuilderTest, OnlyTheFirstVoicedDivisionsGetSounds)
{
    ArmyBuilder army;
    army.AddDivision("Divisions/four.json", 1);
    army.AddDivision("Divisions/missing.json", 1);
    army.AddDivision("Divisions/ten.json", 2);
    // The missing record is skipped, so three divisions are built (four, ten, ten) and division i
    // gets sounds exactly when i < voiced.
    for (const u64 voiced : {u64{0}, u64{2}, u64{3}, u64{10}}) {
        // A fresh world for each case keeps earlier builds out of the registry; it gets a copy of
        // the fixture's records.
        SimTestWorld w;
        w.module.Divisions() = world.module.GetDivisions();
        const u64 sounds_before = sounds.audio.GetSoundCount();
        LogCapture log;
        const ecs::entity e = army.Build(w.reg, w.module, sounds.audio, voiced);
        // The whole log is that one error, so the divisions past the voiced count are built silent
        // without logging anything.
        EXPECT_EQ(log.Text(), UNKNOWN_DIVISION) << voiced;
        const std::vector<ecs::entity>& divisions = w.reg.get<Army>(e).GetDivisions();
        ASSERT_EQ(divisions.size(), 3u);
        for (u64 i = 0; i < divisions.size(); ++i)
            EXPECT_EQ(w.reg.all_of<DivisionSounds>(divisions[i]), i < voiced) << voiced << ", division " << i;
        // Each voiced division copies the march and the combat sound. With voiced 2 that is 4 new
        // sounds; with voiced 10 only the 3 divisions count, giving 6.
        EXPECT_EQ(sounds.audio.GetSoundCount() - sounds_before, 2 * std::min<u64>(voiced, 3)) << voiced;
    }
}

TEST_F(ArmyBuilderTest, BuildsEveryEntryAndDeploysThemAlongPlusX)
{
    ArmyBuilder army;
    army.SetTeam(2);
    army.SetPosition({100.0f, 200.0f});
    army.AddDivision("Divisions/ten.json", 3);
    army.AddDivision("Divisions/four.json", 1);
    const ecs::entity e = army.Build(world.reg, world.module, sounds.audio);

    const Army& built = world.reg.get<Army>(e);
    EXPECT_EQ(built.GetTeam(), 2);
    EXPECT_FALSE(built.IsDead());
    EXPECT_TRUE(built.AllDivisionsIdle());
    EXPECT_TRUE(world.reg.all_of<ArmyAI>(e));
    // 3 × 10 + 4 = 34 soldiers set the front width, and the front runs from the army position
    // towards +x.
    const float width = Army::FrontWidthFor(34);
    EXPECT_EQ(built.GetFront().a, glm::vec2(100.0f, 200.0f));
    EXPECT_EQ(built.GetFront().b, glm::vec2(100.0f + width, 200.0f));

    ASSERT_EQ(built.GetDivisions().size(), 4u);
    glm::vec2 sum(0.0f);
    std::set<std::pair<float, float>> places;
    for (const ecs::entity d : built.GetDivisions()) {
        const Division& division = world.reg.get<Division>(d);
        EXPECT_EQ(division.GetTeam(), 2);
        sum += division.GetCenterOfMass();
        // Each piece lies on the army's front, and the ranks extend towards +y.
        EXPECT_EQ(division.GetFormation().GetSegment().a.y, 200.0f);
        EXPECT_GE(division.GetFormation().GetSegment().a.x, 100.0f);
        EXPECT_LE(division.GetFormation().GetSegment().b.x, 100.0f + width + 1e-3f);
        for (const ecs::entity agent : division.GetAgents()) {
            EXPECT_EQ(world.reg.get<component::Team>(agent).team, 2);
            const auto& p = world.reg.get<component::position>(agent);
            EXPECT_GT(p.y, 200.0f);
            EXPECT_EQ(world.reg.get<component::physics>(agent).velocity, glm::vec2(0.0f));
            places.insert({p.x, p.y});
        }
    }
    // A set of 34 distinct (x, y) pairs shows that no two soldiers were placed on the same spot.
    EXPECT_EQ(places.size(), 34u) << "every soldier on a place of his own";
    // The army centre is the plain mean of the four divisions' centres of mass.
    EXPECT_NEAR(built.GetCenter().x, sum.x / 4.0f, 1e-3f);
    EXPECT_NEAR(built.GetCenter().y, sum.y / 4.0f, 1e-3f);
}

TEST_F(ArmyBuilderTest, OnlyArmiesThatAskForItGetTheComputer)
{
    ArmyBuilder army;
    army.AddDivision("Divisions/four.json", 1);
    army.SetAI(false);
    const ecs::entity player = army.Build(world.reg, world.module, sounds.audio);
    EXPECT_FALSE(world.reg.all_of<ArmyAI>(player));
    EXPECT_TRUE(world.reg.all_of<Army>(player));
}

TEST_F(ArmyBuilderTest, AnArmyWithoutDivisions)
{
    ArmyBuilder army;
    army.SetPosition({5.0f, 6.0f});
    const ecs::entity e = army.Build(world.reg, world.module, sounds.audio);
    const Army& built = world.reg.get<Army>(e);
    EXPECT_TRUE(built.GetDivisions().empty());
    // With no divisions the centre stays at zero, and the front collapses to the single point at
    // the army position.
    EXPECT_EQ(built.GetCenter(), glm::vec2(0.0f, 0.0f));
    EXPECT_EQ(built.GetFront().a, glm::vec2(5.0f, 6.0f));
    EXPECT_EQ(built.GetFront().b, glm::vec2(5.0f, 6.0f));

    SimContext ctx = world.Context();
    world.reg.get<Army>(e).Update(ctx);
    // Update finds no living division, so the army counts as dead, and with nothing busy it also
    // counts as idle.
    EXPECT_TRUE(built.IsDead());
    EXPECT_TRUE(built.AllDivisionsIdle());
}

} // namespace
