/*
 * Applies card clicks to the deck's selected flags and the selection list together. Select appends
 * a division only when it is absent and Deselect erases every copy, so clicks never add a
 * duplicate.
 */
#include "Simulation/FieldSim/Client/DeckSelection.h"

#include <algorithm>

namespace {

void Select(std::vector<ecs::entity>& selection, ecs::entity e) {
    if (std::find(selection.begin(), selection.end(), e) == selection.end()) selection.push_back(e);
}

void Deselect(std::vector<ecs::entity>& selection, ecs::entity e) { std::erase(selection, e); }

}  // namespace

ecs::entity DeckDoubleClick(std::vector<DeckEntry>& deck, i32 index, std::vector<ecs::entity>& selection) {
    // The index is not range-checked: the caller must pass the index of an existing card.
    DeckEntry& card = deck[static_cast<std::size_t>(index)];
    card.selected = true;
    Select(selection, card.division);
    return card.division;
}

void DeckSingleClick(std::vector<DeckEntry>& deck, i32 index, std::vector<ecs::entity>& selection, bool ctrl) {
    const ecs::entity clicked = deck[static_cast<std::size_t>(index)].division;
    if (!ctrl) {
        for (DeckEntry& other : deck) {
            // Cards of the clicked division are skipped, so its own flag and list entry survive
            // until the flip below.
            if (other.division == clicked) continue;
            other.selected = false;
            Deselect(selection, other.division);
        }
    }
    DeckEntry& card = deck[static_cast<std::size_t>(index)];
    // A plain click on a card that is already selected deselects it. Because the others were just
    // cleared, this empties the selection.
    card.selected = !card.selected;
    if (card.selected) Select(selection, card.division);
    else Deselect(selection, card.division);
}
