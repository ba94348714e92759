#pragma once
// What clicks on division cards do to the selection. The deck and the list of selected divisions are
// kept in step: a selected card's division is in the list, a deselected card's is not.
#include <vector>

#include "ECS/Entity.h"
#include "Engine/Types.h"
#include "Simulation/FieldSim/Client/DeckEntry.h"

// A double click: the card becomes selected and its division is appended unless already selected.
// Returns the division, for the camera to centre on.
ecs::entity DeckDoubleClick(std::vector<DeckEntry>& deck, i32 index, std::vector<ecs::entity>& selection);

// A single click: without Ctrl, every card of another division is deselected and its division leaves
// the selection; then this card flips, and its division joins or leaves the selection with it.
void DeckSingleClick(std::vector<DeckEntry>& deck, i32 index, std::vector<ecs::entity>& selection, bool ctrl);
