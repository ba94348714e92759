/*
 * Selection rules over entity lists: a screen box becomes a world rectangle, and box results merge
 * into the selection while the deck cards follow it. ApplyBoxSelection marks the cards from the
 * combined selection before dropping divisions without cards, so the marking sees every found
 * division.
 */
#include "Simulation/FieldSim/Client/Selection.h"

#include <algorithm>

#include "Engine/Camera.h"

namespace {

// Linear search, so Ctrl merging and card marking scan the whole list for each entity.
bool ContainsEntity(std::span<const ecs::entity> list, ecs::entity e) { return std::find(list.begin(), list.end(), e) != list.end(); }

}  // namespace

Rect SelectionRect(const Camera& camera, const ScreenBox& box) {
    const glm::vec2 a = camera.ScreenToWorld(static_cast<i64>(box.start.x), static_cast<i64>(box.start.y));
    const glm::vec2 b = camera.ScreenToWorld(static_cast<i64>(box.end.x), static_cast<i64>(box.end.y));
    // Taking the per-axis minimum and maximum gives a valid rectangle whichever corner the drag
    // started from.
    return {std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)};
}

void CombineBoxSelection(std::vector<ecs::entity>& selection, std::span<const ecs::entity> found, bool ctrl) {
    if (!ctrl) {
        selection.assign(found.begin(), found.end());
        return;
    }
    for (const ecs::entity e : found)
        if (!ContainsEntity(selection, e)) selection.push_back(e);
}

void MarkSelectedCards(std::vector<DeckEntry>& deck, std::span<const ecs::entity> selection) {
    for (DeckEntry& card : deck) card.selected = ContainsEntity(selection, card.division);
}

void DropDivisionsWithoutCard(std::vector<ecs::entity>& selection, std::span<const DeckEntry> deck) {
    std::erase_if(selection, [&](ecs::entity e) {
        return std::none_of(deck.begin(), deck.end(), [e](const DeckEntry& card) { return card.division == e; });
    });
}

void ApplyBoxSelection(std::vector<ecs::entity>& selection, std::span<const ecs::entity> found, std::vector<DeckEntry>& deck,
                       bool ctrl, bool select_all_divs) {
    CombineBoxSelection(selection, found, ctrl);
    MarkSelectedCards(deck, selection);
    if (!select_all_divs) DropDivisionsWithoutCard(selection, deck);
}
