/*
 * Tests how clicks on deck cards change both each card's selected flag and the shared selection
 * list. A plain click on an unselected card clears the deck's own cards and selects it. A plain
 * click on a selected card clears them all. Ctrl flips only the clicked card. Entries that belong
 * to no card stay in the list. A double click selects without toggling and returns the card's
 * division.
 */
#include "Simulation/FieldSim/Client/DeckSelection.h"

#include <gtest/gtest.h>

#include <vector>

#include "support/EntityAt.h"

namespace {

// Builds one card per flag; card i carries E(i + 1), so card 0 pairs with E(1) in the selection.
std::vector<DeckEntry> Deck(std::vector<bool> selected) {
    std::vector<DeckEntry> deck(selected.size());
    for (std::size_t i = 0; i < deck.size(); ++i) {
        deck[i].division = E(static_cast<u32>(i + 1));
        deck[i].selected = selected[i];
    }
    return deck;
}

std::vector<bool> Flags(const std::vector<DeckEntry>& deck) {
    std::vector<bool> out;
    for (const DeckEntry& card : deck) out.push_back(card.selected);
    return out;
}

TEST(DeckSelection, SingleClicks) {
    struct Case {
        const char* name;
        std::vector<bool> cards;
        std::vector<ecs::entity> selection;
        i32 clicked;
        bool ctrl;
        std::vector<bool> cards_after;
        std::vector<ecs::entity> selection_after;
    };
    const Case cases[] = {
        {"selects only this card", {true, false, true}, {E(1), E(3)}, 1, false, {false, true, false}, {E(2)}},
        {"on a selected card without Ctrl deselects every card", {true, true, false}, {E(1), E(2)}, 1, false, {false, false, false}, {}},
        {"with Ctrl only this card flips on", {true, false, false}, {E(1)}, 2, true, {true, false, true}, {E(1), E(3)}},
        {"with Ctrl only this card flips off", {true, true, false}, {E(1), E(2)}, 0, true, {false, true, false}, {E(2)}},
        {"an enemy selected by a box stays selected", {false, false}, {E(9)}, 0, false, {true, false}, {E(9), E(1)}},
    };
    for (const Case& c : cases) {
        std::vector<DeckEntry> deck = Deck(c.cards);
        std::vector<ecs::entity> selection = c.selection;
        // In the last case E(9) matches no card, so the plain click keeps it and appends E(1)
        // after it.
        DeckSingleClick(deck, c.clicked, selection, c.ctrl);
        EXPECT_EQ(Flags(deck), c.cards_after) << c.name;
        EXPECT_EQ(selection, c.selection_after) << c.name;
    }
}

TEST(DeckSelection, DoubleClickSelectsOnceAndNamesTheDivision) {
    std::vector<DeckEntry> deck = Deck({false, true});
    std::vector<ecs::entity> selection{E(2)};
    // Card 0 starts unselected: the first double click selects it and appends E(1). Repeating it,
    // or double clicking card 1, which is already selected, adds nothing and still returns the
    // division.
    EXPECT_EQ(DeckDoubleClick(deck, 0, selection), E(1));
    EXPECT_EQ(DeckDoubleClick(deck, 1, selection), E(2));
    EXPECT_EQ(DeckDoubleClick(deck, 0, selection), E(1));
    EXPECT_EQ(Flags(deck), (std::vector<bool>{true, true}));
    EXPECT_EQ(selection, (std::vector<ecs::entity>{E(2), E(1)}));
}

}  // namespace
