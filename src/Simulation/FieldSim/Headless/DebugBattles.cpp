#include "Simulation/FieldSim/Headless/DebugBattles.h"

#include <algorithm>
#include <cmath>

#include "Module/Module.h"
#include "Simulation/FieldSim/Server/Entities/Division/DivisionType.h"

const std::vector<std::string>& StressTestDivisions()
{
    static const std::vector<std::string> keys = {
        "Divisions/bears.json",          "Divisions/goblin_slingers.json",
        "Divisions/goblin.json",         "Divisions/guard_archers.json",
        "Divisions/human_archers.json",  "Divisions/human_spearman.json",
        "Divisions/human_swordsman.json", "Divisions/human_two_handed.json",
        "Divisions/knight.json",         "Divisions/orc_archer.json",
        "Divisions/orc_champion.json",   "Divisions/orc_soldier_unarmored.json",
        "Divisions/orc_soldier.json",    "Divisions/orc.json",
        "Divisions/swordsman.json",      "Divisions/wolfs.json",
        "Divisions/zombie.json",
    };
    return keys;
}

namespace {

// Army 0 is the player's: the menu turns its AI off before every battle.
std::vector<ArmyBuilder> PlayerFirst(std::vector<ArmyBuilder> armies)
{
    if (!armies.empty()) armies.front().SetAI(false);
    return armies;
}

} // namespace

std::vector<ArmyBuilder> StressTestArmies(u32 armies, i32 copies)
{
    std::vector<ArmyBuilder> list(armies);
    for (ArmyBuilder& army : list)
        for (const std::string& key : StressTestDivisions()) army.AddDivision(key, copies);
    return PlayerFirst(std::move(list));
}

u32 StressArmiesFor(u32 soldiers)
{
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
    std::sort(keys.begin(), keys.end()); // the table's own order is not fixed
    std::vector<ArmyBuilder> list(armies);
    for (ArmyBuilder& army : list)
        for (const std::string& key : keys) army.AddDivision(key, copies);
    return PlayerFirst(std::move(list));
}
