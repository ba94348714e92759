#pragma once
// Plain rules of the player's orders: how long the order arrow may be, what counts as an enemy under the
// pointer, and who attacks it. Texts the battle screen shows or logs with these orders sit here too.
#include <glm/vec2.hpp>

#include <span>
#include <vector>

#include "ECS/Entity.h"
#include "Engine/Rect.h"
#include "Simulation/FieldSim/Client/DragArrow.h"
#include "Simulation/FieldSim/Server/Entities/Division/Formations/Formation.h"

inline constexpr float ARROW_LENGTH_SLACK = 0.001f;
// An arrow longer than this (world units) is a drawn front; anything shorter is a click.
inline constexpr float ARROW_ORDER_THRESHOLD = 1.0f;
// Half the side of the square under the pointer in which divisions count as hovered.
inline constexpr float HOVER_HALF_SIDE = 0.5f;
// The player's team.
inline constexpr int PLAYER_TEAM = 0;

inline constexpr const char* ATTACK_TOOLTIP = "Attack!";
inline constexpr const char* LOG_INSTANT_REFORM_FAILED = "CLIENT WARN: Unable to instant reform\n";

// Arrow limits for the selected divisions' formations: at most every soldier in one rank, at least two
// ranks' spacing each, both plus a little slack; nothing selected gives 0.001 both ways, so no order.
ArrowLimits ArrowLimitsFor(std::span<const Formation> formations);

template <class DivisionLike>
ArrowLimits ArrowLimitsOf(const std::vector<DivisionLike>& divisions) {
    std::vector<Formation> formations;
    formations.reserve(divisions.size());
    for (const DivisionLike& d : divisions) formations.push_back(d.GetFormation());
    return ArrowLimitsFor(formations);
}

// The square around the pointer's world position whose divisions count as under the pointer.
Rect HoverSquare(glm::vec2 mouse_world);

// The divisions found under the pointer that are not of `team`, in the order found. Teams are never
// negative: an entity reported with a negative team is no division and nobody's enemy.
template <class TeamOf>
std::vector<ecs::entity> OtherTeamDivisions(std::span<const ecs::entity> found, int team, TeamOf&& team_of) {
    std::vector<ecs::entity> out;
    for (const ecs::entity e : found) {
        const int other = team_of(e);
        if (other >= 0 && other != team) out.push_back(e);
    }
    return out;
}

// The target of a right click: the last enemy division under the pointer, or null.
ecs::entity AttackTarget(std::span<const ecs::entity> hovered_enemies);

// Who attacks `target`: every selected division but the target itself, in selection order.
std::vector<ecs::entity> AttackingDivisions(std::span<const ecs::entity> selection, ecs::entity target);
