/*
 * Turns the builder's list of module division keys into one deployed army entity. Each key is
 * looked up in the module's division table; unknown keys are logged and skipped. Each found record
 * is copied, given the builder's team and built. The built divisions are then packed side by side
 * onto a front that starts at m_position, and the Army component receives them with that front,
 * their mean centre and the team. CountSoldiers and CountDivisions use the same table, so they
 * count the divisions Build would make.
 */
#include "Simulation/FieldSim/Server/Entities/Army/ArmyBuilder.h"

#include <algorithm>
#include <limits>

#include "Engine/Assert.h"
#include "Engine/Log.h"
#include "Engine/Segment.h"
#include "Module/Module.h"
#include "Simulation/FieldSim/Server/Entities/Army/Army.h"
#include "Simulation/FieldSim/Server/Entities/Army/ArmyAI.h"
#include "Simulation/FieldSim/Server/Entities/Division/Division.h"
#include "Simulation/FieldSim/Server/Entities/Division/DivisionBuilder.h"
#include "Simulation/FieldSim/Server/Entities/Division/Formations/PackDivisions.h"

namespace {
// The module's record for `key`, looked up without adding one; null (logged) when there is none.
const DivisionBuilder* FindDivision(const Module& module, const std::string& key)
{
    const auto& table = module.GetDivisions();
    const auto it = table.find(key);
    if (it == table.end()) {
        Log("SERVER ERROR: Could not find ArmyBuilder Division in module division DB\n");
        return nullptr;
    }
    return &it->second;
}
} // namespace

void ArmyBuilder::AddDivision(const std::string& key, i32 count)
{
    // A count of zero or less appends nothing; AddDivision("k", 3) adds three entries, and each
    // entry becomes one division.
    for (i32 i = 0; i < count; ++i) m_divisions.push_back(key);
}

void ArmyBuilder::RemoveDivision(u64 index)
{
    QM_ASSERT(index < m_divisions.size() && "no such division entry");
    // Erasing shifts every later entry down by one, so indices held past `index` now name the next
    // entry.
    m_divisions.erase(m_divisions.begin() + static_cast<std::ptrdiff_t>(index));
}

i32 ArmyBuilder::CountSoldiers(const Module& module) const
{
    i32 soldiers = 0;
    for (const std::string& key : m_divisions)
        if (const DivisionBuilder* record = FindDivision(module, key)) soldiers += record->GetSize();
    return soldiers;
}

u64 ArmyBuilder::CountDivisions(const Module& module) const
{
    const auto& table = module.GetDivisions();
    return static_cast<u64>(std::count_if(m_divisions.begin(), m_divisions.end(),
                                          [&table](const std::string& key) { return table.contains(key); }));
}

ecs::entity ArmyBuilder::Build(ecs::registry& reg, const Module& module, Audio& audio) const
{
    // With voiced at the u64 maximum, divisions.size() < voiced always holds, so every division
    // gets its sounds.
    return Build(reg, module, audio, std::numeric_limits<u64>::max());
}

ecs::entity ArmyBuilder::Build(ecs::registry& reg, const Module& module, Audio& audio, u64 voiced) const
{
    std::vector<ecs::entity> divisions;
    std::vector<Division> copies;
    i32 soldiers = 0;
    for (const std::string& key : m_divisions) {
        const DivisionBuilder* record = FindDivision(module, key);
        if (record == nullptr) continue;
        // Works on a copy so that setting the team leaves the module's shared record untouched.
        DivisionBuilder builder = *record;
        builder.SetTeam(m_team);
        // Only built divisions fill voiced slots: with voiced = 2 and keys A, unknown, B, C, both
        // A and B get sounds and C does not.
        const ecs::entity division = divisions.size() < voiced ? builder.Build(reg, audio) : builder.Build(reg);
        divisions.push_back(division);
        // A copy of each component is kept for packing, and its living soldiers add to the total
        // that sets the front width.
        copies.push_back(reg.get<Division>(division));
        soldiers += copies.back().GetAliveCount();
    }

    const float width = Army::FrontWidthFor(soldiers);
    const Segment front(m_position, m_position + glm::vec2(width, 0.0f));
    const std::vector<Segment> pieces = PackDivisionSegments(front, copies);
    // Piece i deploys division i, so the packer's output follows the order of `divisions`.
    for (std::size_t i = 0; i < pieces.size(); ++i) reg.get<Division>(divisions[i]).Deploy(reg, pieces[i]);

    glm::vec2 center(0.0f, 0.0f);
    if (!divisions.empty()) {
        float x = 0.0f;
        float y = 0.0f;
        for (const ecs::entity d : divisions) {
            x += reg.get<Division>(d).GetCenterOfMass().x;
            y += reg.get<Division>(d).GetCenterOfMass().y;
        }
        // The centre is the mean of the deployed centres of mass: (0,0) and (10,4) give (5,2). An
        // army with no divisions keeps (0,0).
        center = glm::vec2(x / static_cast<float>(divisions.size()), y / static_cast<float>(divisions.size()));
    }

    const ecs::entity army = reg.create();
    // The entity list is moved into the Army, so `divisions` must not be read after this point.
    reg.emplace<Army>(army, std::move(divisions), front, center, m_team);
    if (m_ai) reg.emplace<ArmyAI>(army);
    return army;
}
