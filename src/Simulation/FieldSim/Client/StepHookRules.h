#pragma once
// What the battle screen copies out of the registry after every tick, as plain functions over a
// read-only registry so that they are checked on a battle world without a window: the battle-end
// decision, the deck's counts, the rings under the selected soldiers and the division markers.
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include <optional>
#include <span>
#include <vector>

#include "ECS/Entity.h"
#include "ECS/Registry.h"
#include "Simulation/FieldSim/Client/DeckEntry.h"
#include "Simulation/FieldSim/Client/DivisionMarker.h"
#include "Simulation/FieldSim/Server/Entities/Division/Division.h"

enum class BattleOutcome {
    VICTORY,
    DEFEAT,
};

// The battle's outcome after this tick, or none while it goes on. No army at all is a victory; the
// player's army (team 0) dead is a defeat whatever the enemies' state, also when the last enemy died in
// the same tick; every other army dead with the player's alive is a victory. A player's army without
// divisions decides nothing.
std::optional<BattleOutcome> DecideBattleEnd(const ecs::registry& reg);

// A dead division's card is erased (the others keep their order); the others take the division's
// living and total agent counts. A card whose entity has no division is erased too.
void RefreshDeckCards(std::vector<DeckEntry>& deck, const ecs::registry& reg);

// Where the green rings go. Agent mode: every selected agent that is alive (dead ones stay selected but
// get no ring). Division mode: the living agents of each selected division's copy.
void CollectSelectedPositions(std::vector<glm::vec3>& out, bool agent_mode, std::span<const ecs::entity> agents,
                              std::span<const Division> divisions, const ecs::registry& reg);

// One marker per living division, in the registry's iteration order.
void BuildDivisionMarkers(std::vector<DivisionMarker>& out, const ecs::registry& reg);

// Copies of the selected divisions' components, in selection order; an entity without one is skipped.
void CopySelectedDivisions(std::vector<Division>& out, std::span<const ecs::entity> selection, const ecs::registry& reg);

// The ambience volume for a view of this size in world units: 1 - clamp(diagonal, 8, 256) / 256, so
// the ambience fades out as the camera zooms out.
float AmbienceVolumeForView(glm::vec2 view_size);
