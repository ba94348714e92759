/*
 * Tests the free helpers behind the army list: the two debug battle compositions, handing army 0
 * to the player, the entity count a battle start is checked against, and deleting a tab with its
 * labels. Each test builds ArmyBuilder values directly, calls one helper and compares the result
 * against a table of cases, naming the case in every failure. BattleEntityCount is the only helper
 * that also reads a Module, whose division sizes the test sets itself.
 */
#include "Activities/ArmyRoster.h"

#include <gtest/gtest.h>

#include <limits>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "Engine/Log.h"
#include "Module/Module.h"

namespace {

// Tallies how often each key occurs, e.g. {"a", "b", "a"} gives {a: 2, b: 1}; the map's size is
// then the number of distinct keys.
std::map<std::string, int> CountByKey(const std::vector<std::string>& keys) {
    std::map<std::string, int> counts;
    for (const std::string& key : keys) ++counts[key];
    return counts;
}

TEST(ArmyRoster, DebugBattleCompositions) {
    struct Case {
        DebugBattle battle;
        size_t armies;
        size_t divisions_per_army;
        // Only the listed keys are checked, so the table can name a few keys without the whole
        // composition.
        std::map<std::string, int> copies;  // a few keys and how often each army holds them
    };
    const Case cases[] = {
        {DebugBattle::STRESS_TEST, 25, 34,
         {{"Divisions/bears.json", 2}, {"Divisions/goblin.json", 2}, {"Divisions/zombie.json", 2},
          {"Divisions/orc_soldier_unarmored.json", 2}, {"Divisions/wolfs.json", 2}}},
        // Goblins twice in the list (7 at the front, 3 after the slingers): 10 entries of that key.
        {DebugBattle::ONE_V_ONE, 2, 22,
         {{"Divisions/goblin.json", 10}, {"Divisions/human_spearman.json", 6}, {"Divisions/wolfs.json", 2},
          {"Divisions/bears.json", 2}, {"Divisions/human_archers.json", 1}, {"Divisions/goblin_slingers.json", 1}}},
    };
    for (const Case& c : cases) {
        const std::vector<ArmyBuilder> armies = DebugBattleArmies(c.battle);
        ASSERT_EQ(armies.size(), c.armies);
        for (const ArmyBuilder& army : armies) {
            EXPECT_EQ(army.GetDivisions().size(), c.divisions_per_army);
            // Comparing each army against the front one checks that every army holds the same keys
            // in the same order, not just the same counts.
            EXPECT_EQ(army.GetDivisions(), armies.front().GetDivisions()) << "every army gets the same list";
            // Default armies: the battle world assigns teams and positions, the menu only the player's AI.
            EXPECT_EQ(army.GetTeam(), 0);
            EXPECT_EQ(army.GetPosition(), glm::vec2(0.0f));
            EXPECT_TRUE(army.m_ai);
            const auto counts = CountByKey(army.GetDivisions());
            // A listed key missing from an army makes at() throw std::out_of_range, which gtest
            // reports as a failure of the test.
            for (const auto& [key, copies] : c.copies) EXPECT_EQ(counts.at(key), copies) << key;
        }
    }
    const auto stress = CountByKey(DebugBattleArmies(DebugBattle::STRESS_TEST).front().GetDivisions());
    EXPECT_EQ(stress.size(), 17u) << "every division kind of the shipped module";
}

TEST(ArmyRoster, OneVOneKeepsItsOrder) {
    const std::vector<ArmyBuilder> armies = DebugBattleArmies(DebugBattle::ONE_V_ONE);
    const std::vector<std::string>& keys = armies.front().GetDivisions();
    // An ASSERT rather than an EXPECT, so a shorter list stops the test before the fixed indexes
    // below read past its end.
    ASSERT_EQ(keys.size(), 22u);
    EXPECT_EQ(keys[0], "Divisions/goblin.json");
    EXPECT_EQ(keys[6], "Divisions/goblin.json");
    EXPECT_EQ(keys[7], "Divisions/human_spearman.json");
    EXPECT_EQ(keys[18], "Divisions/goblin_slingers.json");
    EXPECT_EQ(keys[19], "Divisions/goblin.json") << "the rear guard comes after the slingers";
    EXPECT_EQ(keys[21], "Divisions/goblin.json");
}

TEST(ArmyRoster, PreparingABattleHandsArmyZeroToThePlayer) {
    struct Case {
        const char* name;
        size_t armies;
    };
    // With no armies the inner loop never runs, so that case only checks that the list stays empty
    // and nothing fails.
    for (const Case& c : {Case{"no armies", 0}, Case{"one army", 1}, Case{"three armies", 3}}) {
        std::vector<ArmyBuilder> armies(c.armies);
        PrepareArmiesForBattle(armies);
        ASSERT_EQ(armies.size(), c.armies) << c.name;
        for (size_t i = 0; i < armies.size(); ++i) EXPECT_EQ(armies[i].m_ai, i != 0) << c.name << ", army " << i;
    }
    // A second start keeps it so, and an army added afterwards is the computer's.
    std::vector<ArmyBuilder> armies = DebugBattleArmies(DebugBattle::ONE_V_ONE);
    PrepareArmiesForBattle(armies);
    PrepareArmiesForBattle(armies);
    // A default-constructed builder, appended after both calls, is expected to keep its AI.
    armies.emplace_back();
    EXPECT_FALSE(armies[0].m_ai);
    EXPECT_TRUE(armies[1].m_ai);
    EXPECT_TRUE(armies[2].m_ai);
}

// What a start is checked against before anything is built: one entity per army, and per division
// entry the module knows one for the division and one per soldier, in 64 bits.
TEST(ArmyRoster, BattleEntityCount) {
    Module module;
    module.Divisions()["Divisions/a.json"].SetSize(12);
    module.Divisions()["Divisions/huge.json"].SetSize(std::numeric_limits<i32>::max());
    module.Divisions()["Divisions/odd.json"].SetSize(-5);  // builds no soldier
    auto army = [](std::vector<std::pair<const char*, i32>> entries) {
        ArmyBuilder a;
        for (const auto& [key, copies] : entries) a.AddDivision(key, copies);
        return a;
    };
    struct Case {
        const char* name;
        std::vector<ArmyBuilder> armies;
        u64 entities;
    };
    // Worked counts: one entry of a.json is 1 army + 1 division + 12 soldiers = 14; 87382 stacked
    // entries give 1 + 87382 × 13 = 1,135,967; the "huge" case holds four entries in two armies,
    // each 1 + 2,147,483,647, which sums past 32 bits to 8,589,934,594.
    const Case cases[] = {
        {"no armies", {}, 0},
        {"empty armies", {ArmyBuilder{}, ArmyBuilder{}}, 2},
        {"one division", {army({{"Divisions/a.json", 1}})}, 1 + 13},
        {"stacked", {army({{"Divisions/a.json", 87382}})}, 1 + 87382u * 13},
        {"unknown keys are skipped", {army({{"Divisions/missing.json", 3}, {"Divisions/a.json", 1}})}, 1 + 13},
        {"a negative size builds the division only", {army({{"Divisions/odd.json", 2}})}, 1 + 2},
        {"beyond 32 bits", {army({{"Divisions/huge.json", 3}}), army({{"Divisions/huge.json", 1}})},
         2 + 4 * (1 + u64{std::numeric_limits<i32>::max()})},
    };
    for (const Case& c : cases) EXPECT_EQ(BattleEntityCount(c.armies, module), c.entities) << c.name;
}

TEST(ArmyRoster, DeletingTheOpenTab) {
    struct Case {
        const char* name;
        i32 selected;
        bool erased;
        // Teams 10, 11 and 12 tag the three armies, so the teams left show which army was erased.
        std::vector<i32> teams_left;  // armies are told apart by team here
        const char* log;
    };
    const Case cases[] = {
        {"middle of three", 1, true, {10, 12}, "CLIENT DEBUG: Deleting Army 1\n"},
        {"first", 0, true, {11, 12}, "CLIENT DEBUG: Deleting Army 0\n"},
        {"last", 2, true, {10, 11}, "CLIENT DEBUG: Deleting Army 2\n"},
        {"no tab open", -1, false, {10, 11, 12}, ""},
        {"index past the end", 3, false, {10, 11, 12}, ""},
    };
    for (const Case& c : cases) {
        std::vector<ArmyBuilder> armies(3);
        for (i32 i = 0; i < 3; ++i) armies[static_cast<size_t>(i)].SetTeam(10 + i);
        LogCapture log;
        // For -1 and 3 the index lies outside the list: nothing is erased, false is returned and
        // nothing is logged.
        EXPECT_EQ(DeleteArmy(armies, c.selected), c.erased) << c.name;
        std::vector<i32> teams;
        for (const ArmyBuilder& army : armies) teams.push_back(army.GetTeam());
        EXPECT_EQ(teams, c.teams_left) << c.name;
        EXPECT_EQ(log.Text(), c.log) << c.name;
    }
    std::vector<ArmyBuilder> none;
    // An empty list has no valid index, not even 0.
    EXPECT_FALSE(DeleteArmy(none, 0));
}

TEST(ArmyRoster, TabLabelsFollowTheIndex) {
    std::vector<ArmyBuilder> armies(3);
    // After the middle army goes, the labels come from positions alone, so the old "Army 2" is now
    // shown as "Army 1".
    DeleteArmy(armies, 1);
    std::vector<std::string> labels;
    for (size_t i = 0; i < armies.size(); ++i) labels.push_back(ArmyTabLabel(i));
    EXPECT_EQ(labels, (std::vector<std::string>{"Army 0", "Army 1"}));
    EXPECT_EQ(ArmyTabLabel(12), "Army 12");
}

}  // namespace
