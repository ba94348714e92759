/*
 * Drives DrawDivisionDeck through a headless GUI frame by frame, moving and pressing the mouse
 * between frames. It checks the returned DeckFrame, the GUI's window, the log, and the deck and
 * selection that the call edits in place. Card centres come from the same layout function on a
 * 1900 by 1000 display, so the tests hit cards by position. Clicks, double clicks and drags each
 * span several frames, because presses, releases and drags are seen only across consecutive
 * frames.
 */
#include "Simulation/FieldSim/Client/DivisionDeckWindow.h"

#include <gtest/gtest.h>
#include <imgui_internal.h>

#include <string>
#include <vector>

#include "Engine/Log.h"
#include "HeadlessGui.h"
#include "Simulation/FieldSim/Client/DeckLayout.h"
#include "support/EntityAt.h"

namespace {

class DeckWindowTest : public HeadlessGui {
protected:
    void SetUp() override {
        HeadlessGui::SetUp();
        // Parks the pointer at (10, 10), away from the cards at the bottom edge, before the first
        // frame.
        Mouse(ImVec2(10, 10));
    }

    static std::vector<DeckEntry> Cards(int n) {
        std::vector<DeckEntry> deck(static_cast<std::size_t>(n));
        for (int i = 0; i < n; ++i) {
            deck[static_cast<std::size_t>(i)].name = "Div" + std::to_string(i);
            deck[static_cast<std::size_t>(i)].division = E(static_cast<u32>(i + 1));
            deck[static_cast<std::size_t>(i)].alive = 10 - i;
            deck[static_cast<std::size_t>(i)].total = 10;
        }
        return deck;
    }

    // Runs one GUI frame with the fixture's deck and selection, and keeps the window rectangle, if
    // there is one, for CardCentre.
    DeckFrame Draw() {
        DeckFrame frame;
        Frame([&] { frame = DrawDivisionDeck(deck, selection); });
        if (frame.window) last_window = *frame.window;
        return frame;
    }

    // Centre of card i on screen, from the last window rectangle.
    ImVec2 CardCentre(int i) const {
        const ImVec2 pad = ImGui::GetStyle().WindowPadding;
        const DeckLayout layout = ComputeDeckLayout(static_cast<i32>(deck.size()), {1900, 1000}, {pad.x, pad.y}, ImGui::GetStyle().ScrollbarSize);
        // With 15 per row, card 16 sits in column 1 of row 1, so its centre is one slot right of
        // and one row below card 0's.
        return ImVec2(last_window.x0 + pad.x + static_cast<float>(i % layout.per_row) * DECK_CARD_SLOT + DECK_CARD_WIDTH / 2,
                      last_window.y0 + pad.y + static_cast<float>(i / layout.per_row) * DECK_ROW_HEIGHT + DECK_CARD_HEIGHT / 2);
    }

    // The frames of the click that reported the selection changed.
    int Click(int card) {
        Mouse(CardCentre(card));
        int changed = Draw().selection_changed;
        Mouse(CardCentre(card), true);
        changed += Draw().selection_changed;
        Mouse(CardCentre(card));
        return changed + Draw().selection_changed;
    }

    std::vector<std::string> Names() const {
        std::vector<std::string> out;
        for (const DeckEntry& card : deck) out.push_back(card.name);
        return out;
    }

