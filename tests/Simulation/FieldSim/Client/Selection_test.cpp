/*
 * Checks ApplyBoxSelection and SelectionRect. ApplyBoxSelection updates the selection in place
 * from the divisions found in a box. It keeps the order of those found, drops divisions with no
 * card in the player's deck unless "Select all divs" is set, and sets each card's selected flag to
 * match the result. SelectionRect turns a screen-space drag box into a world rectangle whichever
 * corner the drag began at.
 */
#include "Simulation/FieldSim/Client/Selection.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Engine/Camera.h"
#include "support/EntityAt.h"

namespace {

// The player's deck holds divisions 1, 2 and 3; 7 and 8 are enemy divisions, 4 a player division that
// died (its card was erased).
std::vector<DeckEntry> PlayerDeck() {
    // The cards are E(1) to E(3), so E(4) and enemies E(7) and E(8) have no card.
    std::vector<DeckEntry> deck(3);
    for (u32 i = 0; i < 3; ++i) {
        deck[i].name = "div " + std::to_string(i + 1);
        deck[i].division = E(i + 1);
    }
    return deck;
}

TEST(Selection, BoxSelectionRules) {
    struct Case {
        const char* name;
        std::vector<ecs::entity> before;
        std::vector<ecs::entity> found;
        bool ctrl;
        bool select_all;
        std::vector<ecs::entity> after;
    };
    const Case cases[] = {
        {"a box replaces the selection", {E(1), E(2)}, {E(3)}, false, false, {E(3)}},
        {"Ctrl adds only the divisions not yet selected", {E(2), E(1)}, {E(1), E(3), E(2)}, true, false, {E(2), E(1), E(3)}},
        {"an empty box without Ctrl empties the selection", {E(1), E(2)}, {}, false, false, {}},
        {"an empty box with Ctrl keeps it", {E(1), E(2)}, {}, true, false, {E(1), E(2)}},
        {"enemy divisions alone select nothing", {}, {E(7), E(8)}, false, false, {}},
        {"enemies are dropped, the order of the rest kept", {}, {E(7), E(3), E(8), E(1)}, false, false, {E(3), E(1)}},
        {"\"Select all divs\" keeps enemies", {}, {E(7), E(3)}, false, true, {E(7), E(3)}},
        {"a dead division still selected is dropped by the next box", {E(4), E(2)}, {E(1)}, true, false, {E(2), E(1)}},
        {"and kept with \"Select all divs\"", {E(4), E(2)}, {E(1)}, true, true, {E(4), E(2), E(1)}},
    };
    for (const Case& c : cases) {
        std::vector<DeckEntry> deck = PlayerDeck();
        std::vector<ecs::entity> selection = c.before;
        // The call changes both the selection and the deck's selected flags.
        ApplyBoxSelection(selection, c.found, deck, c.ctrl, c.select_all);
        EXPECT_EQ(selection, c.after) << c.name;
        // Each card's flag must agree with whether its division ended up selected.
        for (const DeckEntry& card : deck) {
            const bool in = std::find(selection.begin(), selection.end(), card.division) != selection.end();
            EXPECT_EQ(card.selected, in) << c.name << ": " << card.name;
        }
    }
}

TEST(Selection, ScreenBoxToWorldRectWhicheverWayItWasDragged) {
    Camera camera({100, 200, 0}, 1900, 1000);
    camera.SetViewSize({190, 100});  // 10 pixels per unit
    // The same box dragged three ways: down-right, up-left, and from the top-right corner.
    const ScreenBox boxes[] = {{{50, 40}, {250, 140}}, {{250, 140}, {50, 40}}, {{250, 40}, {50, 140}}};
    for (const ScreenBox& box : boxes) {
        const Rect r = SelectionRect(camera, box);
        // The box pixels 50 to 250 and 40 to 140 scale to 5 to 25 and 4 to 14 units. Offset by the
        // camera's (100, 200), they give 105 to 125 and 204 to 214.
        EXPECT_FLOAT_EQ(r.x0, 105);
        EXPECT_FLOAT_EQ(r.y0, 204);
        EXPECT_FLOAT_EQ(r.x1, 125);
        EXPECT_FLOAT_EQ(r.y1, 214);
    }
}

}  // namespace
