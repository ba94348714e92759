#pragma once
// Division-mode selection rules, over plain entity lists: what a finished selection box does to the
// selection, and how the division deck's cards follow it.
#include <span>
#include <vector>

#include "ECS/Entity.h"
#include "Engine/Rect.h"
#include "Simulation/FieldSim/Client/DeckEntry.h"
#include "Simulation/FieldSim/Client/DragSelect.h"

class Camera;

// The world rectangle under a screen box, from the per-axis minimum to the maximum of its two corners.
Rect SelectionRect(const Camera& camera, const ScreenBox& box);

// With Ctrl, the divisions found that are not selected yet are appended; without, the found ones
// replace the selection.
void CombineBoxSelection(std::vector<ecs::entity>& selection, std::span<const ecs::entity> found, bool ctrl);

// Every card is marked selected exactly when its division is in the selection.
void MarkSelectedCards(std::vector<DeckEntry>& deck, std::span<const ecs::entity> selection);

// Removes, keeping the order, every selected division that has no card: enemy divisions and the
// player's divisions that have died.
void DropDivisionsWithoutCard(std::vector<ecs::entity>& selection, std::span<const DeckEntry> deck);

// A finished box in division mode: combine, mark the cards, and unless "Select all divs" is on, keep only
// divisions with a card.
void ApplyBoxSelection(std::vector<ecs::entity>& selection, std::span<const ecs::entity> found, std::vector<DeckEntry>& deck,
                       bool ctrl, bool select_all_divs);