    std::vector<DeckEntry> deck;
    std::vector<ecs::entity> selection;
    Rect last_window{};
};

// An empty deck must not even create the window.
TEST_F(DeckWindowTest, EmptyDeckDrawsNothing) {
    const DeckFrame frame = Draw();
    EXPECT_FALSE(frame.window.has_value());
    EXPECT_EQ(ImGui::FindWindowByName(DIVISION_DECK_TITLE), nullptr);
}

TEST_F(DeckWindowTest, SixteenCardsSitCentredOnTheBottomEdgeWithoutAScrollbar) {
    deck = Cards(16);
    Draw();
    const DeckFrame frame = Draw();
    ASSERT_TRUE(frame.window.has_value());
    const ImVec2 pad = ImGui::GetStyle().WindowPadding;
    // Sixteen cards give two rows of 15: 15 * 76 = 1140 across and 2 * 101 = 202 down, plus
    // padding on both sides. The window's bottom is the display's 1000 and its middle is 950.
    EXPECT_FLOAT_EQ(frame.window->Width(), 1140 + 2 * pad.x);
    EXPECT_FLOAT_EQ(frame.window->Height(), 202 + 2 * pad.y);
    EXPECT_FLOAT_EQ(frame.window->y1, 1000);
    EXPECT_FLOAT_EQ((frame.window->x0 + frame.window->x1) / 2, 950);
    const ImGuiWindow* window = ImGui::FindWindowByName(DIVISION_DECK_TITLE);
    ASSERT_NE(window, nullptr);
    EXPECT_FALSE(window->ScrollbarY);
    EXPECT_FLOAT_EQ(ImGui::GetIO().MouseDragThreshold, 6.0f) << "the deck's drag threshold is restored";

    // Forty cards exceed two rows of 15, so the window gains a vertical scrollbar.
    deck = Cards(40);
    Draw();
    Draw();
    EXPECT_TRUE(ImGui::FindWindowByName(DIVISION_DECK_TITLE)->ScrollbarY);
}

TEST_F(DeckWindowTest, ClicksSelectCardsAndLog) {
    deck = Cards(4);
    Draw();
    LogCapture log;
    // Each click changes the selection, and says so in its frame, once.
    EXPECT_EQ(Click(1), 1);
    EXPECT_TRUE(log.Contains("CLIENT DEBUG: Div1\n"));
    EXPECT_EQ(selection, (std::vector<ecs::entity>{E(2)}));
    EXPECT_TRUE(deck[1].selected);

    // A plain click on another card replaces the selection rather than adding to it.
    EXPECT_EQ(Click(3), 1);
    EXPECT_EQ(selection, (std::vector<ecs::entity>{E(4)}));
    EXPECT_FALSE(deck[1].selected);

    // Ctrl is held only around this click, so card 0's division is appended after E(4).
    ImGui::GetIO().KeyCtrl = true;
    EXPECT_EQ(Click(0), 1);
    ImGui::GetIO().KeyCtrl = false;
    EXPECT_EQ(selection, (std::vector<ecs::entity>{E(4), E(1)}));
}

TEST_F(DeckWindowTest, DoubleClickAsksTheCameraToFindTheDivision) {
    deck = Cards(3);
    Draw();
    LogCapture log;
    const ImVec2 at = CardCentre(2);
    Mouse(at);
    Draw();
    std::optional<ecs::entity> centre;
    int changed = 0;
    // Two press and release pairs at the same point over four frames, after a hover frame. Any of
    // these frames may carry the centre_on request, so the last one seen is kept.
    for (int click = 0; click < 2; ++click) {
        for (const bool down : {true, false}) {
            Mouse(at, down);
            const DeckFrame f = Draw();
            if (f.centre_on) centre = f.centre_on;
            changed += f.selection_changed;
        }
    }
    EXPECT_EQ(changed, 1) << "the first click selects the card; the double click finds it selected";
    EXPECT_TRUE(log.Contains("CLIENT DEBUG: double click Div2\n"));
    ASSERT_TRUE(centre.has_value());
    EXPECT_EQ(*centre, E(3));
    EXPECT_TRUE(deck[2].selected);
    EXPECT_EQ(selection, (std::vector<ecs::entity>{E(3)}));
}

TEST_F(DeckWindowTest, DraggingACardOntoAnotherMovesIt) {
    deck = Cards(6);
    Draw();
    const ImVec2 from = CardCentre(0);
    const ImVec2 to = CardCentre(3);
    Mouse(from);
    Draw();
    Mouse(from, true);
    Draw();
    // Thirty pixels is well past the threshold of 6 checked above, so this frame starts dragging
    // card 0.
    Mouse(ImVec2(from.x + 30, from.y), true);  // past the deck's drag threshold
    Draw();
    Mouse(to, true);
    Draw();
    Mouse(to);
    Draw();
    // One more frame after the release before the order is read. Card 0 ends at index 3, and the
    // cards between shift left.
    Draw();
    EXPECT_EQ(Names(), (std::vector<std::string>{"Div1", "Div2", "Div3", "Div0", "Div4", "Div5"}));
}

TEST_F(DeckWindowTest, PayloadOfACardThatWasErasedIsIgnored) {
    // Two full rows keep their layout when the deck shrinks from 20 to 16 cards, so card 0 stays under
    // the pointer while the dragged card goes.
    deck = Cards(20);
    Draw();
    const ImVec2 from = CardCentre(19);
    const ImVec2 to = CardCentre(0);
    Mouse(from);
    Draw();
    Mouse(from, true);
    Draw();
    Mouse(ImVec2(from.x - 30, from.y), true);
    Draw();
    Mouse(to, true);
    Draw();
    // The tick run at the start of the release frame erased the last four cards: the payload still
    // says 19, in a deck of 16.
    deck.resize(16);
    // Releasing over card 0 now drops index 19 on a deck of 16, so the names must stay in their
    // original order.
    Mouse(to);
    Draw();
    Draw();
    std::vector<std::string> expected;
    for (int i = 0; i < 16; ++i) expected.push_back("Div" + std::to_string(i));
    EXPECT_EQ(Names(), expected);
}

}  // namespace
