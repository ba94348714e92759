/*
 * Reads the registry after a tick to produce what the battle screen keeps: the battle outcome,
 * refreshed deck cards, ring positions for the selection, division markers, copies of the selected
 * divisions, and the ambience volume. The card refresh filters its vector in place. The other
 * builders clear their output vector first, so one buffer can be reused every tick.
 */
#include "Simulation/FieldSim/Client/StepHookRules.h"

#include <glm/geometric.hpp>

#include <algorithm>

#include "Simulation/FieldSim/Server/Components.h"
#include "Simulation/FieldSim/Server/Entities/Army/Army.h"

std::optional<BattleOutcome> DecideBattleEnd(const ecs::registry& reg) {
    bool enemies_all_dead = true;
    bool player_dead = false;
    bool any_army = false;
    for (const ecs::entity e : reg.view<Army>()) {
        any_army = true;
        const Army& army = reg.get<Army>(e);
        // Any army not on team 0 counts as an enemy, and a single living enemy keeps
        // enemies_all_dead false.
        if (army.GetTeam() != 0) {
            if (!army.IsDead()) enemies_all_dead = false;
            continue;
        }
        // An army still being set up (no divisions yet) must not read as dead.
        if (army.GetDivisions().empty()) return std::nullopt;
        // If several team-0 armies exist, the last one iterated decides player_dead.
        player_dead = army.IsDead();
    }
    if (!any_army) return BattleOutcome::VICTORY;
    if (player_dead) return BattleOutcome::DEFEAT;
    if (enemies_all_dead) return BattleOutcome::VICTORY;
    return std::nullopt;
}

void RefreshDeckCards(std::vector<DeckEntry>& deck, const ecs::registry& reg) {
    std::erase_if(deck, [&reg](DeckEntry& card) {
        const Division* division = reg.try_get<Division>(card.division);
        // Returning true erases the card; surviving cards have their counts updated inside the
        // same predicate pass.
        if (division == nullptr || division->IsDead()) return true;
        card.alive = division->GetAliveCount();
        card.total = static_cast<i32>(division->GetAgents().size());
        return false;
    });
}

void CollectSelectedPositions(std::vector<glm::vec3>& out, bool agent_mode, std::span<const ecs::entity> agents,
                              std::span<const Division> divisions, const ecs::registry& reg) {
    out.clear();
    const auto push = [&out, &reg](ecs::entity agent) {
        if (const component::position* p = reg.try_get<component::position>(agent)) out.emplace_back(p->x, p->y, p->z);
    };
    if (agent_mode) {
        for (const ecs::entity agent : agents) {
            const component::Health* health = reg.try_get<component::Health>(agent);
            if (health == nullptr || health->IsDead()) continue;
            push(agent);
        }
        return;
    }
    for (const Division& division : divisions) {
        const std::vector<ecs::entity>& members = division.GetAgents();
        // The first alive-count members are taken as the living ones. The count is clamped to 0
        // through the member count: for example, an alive count of 12 with 10 members gives 10
        // rings, and -1 gives none.
        const std::size_t alive = std::min(members.size(), static_cast<std::size_t>(std::max(division.GetAliveCount(), 0)));
        for (std::size_t i = 0; i < alive; ++i) push(members[i]);
    }
}

void BuildDivisionMarkers(std::vector<DivisionMarker>& out, const ecs::registry& reg) {
    out.clear();
    for (const ecs::entity e : reg.view<Division>()) {
        const Division& d = reg.get<Division>(e);
        if (d.IsDead()) continue;
        out.push_back(DivisionMarkerOf(d));
    }
}

void CopySelectedDivisions(std::vector<Division>& out, std::span<const ecs::entity> selection, const ecs::registry& reg) {
    out.clear();
    for (const ecs::entity e : selection)
        if (const Division* d = reg.try_get<Division>(e)) out.push_back(*d);
}

float AmbienceVolumeForView(glm::vec2 view_size) {
    const float diagonal = glm::length(view_size);
    // For example, a 30 by 40 view has diagonal 50 and volume 1 - 50/256 ≈ 0.80. A diagonal of 256
    // or more gives 0, and one of 8 or less gives 1 - 8/256 ≈ 0.97.
    return 1.0f - std::clamp(diagonal, 8.0f, 256.0f) / 256.0f;
}
