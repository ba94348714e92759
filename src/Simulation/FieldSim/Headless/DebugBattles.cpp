/*
 * Builds the army lists for the headless battles. StressTestArmies takes the menu's stress-test
 * roster and keeps each division key once. It then rebuilds that roster for any number of armies
 * and copies. MeleeArmies collects and sorts the module's melee-only infantry keys. Both pass
 * their keys to ArmiesOf, which gives every army the same divisions and prepares the list for
 * battle.
 */
#include "Simulation/FieldSim/Headless/DebugBattles.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "Activities/ArmyRoster.h"
#include "Module/Module.h"
#include "Simulation/FieldSim/Server/Entities/Division/DivisionType.h"

namespace {

// Every army gets the same list of keys, `copies` of each in turn.
std::vector<ArmyBuilder> ArmiesOf(const std::vector<std::string>& keys, u32 armies, i32 copies)
{
    std::vector<ArmyBuilder> list(armies);
    for (ArmyBuilder& army : list)
        for (const std::string& key : keys) army.AddDivision(key, copies);
    PrepareArmiesForBattle(list);
    return list;
}

} // namespace

std::vector<ArmyBuilder> StressTestArmies(u32 armies, i32 copies)
{
    // The menu's composition, each key once, in its order.
    const std::vector<ArmyBuilder> menu = DebugBattleArmies(DebugBattle::STRESS_TEST);
    std::vector<std::string> keys;
    // An empty menu leaves no keys, so the armies come out with no divisions at all.
    if (!menu.empty())
        for (const std::string& key : menu.front().GetDivisions())
            if (std::find(keys.begin(), keys.end(), key) == keys.end()) keys.push_back(key);
    return ArmiesOf(keys, armies, copies);
}

u32 StressArmiesFor(u32 soldiers)
{
    // The result is rounded to the nearest army, with halves rounded away from zero. 5,000
    // soldiers give 3 armies, and 3,000 give 2 (1.5 rounds up). Anything below 3,000 falls to the
    // floor of 2.
    return std::max<u32>(2, static_cast<u32>(std::lround(static_cast<double>(soldiers) / 2000.0)));
}

std::vector<ArmyBuilder> MeleeArmies(const Module& module, u32 armies, i32 copies)
{
    std::vector<std::string> keys;
    for (const auto& [key, division] : module.GetDivisions()) {
        const AgentBuilder& agent = division.GetAgentBuilder();
        if (division.GetType() == DivisionType::INFANTRY && agent.m_has_melee_weapon && !agent.m_has_ranged_weapon &&
            !agent.m_ranged_ai)
            keys.push_back(key);
    }
    if (keys.empty()) return {};
    // Sorting fixes the army's division order, so the same module always builds the same battle.
    std::sort(keys.begin(), keys.end()); // the table's own order is not fixed
    return ArmiesOf(keys, armies, copies);
}
