/*
 * Builds and edits the menu's list of ArmyBuilder values without any GUI. Fixed division tables
 * are turned into armies for the debug battles, and the other functions act on a list passed in by
 * reference. BattleEntityCount reads the module's division table to size a battle before anything
 * is built.
 */
#include "Activities/ArmyRoster.h"

#include <algorithm>
#include <array>
#include <utility>

#include "Engine/Log.h"
#include "Module/Module.h"

namespace {

struct Entry {
    const char* key;
    i32 copies;
};

// Every division kind of the shipped module, twice.
constexpr std::array<Entry, 17> STRESS_TEST_DIVISIONS{{
    {"Divisions/bears.json", 2},
    {"Divisions/goblin_slingers.json", 2},
    {"Divisions/goblin.json", 2},
    {"Divisions/guard_archers.json", 2},
    {"Divisions/human_archers.json", 2},
    {"Divisions/human_spearman.json", 2},
    {"Divisions/human_swordsman.json", 2},
    {"Divisions/human_two_handed.json", 2},
    {"Divisions/knight.json", 2},
    {"Divisions/orc_archer.json", 2},
    {"Divisions/orc_champion.json", 2},
    {"Divisions/orc_soldier_unarmored.json", 2},
    {"Divisions/orc_soldier.json", 2},
    {"Divisions/orc.json", 2},
    {"Divisions/swordsman.json", 2},
    {"Divisions/wolfs.json", 2},
    {"Divisions/zombie.json", 2},
}};
constexpr i32 STRESS_TEST_ARMIES = 25;

// Goblins come in two groups: the front line and a rear guard after the slingers.
constexpr std::array<Entry, 7> ONE_V_ONE_DIVISIONS{{
    {"Divisions/goblin.json", 7},
    {"Divisions/human_spearman.json", 6},
    {"Divisions/wolfs.json", 2},
    {"Divisions/bears.json", 2},
    {"Divisions/human_archers.json", 1},
    {"Divisions/goblin_slingers.json", 1},
    {"Divisions/goblin.json", 3},
}};
constexpr i32 ONE_V_ONE_ARMIES = 2;

template <size_t N>
std::vector<ArmyBuilder> Armies(i32 count, const std::array<Entry, N>& divisions) {
    // Armies are default-constructed, then each entry is added with its copy count in table order.
    // The 1v1's goblins therefore arrive as two separate entries, one before the slingers and one
    // after them.
    std::vector<ArmyBuilder> armies(static_cast<size_t>(count));
    for (ArmyBuilder& army : armies) {
        for (const Entry& entry : divisions) army.AddDivision(entry.key, entry.copies);
    }
    return armies;
}

}  // namespace

std::vector<ArmyBuilder> DebugBattleArmies(DebugBattle battle) {
    switch (battle) {
        case DebugBattle::STRESS_TEST:
            return Armies(STRESS_TEST_ARMIES, STRESS_TEST_DIVISIONS);
        case DebugBattle::ONE_V_ONE:
            return Armies(ONE_V_ONE_ARMIES, ONE_V_ONE_DIVISIONS);
    }
    // Reached only for a value outside the enumerators, and gives no armies.
    return {};
}

void PrepareArmiesForBattle(std::vector<ArmyBuilder>& armies) {
    if (!armies.empty()) armies.front().SetAI(false);
}

u64 BattleEntityCount(const std::vector<ArmyBuilder>& armies, const Module& module) {
    const auto& table = module.GetDivisions();
    u64 entities = 0;
    for (const ArmyBuilder& army : armies) {
        // One entity for the army itself.
        ++entities;
        for (const std::string& key : army.GetDivisions()) {
            const auto division = table.find(key);
            if (division == table.end()) continue;  // the battle skips it
            // Each entry the module knows adds the division plus its size, with a negative size
            // counted as 0. Example: one army holding two entries of a size-10 division counts 1 +
            // 2 × 11 = 23.
            entities += 1 + static_cast<u64>(std::max(division->second.GetSize(), 0));
        }
    }
    return entities;
}

bool DeleteArmy(std::vector<ArmyBuilder>& armies, i32 selected) {
    // Negative indices are rejected first, so the unsigned cast cannot wrap into a valid index.
    if (selected < 0 || static_cast<u64>(selected) >= armies.size()) return false;
    Log("CLIENT DEBUG: Deleting Army %i\n", selected);
    armies.erase(armies.begin() + selected);
    return true;
}

std::string ArmyTabLabel(u64 index) {
    return "Army " + std::to_string(index);
}
